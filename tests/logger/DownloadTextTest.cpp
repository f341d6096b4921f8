/*
 * Checks the text a download is built from. Logger reply lines become tagged counts and tags
 * become columns. The header block, notes, cells and file names are built so that no logger or
 * operator text can shift a spreadsheet cell, start a formula, split a line or leave the download
 * folder. Each test passes literal inputs to one static builder or parser and compares the exact
 * text that comes out, so the expected strings define the format. The damaged-header test reads
 * the built lines back through CsvLines::splitQuoted and compares each line's cell count with that
 * of a sound header.
 */
#include "logger/ControlText.h"
#include "logger/LoggerHeader.h"
#include "logger/download/CsvHeaderBlock.h"
#include "logger/download/CsvLines.h"
#include "logger/download/CsvText.h"
#include "logger/download/DataWords.h"
#include "logger/download/DownloadColumns.h"
#include "logger/download/DownloadNotes.h"
#include "logger/download/RawText.h"
#include "logger/download/SafeFileName.h"

#include <gtest/gtest.h>

// The 32 digits after "#" fall into groups of four: the first digit of each group is the tag and
// the other three are the count. So "0ABC" gives tag 0 and count 0xABC, "1FFF" gives tag 1 and
// count 4095, and "F012" gives tag 15.
TEST(DataWords, ReplyLineGivesEightTaggedCounts)
{
    // "e", address 000010, "#", 32 digits, checksum.
    const auto words = DataWords::fromReplyLine("e000010#0ABC1FFF2000F0123FFF4001x00yzzzz7E");
    ASSERT_TRUE(words);
    EXPECT_EQ((*words)[0].tag, 0);
    EXPECT_EQ((*words)[0].count, 0xABC);
    EXPECT_EQ((*words)[1].tag, 1);
    EXPECT_EQ((*words)[1].count, 4095);
    EXPECT_EQ((*words)[2].count, 0);
    EXPECT_EQ((*words)[3].tag, 15);
    EXPECT_EQ((*words)[4].tag, 3);
    EXPECT_EQ((*words)[5].tag, 4);
    EXPECT_EQ((*words)[5].count, 1);
    // Digits that are not hexadecimal make an invalid word, never a reading.
    EXPECT_EQ((*words)[6].tag, -1);
    EXPECT_EQ((*words)[7].tag, -1);
    // A line cut short after its first word gives no words at all, not a partial set.
    EXPECT_FALSE(DataWords::fromReplyLine("e000010#0ABC"));
}

// Reply lines whose checksum held but whose digits carry a sign or a blank:
// the number conversion accepted them, and "0-01" became a reading of -1.
TEST(DataWords, OnlyHexadecimalDigitsMakeAWord)
{
    struct Case { const char *digits; int tag; int count; };
    const Case cases[] = {
        {"0-01", -1, 0},
        {"-001", -1, 0},
        {"0+FF", -1, 0},
        {"+1FF", -1, 0},
        {"0 FF", -1, 0},
        {" 1FF", -1, 0},
        {"00F ", -1, 0},
        {"0x1F", -1, 0},
        {"1abc", 1, 0xABC},
        {"F000", 15, 0},
    };
    for (const Case &c : cases) {
        // The case's four digits fill the first word and 28 zeros fill the other seven, so word 1
        // reading tag 0 shows that one bad word does not spoil its neighbours.
        const QString line = QStringLiteral("e000010#") + QString::fromLatin1(c.digits)
            + QStringLiteral("0000000000000000000000000000") + QStringLiteral("00");
        const auto words = DataWords::fromReplyLine(line);
        ASSERT_TRUE(words) << c.digits;
        EXPECT_EQ((*words)[0].tag, c.tag) << c.digits;
        EXPECT_EQ((*words)[0].count, c.count) << c.digits;
        EXPECT_EQ((*words)[1].tag, 0) << c.digits;
    }
}

