#include "platform/qt/QtPrinter.h"

#include "platform/qt/PageFit.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QtPrinter::QtPrinter(QWidget *parent)
    : m_parent(parent)
    , m_font(QGuiApplication::font())
{
}

QtPrinter::~QtPrinter()
{
    endDoc();
}

QString QtPrinter::availableFamily(const QString &name)
{
    if (QFontDatabase::hasFamily(name))
        return name;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString QtPrinter::fontName() const
{
    return m_font.family();
}

double QtPrinter::fontSize() const
{
    return m_font.pointSizeF();
}

void QtPrinter::setFontName(const QString &name)
{
    m_font.setFamily(availableFamily(name));
}

void QtPrinter::setFontSize(double points)
{
    if (points > 0)
        m_font.setPointSizeF(points);
}

bool QtPrinter::showPrintDialog(const QString &title)
{
    endDoc();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    if (!m_fileForUnattended.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_fileForUnattended);
        printer->setPageSize(m_paperForUnattended);
        m_printer = std::move(printer);
        return true;
    }
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer: the dialog starts on its PDF file.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(proposedPdfPath(title));
    }
    QPrintDialog dialog(printer.get(), m_parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_printer = std::move(printer);
    return true;
}

void QtPrinter::printToFile(const QString &pdfPath, const QPageSize &paper)
{
    m_fileForUnattended = pdfPath;
    m_paperForUnattended = paper;
}

// A fresh account may lack a Documents folder; the data folder exists, as
// the program made sure at start-up.
QString QtPrinter::proposedPdfPath(const QString &title) const
{
    QString folder = m_pdfFolder ? m_pdfFolder() : QString();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(title + QStringLiteral(".pdf"));
}

void QtPrinter::printAt(int column, const QString &text)
{
    m_document.printAt(column, text);
}

void QtPrinter::newLine()
{
    m_document.newLine();
}

void QtPrinter::printImage(const QImage &image)
{
    m_document.addImage(image);
}

// The document goes to the printer whole: its widest line picks the
// orientation and the font size. Without a dialog before, it goes to the
// system's default printer.
void QtPrinter::endDoc()
{
    if (!m_document.isEmpty()) {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        PageFit::paint(*m_printer, m_font, m_document.lines());
    }
    m_document.clear();
    m_printer.reset();
}
