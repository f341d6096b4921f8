/*
 * Tests the reader that turns a download's spreadsheet CSV back into a table of scans, calibrated
 * values, clip marks and events. Each test downloads a recorded test through the bench to get
 * run.CSV, then reads that file or a copy with edited lines, and compares the table with the
 * recorded counts. The Downloaded fixture keeps the file's lines and finds the line of a scan's
 * row, so edits can target one scan. expectRowsMatch checks the leading rows against the recorded
 * scans, and the last test checks the message, the refusal and the rows kept for each damaged or
 * foreign file.
 */
#include "tests/logger/DownloadBench.h"
#include "tests/support/QStringPrinter.h"

#include "logger/download/DownloadTableReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Three channels with channel 2 as monitor, clips on either side and a
// status event before the eleventh scan.
RecordedTest eventfulTest()
{
    // Three channels with channel 2 as monitor; the expected captions and expectRowsMatch's five
    // columns depend on this layout.
    RecordedTest test = RecordedTest::ramp(3, 2, 40);
    // A count of 0 must come back as LowClip with a NaN value.
    test.scans[5].counts[0] = 0;
    // A count of 4095 must come back as HighClip with a NaN value.
    test.scans[6].counts[2] = 4095;
    // An event before scan index 10 is reported by the reader with afterScan 9, the scan it
    // follows.
    test.scans[10].eventBefore = 0x01;
    return test;
}

// Downloads once in its constructor. test is declared before bench because bench is built from
// test.image(), and members are initialised in declaration order.
struct Downloaded
{
    RecordedTest test = eventfulTest();
    DownloadBench bench{test.image()};
    QStringList lines;
    // The 1-based line number of the first data row.
    int firstDataLine = 0;

    Downloaded()
    {
        bench.chooseName("run");
        bench.download();
        lines = bench.lines("run.CSV");
        firstDataLine = int(lines.indexOf(QRegularExpression("Start of Downloaded Data,.*"))) + 2;
    }
    // The line of the row of scan index s (events counted).
    int lineOfRow(int s) const
    {
        // Lines starting with a comma are event lines and are skipped. seen starts at -1, so the
        // first scan line has index 0. If the status event sits before scan 10, lineOfRow(10) is
        // firstDataLine + 11. The result is -1 when no such row exists.
        int line = firstDataLine;
        for (int seen = -1; line <= lines.size(); ++line)
            if (!lines[line - 1].startsWith(",") && ++seen == s)
                return line;
        return -1;
    }
    // Uses EXPECT rather than ASSERT, so a failed open is reported but the path is still returned
    // and read.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = bench.folder() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Ends every line, the last one included, with CRLF, unlike the joins elsewhere that leave the
    // final line unterminated.
    QByteArray text(int upToLine) const { return lines.mid(0, upToLine).join("\r\n").toUtf8() + "\r\n"; }
};

// Columns 0 to 2 are the three channels and columns 3 and 4 are the monitor's pair; the monitor
// pair uses calibration[1], channel 2.
void expectRowsMatch(const DownloadTable &table, const RecordedTest &test, int rows)
{
    ASSERT_GE(table.rowCount(), rows);
    for (int s = 0; s < rows; ++s) {
        const RecordedTest::Scan &scan = test.scans[s];
        QList<int> counts = scan.counts;
        counts << scan.monitor->first << scan.monitor->second;
        // Scan numbers count from the first scan after the wake-ups, so wake-up rows get numbers
        // of 0 or less.
        EXPECT_EQ(table.scan(s), s - test.wakeUps() + 1);
        for (int k = 0; k < 5; ++k) {
            const ChannelCalibration &cal = test.calibration[k < 3 ? k : 1];
            // The same thresholds as the writer: 0 is LowClip, 4095 or more is HighClip, and
            // anything else gets slope times count plus offset.
            const DownloadTable::Clip clip = counts[k] == 0 ? DownloadTable::LowClip
                : counts[k] >= 4095                       ? DownloadTable::HighClip
                                                          : DownloadTable::NoClip;
            EXPECT_EQ(table.clip(s, k), clip) << "scan " << s << " column " << k;
            if (clip == DownloadTable::NoClip)
                EXPECT_DOUBLE_EQ(table.value(s, k), counts[k] * double(cal.slope) + double(cal.offset))
                    << "scan " << s << " column " << k;
            else
                EXPECT_TRUE(std::isnan(table.value(s, k)));
        }
    }
}

} // namespace