// meaning() takes the tag, the channel count and whether a monitor is set. With 3 channels, tags
// 0-2 are their own columns, and tags 3 and 4 land in columns 8 and 9 only when a monitor is set.
// Tag 15 is a status word whatever the channel count, and -1 from a bad word stays invalid.
TEST(DataWords, TagsMapToColumnsByTheShapeOfTheTest)
{
    struct Case { int tag; int channels; bool monitor; WordMeaning::Kind kind; int column; };
    const Case cases[] = {
        {0, 3, false, WordMeaning::Channel, 0},
        {2, 3, false, WordMeaning::Channel, 2},
        {3, 3, false, WordMeaning::Invalid, -1},
        {3, 3, true, WordMeaning::Channel, 8},
        {4, 3, true, WordMeaning::Channel, 9},
        {5, 3, true, WordMeaning::Invalid, -1},
        {15, 3, true, WordMeaning::Status, -1},
        {15, 8, true, WordMeaning::Status, -1},
        {-1, 3, false, WordMeaning::Invalid, -1},
    };
    for (const Case &c : cases) {
        const WordMeaning m = DataWords::meaning(c.tag, c.channels, c.monitor);
        EXPECT_EQ(m.kind, c.kind) << "tag " << c.tag;
        EXPECT_EQ(m.column, c.column) << "tag " << c.tag;
    }
}

TEST(DownloadColumns, ChannelConfigurationOfTheLogger)
{
    // Channels 1-3 active, channel 2 as monitor (64 + 128 + 2 in channel 1's byte).
    const DownloadColumns withMonitor =
        DownloadColumns::fromChannelConfig("C2404000000000000000000000000000");
    // The monitor adds columns 8 and 9 after the three channel columns. channelIndex(8) gives 1,
    // the zero-based index of monitor channel 2.
    EXPECT_EQ(withMonitor.activeList(), (QList<int>{0, 1, 2, 8, 9}));
    EXPECT_EQ(withMonitor.monitorChannel, 2);
    EXPECT_EQ(withMonitor.channelIndex(8), 1);
    // A first byte of plain 0x40 marks the channel active with no monitor bits, so only columns 0
    // and 1 appear.
    const DownloadColumns plain = DownloadColumns::fromChannelConfig("40400000000000000000000000000000");
    EXPECT_EQ(plain.activeList(), (QList<int>{0, 1}));
    EXPECT_FALSE(plain.hasMonitor());
}

// quoted() always wraps the text in quotes and doubles any inner quotes. A leading =, +, -, @ or
// tab gets an apostrophe inside the quotes so a spreadsheet shows it as text. The CR LF pair turns
// into one blank, so a cell never spans two lines.
TEST(CsvText, TextCellsCannotShiftColumnsOrRunAsFormulas)
{
    const std::pair<QString, QString> cases[] = {
        {"Pump 7", "\"Pump 7\""},
        {"say \"hi\", then", "\"say \"\"hi\"\", then\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "\"'+1\""},
        {"-cmd", "\"'-cmd\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"two\r\nlines", "\"two lines\""},
        {"", "\"\""},
    };
    for (const auto &[text, cell] : cases)
        EXPECT_EQ(CsvText::quoted(text), cell) << text.toStdString();
}

// engineeringCell takes the count, the count's column, the formula column, the row and the slope
// row. Count 1234 in column 3 on row 12 with slope row 9 gives C12 times F$9, plus the anchored
// rows just below and above it. Counts 0 and 4095 become clip texts, while 4094 still gets a
// formula.
TEST(CsvText, EngineeringCellsAreFormulasOverTheHeaderBlockOrClipTexts)
{
    // Column letters count from 1 with no zero digit, so 26 is Z and 27 rolls over to AA.
    EXPECT_EQ(CsvText::columnLetters(1), "A");
    EXPECT_EQ(CsvText::columnLetters(26), "Z");
    EXPECT_EQ(CsvText::columnLetters(27), "AA");
    EXPECT_EQ(CsvText::engineeringCell(1234, 3, 6, 12, 9), "=C12*F$9+F$10+F$8");
    EXPECT_EQ(CsvText::engineeringCell(0, 3, 6, 12, 9), "Low Clip");
    EXPECT_EQ(CsvText::engineeringCell(4095, 3, 6, 12, 9), "High Clip");
    EXPECT_EQ(CsvText::engineeringCell(4094, 4, 7, 30, 17), "=D30*G$17+G$18+G$16");
}

// part() turns separators, dots, colons, wildcards, quotes and control characters into underscores
// one for one, so "../../et" keeps its length and becomes "______et". Blanks pass through
// unchanged.
TEST(SafeFileName, LoggerTextNeverLeavesTheFolderNorBreaksTheName)
{
    const std::pair<QString, QString> parts[] = {
        {"LGR-0042", "LGR-0042"},
        {"../../et", "______et"},
        {"A\\B/C:D", "A_B_C_D"},
        {"a*?\"<>|b", "a______b"},
        {QString("x") + QChar(7) + "y", "x_y"},
        {"SN  ", "SN  "},
    };
    for (const auto &[text, name] : parts)
        EXPECT_EQ(SafeFileName::part(text), name) << text.toStdString();
    // whole() also turns trailing blanks and a trailing dot into underscores, and gives "_" for an
    // empty name. A whole name is therefore never empty and never ends in a blank or a dot.
    EXPECT_EQ(SafeFileName::whole("SN  "), "SN__");
    EXPECT_EQ(SafeFileName::whole("name."), "name_");
    EXPECT_EQ(SafeFileName::whole(""), "_");
}

