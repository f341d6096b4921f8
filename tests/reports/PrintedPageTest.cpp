/*
 * Prints the calibration-data and real-time reports through QtPrinter into a PDF on A4 and on
 * Letter. It then runs pdftotext -bbox to get each page's size and each word's right edge.
 * printedOn ties the steps together: it prints into a temporary file, reads it back, checks every
 * word against the printable area QPrinter gives for that page's size and orientation, and returns
 * the words. Each test then also looks for particular texts among them. A last test checks the
 * file name proposed for a PDF.
 */
#include "calibration/CalFields.h"
#include "logger/LoggerHeader.h"
#include "platform/qt/QtPrinter.h"
#include "reports/CalDataReport.h"
#include "reports/RealTimeReport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

// The reports printed into a PDF file on A4 and Letter, read back with
// poppler's pdftotext: every word lies inside the printable width of its page.
namespace {

// A fixed print time keeps the printed reports the same from run to run.
const QDateTime Now(QDate(2026, 12, 11), QTime(10, 0, 0));

// One word as pdftotext placed it: its zero-based page, its right edge in points, and its text
// with HTML entities decoded.
struct Word
{
    int page;
    double right;
    QString text;
};

struct PrintedPdf
{
    std::vector<QSizeF> pages;
    std::vector<Word> words;

    QStringList texts() const
    {
        QStringList all;
        for (const Word &w : words)
            all << w.text;
        return all;
    }
};

PrintedPdf readBack(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    PrintedPdf read;
    // A missing tool, a timeout or a non-zero exit fails the test and returns no pages, which
    // expectInsideWidth then also fails on.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << pdf.toStdString();
        return read;
    }
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // The two alternatives are told apart by their captures: a page tag fills captures 1 and 2,
    // and a word tag fills 3 and 4. Only xMax is kept from a word, since only the right edge is
    // checked.
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" "
                       "xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (const QRegularExpressionMatch &m : tag.globalMatch(html)) {
        if (!m.captured(1).isEmpty())
            read.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        else
            read.words.push_back({int(read.pages.size()) - 1, m.captured(3).toDouble(),
                                  QTextDocumentFragment::fromHtml(m.captured(4)).toPlainText()});
    }
    return read;
}

// The right edge of the printable area, in points, of a page of this size.
double printableRight(const QPageSize &paper, const QSizeF &page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(paper);
    // Orientation comes from the page's own shape, so a wider-than-tall page is measured against
    // the landscape layout.
    printer.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer.pageLayout().paintRect(QPageLayout::Point).right();
}

void expectInsideWidth(const PrintedPdf &pdf, const QPageSize &paper)
{
    ASSERT_FALSE(pdf.pages.empty());
    for (const Word &word : pdf.words) {
        const double right = printableRight(paper, pdf.pages.at(size_t(word.page)));
        // A word may end up to half a point past the printable right edge before it counts as
        // outside.
        EXPECT_LE(word.right, right + 0.5) << word.text.toStdString() << " on page " << word.page + 1;
    }
}

LoggerHeader eightChannels()
{
    LoggerHeader header;
    header.modelVersion = QStringLiteral("T410-8MC");
    header.serialNumber = QStringLiteral("00041002");
    header.installedChannels = 8;
    for (int k = 1; k <= 8; ++k) {
        ChannelCalRecord &record = header.channel[size_t(k - 1)];
        // Fields 3 to 23 get text of the form channel.field, for example "2.7" for channel 2,
        // field 7. Field 5 is then overwritten with a serial unique to each channel.
        for (int n = 3; n <= 23; ++n)
            CalFields::setRecordText(record, n, QStringLiteral("%1.%2").arg(k).arg(n));
        CalFields::setRecordText(record, 5, QStringLiteral("SN-%1-XYZ").arg(k));
        record.calDue = QStringLiteral("2027/06/15");
        record.calType = 1;
    }
    return header;
}

RealTimeReport::Contents eightReadings()
{
    // The rows start with the heading row, whose third heading is empty. Each of the eight reading
    // rows has its own 3-Sigma text, for example "0.33" for sensor 3.
    RealTimeReport::Contents contents{QStringLiteral("Pump station 7"), QStringLiteral("1,024"), {}};
    contents.rows.append({"Sensor Number", "Loc Code", "", "Eng Units", "Average", "Max Deviation", "3-Sigma"});
    for (int k = 1; k <= 8; ++k)
        contents.rows.append({QStringLiteral("Sensor %1").arg(k), "T01", "1234.56", "degC", "1234.5678",
                              "0.1234", QStringLiteral("0.%1%1").arg(k)});
    return contents;
}

const QPageSize Papers[] = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};

// A report printed into a PDF on the paper, read back, every word checked
// against the printable width.
PrintedPdf printedOn(const QPageSize &paper, const std::function<bool(Printer &)> &print)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QtPrinter printer;
    printer.printToFile(pdf, paper);
    // If the print callback returns false, the test fails, but the file is still read back and
    // checked.
    EXPECT_TRUE(print(printer));
    const PrintedPdf read = readBack(pdf);
    expectInsideWidth(read, paper);
    return read;
}

} // namespace

TEST(PrintedPage, CalibrationDataShowsTheIdentityAndEveryChannel)
{
    for (const QPageSize &paper : Papers) {
        SCOPED_TRACE(paper.name().toStdString());
        LoggerHeader header = eightChannels();
        const QStringList words = printedOn(paper, [&header](Printer &printer) {
                                      return CalDataReport::print(printer, header, QStringLiteral("Bench 2"), Now);
                                  }).texts();
        EXPECT_TRUE(words.contains(QStringLiteral("T410-8MC")));
        // The logger's serial on the identity line and in every channel's field 15.
        EXPECT_EQ(words.count(QStringLiteral("00041002")), 1 + 8);
        for (int k = 1; k <= 8; ++k)
            EXPECT_TRUE(words.contains(QStringLiteral("SN-%1-XYZ").arg(k))) << k;
        // Each channel's last field, the widest column of its group.
        EXPECT_EQ(words.count(QStringLiteral("2nd")), 8);
    }
}

TEST(PrintedPage, RealTimeReportShowsEveryColumn)
{
    for (const QPageSize &paper : Papers) {
        SCOPED_TRACE(paper.name().toStdString());
        const QStringList words = printedOn(paper, [](Printer &printer) {
                                      return RealTimeReport::print(printer, eightReadings(), Now);
                                  }).texts();
        EXPECT_TRUE(words.contains(QStringLiteral("3-Sigma")));
        EXPECT_TRUE(words.contains(QStringLiteral("Deviation")));
        // The last column of every row must be printed, since a cut-off row would lose its 3-Sigma
        // value.
        for (int k = 1; k <= 8; ++k)
            EXPECT_TRUE(words.contains(QStringLiteral("0.%1%1").arg(k))) << k;
    }
}

// A fresh account may have no Documents folder: the PDF is proposed in the
// data folder.
TEST(PrintedPage, PdfProposedInTheDataFolder)
{
    QTemporaryDir data;
    QtPrinter printer;
    // The PDF folder is supplied by a callback, here the temporary folder. The proposed path is
    // that folder plus the title and ".pdf".
    printer.setPdfFolder([&data] { return data.path(); });
    EXPECT_EQ(printer.proposedPdfPath(QStringLiteral("Data Logger Real Time Data")),
              data.filePath(QStringLiteral("Data Logger Real Time Data.pdf")));
}
