/*
 * Fits a column-laid document onto a printer page, then paints it. widestLine finds where each
 * item ends: its 1-based column times columnWidth, plus the text's advance. fit turns a portrait
 * page to landscape when that width overflows, then shrinks the font step by step. paint calls fit
 * first, because fit can change the printer's orientation. It then draws text lines down each page
 * and gives each image a page of its own.
 */
#include "platform/qt/PageFit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

double printableWidth(const QPrinter &printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution()).width();
}

double printableHeight(const QPrinter &printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution()).height();
}

} // namespace

double PageFit::columnWidth(const QFont &font, QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    const double average = metrics.averageCharWidth();
    // When the font reports no average width, the advance of '0' is used, so columns never
    // collapse to zero.
    return average > 0 ? average : metrics.horizontalAdvance(u'0');
}

double PageFit::widestLine(const QFont &font, QPaintDevice *device, const std::vector<PrintedDocument::Line> &lines)
{
    const QFontMetricsF metrics(font, device);
    const double column = columnWidth(font, device);
    double widest = 0;
    for (const PrintedDocument::Line &line : lines)
        for (const PrintedDocument::Item &item : line.items)
            widest = qMax(widest, (item.column - 1) * column + metrics.horizontalAdvance(item.text));
    return widest;
}

QFont PageFit::fit(QPrinter &printer, const QFont &font, const std::vector<PrintedDocument::Line> &lines)
{
    QFont fitted = font;
    // Only a portrait page is turned; a landscape page stays as it is.
    if (widestLine(fitted, &printer, lines) > printableWidth(printer)
        && printer.pageLayout().orientation() == QPageLayout::Portrait)
        printer.setPageOrientation(QPageLayout::Landscape);
    // Glyph widths do not scale exactly with the size, so shrink until it fits.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const double widest = widestLine(fitted, &printer, lines);
        const double room = printableWidth(printer);
        if (widest <= room || fitted.pointSizeF() <= SmallestPoints)
            break;
        // Scaling by room/widest aims at an exact fit, and 0.99 undershoots a little. For example,
        // 10 pt with widest 2200 and room 2000 gives 9.0 pt. The loop stops at the SmallestPoints
        // floor or after 20 tries, even if the text is still too wide.
        fitted.setPointSizeF(qMax(SmallestPoints, fitted.pointSizeF() * room / widest * 0.99));
    }
    return fitted;
}

void PageFit::paint(QPrinter &printer, const QFont &font, const std::vector<PrintedDocument::Line> &lines)
{
    const QFont fitted = fit(printer, font, lines);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    painter.setFont(fitted);
    const QFontMetricsF metrics(fitted, &printer);
    const double column = columnWidth(fitted, &printer);
    const double spacing = metrics.lineSpacing();
    const double height = printableHeight(printer);
    int line = 0;
    bool first = true;
    bool imageOnPage = false;
    for (const PrintedDocument::Line &printed : lines) {
        // An image has a page of its own; text runs on while the next line fits.
        const bool turn = imageOnPage || (printed.isImage() ? line > 0 : (line + 1) * spacing > height);
        // first keeps a blank page from starting the document.
        if (!first && turn) {
            printer.newPage();
            line = 0;
            imageOnPage = false;
        }
        first = false;
        if (printed.isImage()) {
            const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
            painter.drawImage(QPointF(0, 0), printed.image.scaled(page.size(), Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation));
            imageOnPage = true;
            continue;
        }
        for (const PrintedDocument::Item &item : printed.items)
            painter.drawText(QPointF((item.column - 1) * column, line * spacing + metrics.ascent()), item.text);
        ++line;
    }
    painter.end();
}
