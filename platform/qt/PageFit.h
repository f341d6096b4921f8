#pragma once

#include "platform/qt/PrintedDocument.h"

#include <QFont>
#include <vector>

class QPaintDevice;
class QPrinter;

// Lays a line-printer document on the chosen paper: the columns stay as the
// report placed them, and when its widest line is wider than the printable
// width the page turns to landscape, then the font shrinks until it fits.
class PageFit
{
public:
    // Smallest font size a report shrinks to.
    static constexpr double SmallestPoints = 5.0;

    // Turns the printer's page if needed and gives the font that fits.
    static QFont fit(QPrinter &printer, const QFont &font, const std::vector<PrintedDocument::Line> &lines);
    // Fits, then paints the lines down the pages.
    static void paint(QPrinter &printer, const QFont &font, const std::vector<PrintedDocument::Line> &lines);

    // The width of one column and of the widest line in the device's pixels.
    static double columnWidth(const QFont &font, QPaintDevice *device);
    static double widestLine(const QFont &font, QPaintDevice *device, const std::vector<PrintedDocument::Line> &lines);
};