TEST(DownloadTableReader, ReadsTheSpreadsheetCsvOfARealDownload)
{
    const Downloaded d;
    ASSERT_GT(d.firstDataLine, 20);
    // Reads the download exactly as written, with no edits.
    const DownloadRead read = DownloadTableReader().read(d.bench.folder() + "/run.CSV");

    // An empty message means the read succeeded. Comparing std::string shows the whole message
    // when the test fails.
    EXPECT_EQ(read.message.toStdString(), "");
    const DownloadTable &t = read.table;
    EXPECT_EQ(t.facts.kind, DownloadTable::Kind::PartsCsv);
    EXPECT_EQ(t.facts.serialNumber, "BENCH001");
    EXPECT_EQ(t.facts.description, "Ramp test");
    EXPECT_EQ(t.facts.periodSeconds, 60);
    EXPECT_EQ(t.facts.testStart.toString("yyyy-MM-dd hh:mm:ss"), "2026-03-02 08:01:00");
    ASSERT_EQ(t.columns.size(), 5);
    EXPECT_EQ(t.columns[0].caption(), "ch1 L1 (psi)");
    EXPECT_EQ(t.columns[3].caption(), "max L2 Max (psi)");
    EXPECT_EQ(t.columns[4].tag, "min");
    // One row for every stored scan, wake-up scans included.
    EXPECT_EQ(t.rowCount(), d.test.scans.size());
    expectRowsMatch(t, d.test, int(d.test.scans.size()));
    // Row 1 carries the test start, so row 0 is the single wake-up scan of this test.
    EXPECT_EQ(t.time(1).toString("yyyy-MM-dd hh:mm:ss"), "2026-03-02 08:01:00");
    ASSERT_FALSE(t.events.isEmpty());
    EXPECT_EQ(t.events[0].kind, "status");
    EXPECT_EQ(t.events[0].afterScan, 9);
}

TEST(DownloadTableReader, AScanThatLostReadingsKeepsGapsAndTheRowsAfterIt)
{
    // A damaged memory's scan is written with only the counts it had, and
    // the next scan follows on its own line.
    const Downloaded d;
    QStringList lines = d.lines;
    // Row 7 keeps its scan number, time and first two counts, plus an empty last cell, so the line
    // ends in a comma as a short scan does.
    const QStringList cells = lines[d.lineOfRow(7) - 1].split(u',');
    lines[d.lineOfRow(7) - 1] = (cells.mid(0, 4) << QString()).join(u',');
    // The unedited file is the reference for every cell that was not cut.
    const DownloadRead whole = DownloadTableReader().read(d.bench.folder() + "/run.CSV");
    const DownloadRead read = DownloadTableReader().read(d.write("short.CSV", lines.join("\r\n").toUtf8()));

    EXPECT_EQ(read.message.toStdString(), "");
    ASSERT_EQ(read.table.rowCount(), whole.table.rowCount());
    for (qsizetype r = 0; r < whole.table.rowCount(); ++r) {
        EXPECT_EQ(read.table.scan(r), whole.table.scan(r));
        for (int c = 0; c < 5; ++c) {
            // Columns 2 to 4 of row 7 were cut, so they must be NaN without a clip mark. Reference
            // cells that are NaN from clipping are skipped, because NaN never compares equal.
            const bool lost = r == 7 && c >= 2;
            if (lost)
                EXPECT_TRUE(std::isnan(read.table.value(r, c)) && read.table.clip(r, c) == DownloadTable::NoClip);
            else if (!std::isnan(whole.table.value(r, c)))
                EXPECT_DOUBLE_EQ(read.table.value(r, c), whole.table.value(r, c)) << r << " " << c;
        }
    }
}