TEST(DownloadNotes, OperatorTextBreaksAtLineEndsAndAtABlankPastFortyCharacters)
{
    // This line breaks at the first blank at or past character 40. "Sensor 3 was replaced on site
    // before the" is exactly 40 characters; the blank after it is dropped and the rest forms the
    // next line.
    const QString longLine = "Sensor 3 was replaced on site before the test began and rechecked";
    // CR LF, a lone LF and a lone CR each end a line, and none of them leaves an empty line
    // between.
    const QStringList lines = DownloadNotes::operatorLines("First\r\nSecond\nThird\r" + longLine);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "First");
    EXPECT_EQ(lines[1], "Second");
    EXPECT_EQ(lines[2], "Third");
    EXPECT_EQ(lines[3], "Sensor 3 was replaced on site before the");
    EXPECT_EQ(lines[4], "test began and rechecked");
}

TEST(DownloadNotes, EachConditionAddsItsLines)
{
    DownloadNotes::Facts facts;
    facts.periodSeconds = 60;
    // With only a period set, no condition holds and no note lines come out.
    EXPECT_TRUE(DownloadNotes::lines(facts).isEmpty());

    facts.premature = true;
    facts.addressReached = 8000;
    facts.endAddress = 16000;
    facts.lowBattery = true;
    facts.firstEventReached = true;
    facts.firstEventScan = 2100;
    facts.status = 0x42;
    facts.alerts = "42 StatusByte@Scan: 2100 -- Low Battery";
    facts.cancelled = true;
    facts.periodSeconds = 5;
    facts.periodText = "00:00:05";
    facts.operatorNotes = "Checked by R.";
    const QStringList lines = DownloadNotes::lines(facts);
    EXPECT_EQ(lines[0], "                        ****** WARNING! *****");
    // The premature-end line reports the end address less 16, so 16000 becomes 15984.
    EXPECT_EQ(lines[3], "at 8000 out of 15984");
    EXPECT_TRUE(lines.contains("WARNING: Low Battery occured during test."));
    EXPECT_TRUE(lines.contains("First Status Event occured at scan number 2100."));
    EXPECT_TRUE(lines.contains("Alerts: 42 StatusByte@Scan: 2100 -- Low Battery"));
    EXPECT_TRUE(lines.contains("8000 of 16000 bytes of data read."));
    EXPECT_TRUE(lines.contains("The scan interval was set to 00:00:05."));
    // The operator notes come after every generated line.
    EXPECT_EQ(lines.last(), "Checked by R.");

    // A status event without the supply or battery bits is no warning.
    facts.status = 0x40;
    EXPECT_FALSE(DownloadNotes::lines(facts).contains("WARNING: Status Event."));
}

TEST(CsvHeaderBlock, ChannelRowsLeaveRoomForTheCountsAndPutValuesInTheFormulasColumns)
{
    LoggerHeader header;
    header.description = "Line \"A\", north";
    header.initTimeZone = "-05";
    header.channel[0].slope = {"+2.50000E-02", 0.025f};
    header.channel[1].slope = {"+1.00000E+00", 1.0f};
    header.channel[1].offset = {"-4.00000E+01", -40.0f};
    header.channel[1].location = "Pipe";
    CsvHeaderBlock::Inputs inputs;
    inputs.columns.active[0] = inputs.columns.active[1] = true;
    inputs.presentOffsetHours = -5;
    const CsvHeaderBlock block = CsvHeaderBlock::build(header, inputs);

    ASSERT_EQ(block.lines.size(), 20);
    EXPECT_EQ(block.lines[0], "Description:,\"Line \"\"A\"\", north\"");
    EXPECT_EQ(block.lines[1], "Download Time Zone:,-5,Initialization Time Zone:,-05");
    EXPECT_EQ(block.lines[2], ",NOTE: Time Zones are the same.");
    EXPECT_EQ(block.lines[10], "");
    // Each channel row starts with two more empty cells than there are active columns (4 here, 7
    // with five columns below), leaving room for the counts. Values then follow one per column:
    // the logger's slope and offset text is kept as written, and 0 appears where no offset text is
    // set.
    EXPECT_EQ(block.lines[block.slopeLine], ",,,,Slope:,+2.50000E-02,+1.00000E+00,");
    EXPECT_EQ(block.lines[block.slopeLine - 1], ",,,,TARE:,0,0,");
    EXPECT_EQ(block.lines[block.slopeLine + 1], ",,,,Offset:,0,-4.00000E+01,");
    EXPECT_EQ(block.lines[11], ",,,,Chans:,chan. 1,chan. 2,");
    EXPECT_EQ(block.lines[12], ",,,,Location:,\"\",\"Pipe\",");

    inputs.presentOffsetHours = 1;
    EXPECT_EQ(CsvHeaderBlock::build(header, inputs).lines[2],
              ",NOTE: Initialization and Download Time Zones are NOT the same!");
}

