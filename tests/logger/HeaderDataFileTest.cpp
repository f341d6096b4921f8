/*
 * Checks the header data file format end to end: records built in memory are written with text(),
 * read back with parse(), and each parsed record is then classed by check(). A file is a quoted
 * marker line followed by one quoted address,text line per record; hex records hold 32 hex digits
 * and text records 16 characters. parse() either returns every record with Problem::None or names
 * a single problem, with the address and line at fault where there is one. Damaged files are
 * refused whole, while records of the wrong length are returned for check() to report.
 */
#include "logger/HeaderDataFile.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// A whole header: 32 hex lines, then 224 text lines (one with a quote and a comma).
QList<HeaderDataFile::Record> wholeHeader()
{
    // Below HexLinesEnd a record's text is its own address as 32 upper-case hex digits, so address
    // 0 gives 32 zeros. Above it the text is "Line ", the address in 4 hex digits, a quoted x, a
    // comma, a space and one more character, which makes exactly 16; shorter text would be padded
    // with dots, and longer text is cut to 16.
    QList<HeaderDataFile::Record> records;
    for (int address : HeaderDataFile::addresses()) {
        const QString text = address < HeaderDataFile::HexLinesEnd
            ? QStringLiteral("%1").arg(address, 32, 16, QLatin1Char('0')).toUpper()
            : QStringLiteral("Line %1 \"x\", \xAA").arg(address, 4, 16, QLatin1Char('0')).leftJustified(16, u'.');
        records << HeaderDataFile::Record{address, text.left(address < HeaderDataFile::HexLinesEnd ? 32 : 16)};
    }
    return records;
}

QByteArray file(const char *body)
{
    return QByteArray("\"Logger Header Data\"\r\n") + body;
}

} // namespace

TEST(HeaderDataFileTest, WholeHeaderRoundTrips)
{
    const QList<HeaderDataFile::Record> records = wholeHeader();
    const QByteArray text = HeaderDataFile::text(records);
    EXPECT_TRUE(text.startsWith("\"Logger Header Data\"\r\n\"0000\",\"00000000000000000000000000000000\"\r\n"));
    const HeaderDataFile::Parsed parsed = HeaderDataFile::parse(text);
    ASSERT_EQ(parsed.problem, HeaderDataFile::Problem::None);
    ASSERT_EQ(parsed.records.size(), 256);
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(parsed.records[i].address, records[i].address);
        EXPECT_EQ(parsed.records[i].text, records[i].text);
    }
    EXPECT_EQ(HeaderDataFile::check(parsed.records[0]), HeaderDataFile::Check::Hex);
    EXPECT_EQ(HeaderDataFile::check(parsed.records[40]), HeaderDataFile::Check::Text);
    // LF endings read the same.
    EXPECT_EQ(HeaderDataFile::parse(QByteArray(text).replace("\r\n", "\n")).records.size(), 256);
}

// Files that must never reach the logger are refused before the first write.
TEST(HeaderDataFileTest, DamagedFilesAreRefusedWhole)
{
    using P = HeaderDataFile::Problem;
    // The cases cover no marker or the wrong one, a marker with no records, and addresses that are
    // out of range, not a multiple of 16, not hex, negative or five digits long. They also cover a
    // repeated address and a non-hex digit in a hex record.
    const std::pair<QByteArray, P> cases[] = {
        {QByteArray(), P::WrongMarker},
        {"\"Logger Header\"\r\n\"0000\",\"0123456789012345\"", P::WrongMarker},
        {QByteArray(3000, '\x01'), P::WrongMarker},
        {file(""), P::NoRecords},
        {file("\"1000\",\"0123456789012345\"\r\n"), P::BadAddress},
        {file("\"0205\",\"0123456789012345\"\r\n"), P::BadAddress},
        {file("\"02G0\",\"0123456789012345\"\r\n"), P::BadAddress},
        {file("\"-010\",\"0123456789012345\"\r\n"), P::BadAddress},
        {file("\"10000\",\"0123456789012345\"\r\n"), P::BadAddress},
        {file("\"0200\",\"0123456789012345\"\r\n\"0200\",\"0123456789012345\"\r\n"), P::DuplicateAddress},
        {file("\"0000\",\"0123456789ABCDEF0123456789ABCDEZ\"\r\n"), P::NotHexDigits},
    };
    for (const auto &[bytes, problem] : cases)
        EXPECT_EQ(HeaderDataFile::parse(bytes).problem, problem) << bytes.left(60).toStdString();
    // badAddress carries the address exactly as it is written in the file.
    EXPECT_EQ(HeaderDataFile::parse(file("\"1000\",\"x\"")).badAddress, QStringLiteral("1000"));
}