// A bad word inside a scan: when the scan lost a reading it ends short and
// the next scan follows after an empty line; when a memory error or a status
// word came between two readings the rest of the scan follows it. Either way
// every scan is read, with a gap for what was lost.
TEST(DownloadTableReader, AScanBrokenByAnErrorOrStatusIsReadAsItWasWritten)
{
    RecordedTest test = RecordedTest::ramp(3, 0, 100);
    LoggerImage image = test.image();
    // Corrupts one stored word so the download meets a channel sync error in scan 26.
    image.data[160] = char(0x90); // the third reading of scan 26
    DownloadBench bench(image);
    // The bench answers the sync-error dialog with Retry, and the download must still complete.
    bench.dialogs.expect("SubReadData Channel Sync Error", Dialogs::Retry);
    bench.chooseName("run");
    bench.download();
    ASSERT_EQ(bench.downloader.ending(), DataDownload::Ending::Complete);

    const DownloadRead lost = DownloadTableReader().read(bench.folder() + "/run.CSV");
    EXPECT_EQ(lost.message.toStdString(), "");
    // 100 scans after the one wake-up scan, because this ramp has no monitor and no long wait.
    ASSERT_EQ(lost.table.rowCount(), 101);
    EXPECT_EQ(lost.table.scan(26), 26);
    // Only the lost reading is a gap: column 1 of the same scan and all of scan 27 keep their
    // values.
    EXPECT_TRUE(std::isnan(lost.table.value(26, 2)));
    EXPECT_FALSE(std::isnan(lost.table.value(26, 1)));
    EXPECT_EQ(lost.table.scan(27), 27);
    EXPECT_FALSE(std::isnan(lost.table.value(27, 2)));
    ASSERT_EQ(lost.table.events.size(), 1);
    EXPECT_EQ(lost.table.events[0].kind, "sync_error");

    // The same file with scan 30 broken inside, as the rows are written when
    // the scan goes on after a memory error (the rest on the next line) or a
    // status word (the rest after it), or breaks again after one more reading.
    const QStringList lines = bench.lines("run.CSV");
    // The row of scan 30 is found by its leading scan number.
    const qsizetype row = lines.indexOf(QRegularExpression("^30,.*"));
    ASSERT_GT(row, 0);
    const QStringList cells = lines[row].split(u',');
    const QString sync = ", Channel Sync/data memory R/W ERROR in scan 184 of 400 Scans.\r\n";
    // The scan number, the time and the first two counts, ending short with a trailing comma and a
    // line break.
    const QString head = cells.mid(0, 4).join(u',') + ",\r\n";
    // The cells that belong after the break.
    const QString tail = cells.mid(4).join(u',');
    struct Break
    {
        const char *name;
        QString row;
        QStringList kinds; // of the events it adds
    };
    // Each case rebuilds scan 30's row in a different way and lists the event kinds it adds, in
    // file order.
    const std::vector<Break> breaks = {
        {"memory error", head + sync + tail, {"sync_error"}},
        {"status word", head + ",EVENT/ERROR:,End of test status:,Hex:,04_Stop/Pause," + tail, {"status"}},
        {"status word, then a memory error", cells.mid(0, 3).join(u',') + ",\r\n,EVENT/ERROR:,End of test status:,Hex:,04_Stop/Pause,"
             + cells[3] + ",\r\n" + sync + tail, {"status", "sync_error"}},
        {"three memory errors", cells.mid(0, 3).join(u',') + ",\r\n" + sync + cells[3] + ",\r\n" + sync + "\r\n" + sync + tail,
         {"sync_error", "sync_error", "sync_error"}},
    };
    for (const Break &b : breaks) {
        SCOPED_TRACE(b.name);
        // Only the one line is replaced. A row holding CRLF becomes several file lines once
        // joined.
        QStringList broken = lines;
        broken[row] = b.row;
        const QString path = bench.folder() + "/split.CSV";
        QFile file(path);
        // Truncate lets every case overwrite the same split.CSV.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken.join("\r\n").toUtf8());
        file.close();
        const DownloadRead split = DownloadTableReader().read(path);
        EXPECT_EQ(split.message.toStdString(), "");
        ASSERT_EQ(split.table.rowCount(), 101);
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(split.table.value(30, c), lost.table.value(30, c)) << c;
        // The sync error from scan 26 is always event 0, so the added events start at index 1 and
        // all follow scan 30.
        ASSERT_EQ(split.table.events.size(), 1 + b.kinds.size());
        for (qsizetype e = 0; e < b.kinds.size(); ++e) {
            EXPECT_EQ(split.table.events[1 + e].kind, b.kinds[e]);
            EXPECT_EQ(split.table.events[1 + e].afterScan, 30);
        }
        // A status event's text is the cells after "EVENT/ERROR:", joined with commas.
        if (b.kinds.first() == "status")
            EXPECT_EQ(split.table.events[1].text, "End of test status:,Hex:,04_Stop/Pause");
    }
}