TEST(CsvHeaderBlock, MonitorColumnsTakeTheMonitorChannelsCalibration)
{
    LoggerHeader header;
    header.channel[2].location = "Tank";
    header.channel[2].engUnits = "degC";
    header.channel[2].slope = {"+5.00000E-02", 0.05f};
    CsvHeaderBlock::Inputs inputs;
    inputs.columns = DownloadColumns::fromChannelConfig("C3404000000000000000000000000000");
    const CsvHeaderBlock block = CsvHeaderBlock::build(header, inputs);
    // Columns 8 and 9 appear as chan. 9 and chan. 10. They take the monitor channel's location and
    // units with Max and Min appended, and repeat its slope.
    EXPECT_EQ(block.lines[11], ",,,,,,,Chans:,chan. 1,chan. 2,chan. 3,chan. 9,chan. 10,");
    EXPECT_EQ(block.lines[12], ",,,,,,,Location:,\"\",\"\",\"Tank\",\"Tank Max\",\"Tank Min\",");
    EXPECT_TRUE(block.lines[block.slopeLine].endsWith(",+5.00000E-02,+5.00000E-02,+5.00000E-02,"));
    EXPECT_TRUE(block.lines[19].endsWith(",\"degC\",\"degC Max\",\"degC Min\","));

    // Monitor columns with no channel behind them show their counts.
    inputs.columns.monitorChannel = 0;
    const CsvHeaderBlock counts = CsvHeaderBlock::build(header, inputs);
    EXPECT_TRUE(counts.lines[counts.slopeLine].endsWith(",+5.00000E-02,1,1,"));
    EXPECT_TRUE(counts.lines[counts.slopeLine + 1].endsWith(",0,0,"));
}

// Logger texts holding a quote, a comma or a control character (a damaged
// byte, a hand-edited header) leave every line of the block with the cells
// of a sound header, as a spreadsheet reads them; a number stays a number.
TEST(CsvHeaderBlock, DamagedLoggerTextsNeverShiftACellOrJoinLines)
{
    LoggerHeader sound;
    sound.initTimeZone = "+01";
    for (int i = 0; i < 2; ++i) {
        sound.channel[i].slope = {"+2.50000E-02", 0.025f};
        sound.channel[i].offset = {"-4.00000E+01", -40.0f};
        sound.channel[i].calDue = "2027/01/31";
    }
    LoggerHeader damaged = sound;
    damaged.initTimeZone = "5\"x,";
    damaged.serialNumber = "00\"4\n1,0";
    damaged.channel[1].slope.text = "1,5\"";
    damaged.channel[1].offset.text = "\"0\r";
    damaged.channel[1].calDue = "2027/01\",31";
    damaged.channel[1].location = QString::fromLatin1("P\0i,\"pe\"", 8);
    CsvHeaderBlock::Inputs inputs;
    inputs.columns.active[0] = inputs.columns.active[1] = true;
    const CsvHeaderBlock good = CsvHeaderBlock::build(sound, inputs);
    const CsvHeaderBlock bad = CsvHeaderBlock::build(damaged, inputs);
    // Every line is read back as a spreadsheet reads it. Each damaged line must split into as many
    // cells as the sound one and hold no character below a blank.
    ASSERT_EQ(bad.lines.size(), good.lines.size());
    for (qsizetype n = 0; n < bad.lines.size(); ++n) {
        QList<QByteArray> goodCells, badCells;
        ASSERT_TRUE(CsvLines::splitQuoted(good.lines[n].toUtf8(), &goodCells));
        ASSERT_TRUE(CsvLines::splitQuoted(bad.lines[n].toUtf8(), &badCells)) << bad.lines[n].toStdString();
        EXPECT_EQ(badCells.size(), goodCells.size()) << bad.lines[n].toStdString();
        for (QChar c : bad.lines[n])
            EXPECT_TRUE(c.unicode() >= 0x20) << bad.lines[n].toStdString();
    }
    // A damaged text is quoted as one whole cell with its inner quotes doubled. No present offset
    // was set, so the download zone cell shows 0.
    EXPECT_EQ(bad.lines[1], "Download Time Zone:,0,Initialization Time Zone:,\"5\"\"x,\"");
    EXPECT_EQ(good.lines[1], "Download Time Zone:,0,Initialization Time Zone:,+01");
    // Slope text holding a comma and a quote becomes one quoted cell, and the CR in the offset
    // text does not appear. The sound channel's values stay bare numbers.
    EXPECT_EQ(bad.lines[bad.slopeLine], ",,,,Slope:,+2.50000E-02,\"1,5\"\"\",");
    EXPECT_EQ(bad.lines[bad.slopeLine + 1], ",,,,Offset:,-4.00000E+01,\"\"\"0\",");
    EXPECT_EQ(bad.lines[bad.slopeLine - 2], ",,,,Cal Due:,2027/01/31,\"2027/01\"\",31\",");
}