// A file must hold the whole header and nothing more, and none of its texts
// may carry a control character into the logger (a tab is text).
TEST(HeaderDataFileTest, OnlyAWholeHeaderWithoutControlCharactersLoads)
{
    using P = HeaderDataFile::Problem;
    const QByteArray whole = HeaderDataFile::text(wholeHeader());
    // Cutting just before the "0FF0" record keeps every record but the last, so parse reports
    // Incomplete and names 0FF0 as the address with no record.
    const HeaderDataFile::Parsed cut = HeaderDataFile::parse(whole.left(whole.indexOf("\"0FF0\"")));
    EXPECT_EQ(cut.problem, P::Incomplete);
    EXPECT_EQ(cut.badAddress, QStringLiteral("0FF0"));
    // The marker and 256 records already make 257 lines. Adding 800 empty records gives 1057,
    // which is refused, while 700 lines holding only a space give 957 and still load.
    EXPECT_EQ(HeaderDataFile::parse(whole + QByteArray("\"\"\r\n").repeated(800)).problem, P::TooManyLines);
    EXPECT_EQ(HeaderDataFile::parse(whole + QByteArray(" \r\n").repeated(700)).problem, P::None);
    for (const char control : {'\0', '\x1B', '\x7F', '\x0B'}) {
        QList<HeaderDataFile::Record> records = wholeHeader();
        records[100].text[5] = QChar::fromLatin1(control);
        QByteArray bytes = HeaderDataFile::text(records);
        EXPECT_EQ(HeaderDataFile::parse(bytes).problem, P::None) << "written as a blank";
        // Each record line begins with 8 characters: quote, 4 address digits, quote, comma, quote.
        // So text[5] of the 0640 record sits 8 + 5 = 13 bytes after its address, and this puts the
        // raw control byte back where text() had written a blank.
        bytes.replace(HeaderDataFile::text(records).indexOf("\"0640\"") + 13, 1, QByteArray(1, control));
        const HeaderDataFile::Parsed parsed = HeaderDataFile::parse(bytes);
        EXPECT_EQ(parsed.problem, P::ControlCharacter) << int(control);
        EXPECT_EQ(parsed.badLine, 102);
        EXPECT_EQ(parsed.badAddress, QStringLiteral("0640"));
    }
    QList<HeaderDataFile::Record> tabbed = wholeHeader();
    tabbed[100].text[5] = u'\t';
    EXPECT_EQ(HeaderDataFile::parse(HeaderDataFile::text(tabbed)).records[100].text, tabbed[100].text);
}

// A record of the wrong length is taken; the load asks about it.
TEST(HeaderDataFileTest, WrongLengthsAreLeftToTheOperator)
{
    QList<HeaderDataFile::Record> records = wholeHeader();
    // records[32] is the first text record; a 15-character text and an empty one both parse, and
    // only check() flags them.
    records[32].text = QStringLiteral("012345678901234");
    records[33].text.clear();
    const HeaderDataFile::Parsed parsed = HeaderDataFile::parse(HeaderDataFile::text(records));
    ASSERT_EQ(parsed.problem, HeaderDataFile::Problem::None);
    ASSERT_EQ(parsed.records.size(), 256);
    EXPECT_EQ(HeaderDataFile::check(parsed.records[32]), HeaderDataFile::Check::BadLength);
    EXPECT_EQ(HeaderDataFile::check(parsed.records[33]), HeaderDataFile::Check::BadLength);
    EXPECT_EQ(HeaderDataFile::check(parsed.records[34]), HeaderDataFile::Check::Text);
    EXPECT_EQ(HeaderDataFile::fixedText().size(), 16);
}