// The calibration cells hold the logger's own texts. One the logger holds
// damaged is read as the header read took it: the number it starts with,
// or 0 when it starts with none.
TEST(DownloadTableReader, CalibrationTextsAreTakenAsTheHeaderReadTookThem)
{
    const Downloaded d;
    const DownloadRead whole = DownloadTableReader().read(d.bench.folder() + "/run.CSV");
    // The header line holding "Offset:"; the cell after that label is taken as the first channel's
    // offset.
    const qsizetype offsets = d.lines.indexOf(QRegularExpression(",*Offset:,.*"));
    ASSERT_GT(offsets, 0);
    const qsizetype cell = d.lines[offsets].split(u',').indexOf("Offset:") + 1;
    // Returns the whole file with only that offset cell replaced.
    const auto withOffset = [&](const QString &text) {
        QStringList lines = d.lines;
        QStringList cells = lines[offsets].split(u',');
        cells[cell] = text;
        lines[offsets] = cells.join(u',');
        return lines.join("\r\n").toUtf8();
    };
    const QString first = d.lines[offsets].split(u',')[cell];

    // Trailing junk after a number is ignored, so the value must equal the unedited one.
    const DownloadRead damaged = DownloadTableReader().read(d.write("damaged.CSV", withOffset(first + "+0")));
    EXPECT_EQ(damaged.message.toStdString(), "");
    ASSERT_EQ(damaged.table.rowCount(), whole.table.rowCount());
    EXPECT_DOUBLE_EQ(damaged.table.value(1, 0), whole.table.value(1, 0));

    // A text that starts with no number is read as offset 0.
    const DownloadRead none = DownloadTableReader().read(d.write("none.CSV", withOffset(".-1P6647E+01")));
    EXPECT_EQ(none.message.toStdString(), "");
    // Value minus offset is count times slope, so with a zero offset the damaged file must give
    // exactly this.
    const double slope = whole.table.value(1, 0) - d.lines[offsets].split(u',')[cell].toDouble();
    EXPECT_NEAR(none.table.value(1, 0), slope, 1e-9 * std::fabs(slope));

    // Beyond the logger's floating point the header read holds the largest.
    const DownloadRead huge = DownloadTableReader().read(d.write("huge.CSV", withOffset("+7.48E837-02")));
    EXPECT_EQ(huge.message.toStdString(), "");
    EXPECT_DOUBLE_EQ(huge.table.value(1, 0), double(std::numeric_limits<float>::max()));
}

// One damaged file: its name, which is also its file name, how its bytes are built, and what the
// reader must report.
struct BadCsv
{
    const char *name;
    // The file's bytes, from the real download.
    std::function<QByteArray(const Downloaded &)> bytes;
    // The message, with %1 for the line of the fault.
    const char *message;
    // The row whose line is the fault's line, and the rows kept.
    int faultRow;
    // A faultRow of -1 marks a refused file, whose message has no line number.
    int rowsKept;
};