// Cells are taken as a spreadsheet takes them: a quote opens a quoted cell
// only at the cell's start, and one left open joins the next line.
TEST(CsvText, CellsReadAsASpreadsheetReadsThem)
{
    QList<QByteArray> cells;
    // A quote opens a quoted cell only at the start of a cell, so 5"x stays literal. Doubled
    // quotes inside a quoted cell become one quote, and the trailing comma yields a final empty
    // cell.
    ASSERT_TRUE(CsvLines::splitQuoted("a,5\"x,\"b,c\",\"say \"\"hi\"\"\",", &cells));
    EXPECT_EQ(cells, (QList<QByteArray>{"a", "5\"x", "b,c", "say \"hi\"", ""}));
    // An unclosed quote returns false, since that cell would run on into the next line.
    EXPECT_FALSE(CsvLines::splitQuoted("a,\"open,b", &cells));
    // cell() quotes only when needed: plain text stays bare, a comma forces quotes, and a formula
    // start gets the apostrophe. number() trims blanks and quotes a value that holds a comma.
    EXPECT_EQ(CsvText::cell("Pump 7 notes"), "Pump 7 notes");
    EXPECT_EQ(CsvText::cell("north, then east"), "\"north, then east\"");
    EXPECT_EQ(CsvText::cell("=1+2"), "\"'=1+2\"");
    EXPECT_EQ(CsvText::number(" -4.0E+01 "), "-4.0E+01");
    EXPECT_EQ(CsvText::number("1,5"), "\"1,5\"");
}

// A header reply holding control characters is written escaped, one line,
// and read back exactly; a sound reply stays as it was.
TEST(RawText, RepliesWithControlCharactersRoundTripOnOneLine)
{
    // A reply with no control characters comes out of escaped() unchanged.
    const QString sound = QStringLiteral("c0200#T410-8MC00041002A5");
    EXPECT_EQ(RawText::escaped(sound), sound);
    // The explicit length keeps the NUL inside the string. The literal is split after \x7f because
    // a hex escape would otherwise take the following F as another digit.
    const QString held = QString::fromLatin1("c0E00#A\0B\nC\"D\\E\x1b\x7f" "FGHIJ", 24);
    const QString written = RawText::escaped(held);
    EXPECT_FALSE(ControlText::contains(written));
    // The escaped form is longer and holds no control character, and unescaped() gives back
    // exactly the text that was held.
    EXPECT_GT(written.size(), held.size());
    EXPECT_EQ(RawText::unescaped(written), held);
    // escapedLines escapes each line on its own and keeps the CR LF between lines.
    EXPECT_EQ(RawText::escapedLines(sound + "\r\n" + held), sound + "\r\n" + written);
    // An unknown escape sequence makes unescaped() return no value rather than a guess.
    EXPECT_FALSE(RawText::unescaped(QStringLiteral("a\\qb")).has_value());
    // blanked() replaces each control character, NUL included, with one blank, so the length stays
    // 5.
    EXPECT_EQ(ControlText::blanked(QString::fromLatin1("+0\n1\0", 5)), QStringLiteral("+0 1 "));
}