TEST(DownloadTableReader, BadFilesAreRefusedOrReadUpToTheFault)
{
    // Keeps a row up to its fourth comma plus one character, so the file ends inside a count cell
    // with no line break.
    const auto cutRow = [](const QString &row) {
        int commas = 0;
        for (int i = 0; i < row.size(); ++i)
            if (row[i] == u',' && ++commas == 4)
                return row.left(i + 2);
        return row;
    };
    // Replaces one cell of scan s's row, leaving the row unchanged when it has too few cells.
    const auto edited = [](const Downloaded &d, int s, int cell, const QString &text) {
        QStringList lines = d.lines;
        QStringList cells = lines[d.lineOfRow(s) - 1].split(u',');
        if (cell < cells.size())
            cells[cell] = text;
        lines[d.lineOfRow(s) - 1] = cells.join(u',');
        return lines.join("\r\n").toUtf8();
    };
    const std::vector<BadCsv> cases = {
        {"cut.CSV", [&](const Downloaded &d) {
             return d.text(d.lineOfRow(7) - 1) + cutRow(d.lines[d.lineOfRow(7) - 1]).toUtf8();
         }, "cut.CSV: read 7 rows; line %1: the file ends in the middle of a row.", 7, 7},
        {"count.CSV", [&](const Downloaded &d) { return edited(d, 5, 3, "abc"); },
         "count.CSV: read 5 rows; line %1: \"abc\" is not a count.", 5, 5},
        {"value.CSV", [&](const Downloaded &d) { return edited(d, 12, 10, "abc"); },
         "value.CSV: read 12 rows; line %1: \"abc\" is not a value.", 12, 12},
        {"time.CSV", [&](const Downloaded &d) { return edited(d, 3, 1, "yesterday"); },
         "time.CSV: read 3 rows; line %1: \"yesterday\" is not a date and time.", 3, 3},
        {"order.CSV", [&](const Downloaded &d) { return edited(d, 4, 0, "1"); },
         "order.CSV: read 4 rows; line %1: scan 1 does not follow scan 3.", 4, 4},
        // Fewer cells than a whole row but more counts than columns, in a
        // file cut after it: the row is taken as short, then dropped as cut.
        {"extra.CSV", [](const Downloaded &d) {
             // The file ends at scan 6's line with no line break after it.
             QStringList lines = d.lines.mid(0, d.lineOfRow(6));
             QStringList cells = lines.last().split(u',');
             // A whole row has four cells besides its counts and values, for example 14 cells give
             // 5 columns.
             const int columns = int(cells.size() - 4) / 2;
             // Scan number, time and every count, then one extra count: more counts than columns
             // but fewer cells than a whole row.
             lines.last() = (cells.mid(0, 2 + columns) << "100").join(u',');
             return lines.join("\r\n").toUtf8();
         }, "extra.CSV: read 6 rows; line %1: the file ends in the middle of a row.", 6, 6},
        {"end.CSV", [&](const Downloaded &d) { return d.text(d.lineOfRow(20)); },
         "end.CSV: read 21 rows; line %1: the file ends before \"End of Downloaded Data\".", 21, 21},
        {"utf16.CSV", [](const Downloaded &d) {
             // Valid text, but UTF-16 with a byte-order mark, which the reader must refuse.
             QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
             return QByteArray(encoder(d.lines.join("\r\n")));
         }, "utf16.CSV cannot be opened: it is in UTF-16; a download is plain UTF-8 text.", -1, 0},
        {"junk.CSV", [](const Downloaded &) {
             QByteArray junk;
             // Bytes spread over the whole byte range, so the file cannot be taken as text.
             for (int i = 0; i < 5000; ++i)
                 junk += char(i * 37 % 256);
             return junk;
         }, "junk.CSV cannot be opened: it holds binary data, not text.", -1, 0},
        {"empty.CSV", [](const Downloaded &) { return QByteArray(); },
         "empty.CSV cannot be opened: the file is empty.", -1, 0},
        {"other.CSV", [](const Downloaded &) { return QByteArray("Name,Age\r\nBob,42\r\nAnn,37\r\n"); },
         "other.CSV cannot be opened: it is not a logger download (no \"Description:\" line at its top).", -1, 0},
        {"long.CSV", [](const Downloaded &) { return QByteArray(200000, 'x'); },
         "long.CSV cannot be opened: line 1: the line is longer than any download writes.", -1, 0},
        {"head.CSV", [](const Downloaded &d) { return d.text(12); },
         "head.CSV cannot be opened: the file ends before its data starts.", -1, 0},
        {"notes.TXT", [](const Downloaded &d) { return d.text(12); },
         "notes.TXT cannot be opened: only .CSV and .RAW files of a download can be opened.", -1, 0},
    };
    // One download serves every case. Each case writes its own file next to run.CSV.
    const Downloaded d;
    ASSERT_GT(d.firstDataLine, 20);
    for (const BadCsv &c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadRead read = DownloadTableReader().read(d.write(c.name, c.bytes(d)));
        // end.CSV keeps scans 0 to 20, and its fault is the line after scan 20's row, where the
        // end marker should be.
        const int line = c.faultRow < 0 ? 0 : c.faultRow == 21 ? d.lineOfRow(20) + 1 : d.lineOfRow(c.faultRow);
        // Only files that are read up to a fault fill %1 with the fault's line.
        EXPECT_EQ(read.message.toStdString(), (c.faultRow < 0 ? QString::fromUtf8(c.message) : QString::fromUtf8(c.message).arg(line)).toStdString());
        EXPECT_EQ(read.refused, c.faultRow < 0);
        EXPECT_EQ(read.table.rowCount(), c.rowsKept);
        // Rows kept before a fault must still match the recorded scans exactly.
        if (!read.refused)
            expectRowsMatch(read.table, d.test, c.rowsKept);
    }
}
