#include "logger/download/DataWords.h"
#include "logger/download/ScanRows.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Data-memory reply lines turned into rows, as the download writes them.
QStringList rowsOf(int channels, bool monitor, const QStringList &replyLines)
{
    ScanRows::Setup setup;
    setup.columns = DownloadColumns::firstChannels(channels, monitor ? 1 : 0);
    setup.activeChannels = channels;
    setup.firstIndex = 0;
    setup.startDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    setup.periodSeconds = 60;
    setup.firstEventScan = -5;
    setup.slopeRow = 9;
    QStringList rows;
    ScanRows::Sink sink;
    sink.write = [&](const QString &row) {
        rows << row;
        return true;
    };
    sink.linesWritten = [&] { return int(rows.size()); };
    sink.statusLine = [] { return QStringLiteral("Status"); };
    sink.lowBattery = [](qint64) {};
    sink.syncError = [](qint64, qint64, const QString &) { return true; };
    ScanRows scanRows(setup, sink);
    qint64 address = 0;
    for (const QString &line : replyLines) {
        const auto words = DataWords::fromReplyLine(line);
        EXPECT_TRUE(words) << qPrintable(line);
        for (const DataWord &word : *words)
            scanRows.addWord(word, address, 100000);
        address += 16;
    }
    scanRows.flush();
    return rows;
}

} // namespace

// Found by fuzzing the data lines: a reading out of its scan's order (a tag
// damaged into another channel's, or a scan whose first reading is missing)
// was appended to the row in hand, so a finished row grew a second set of
// counts and engineering cells and every column after it shifted.
TEST(ScanRows, ReadingsOutOfTheirScansOrderNeverShiftTheColumns)
{
    struct Case
    {
        const char *what;
        int channels;
        bool monitor;
        const char *line;
        QStringList rows;
    };
    const Case cases[] = {
        {"a second reading of channel 2 after the scan ended", 2, false,
         "e000000#0064106510660067106800691" "06A106B00",
         {"1,2020-01-01 00:00:00,100,101,,=C1*F$9+F$10+F$8,=D1*G$9+G$10+G$8,",
          "2,2020-01-01 00:01:00,103,104,,=C2*F$9+F$10+F$8,=D2*G$9+G$10+G$8,",
          "3,2020-01-01 00:02:00,105,106,,=C3*F$9+F$10+F$8,=D3*G$9+G$10+G$8,"}},
        {"channel 2 twice within a scan with a monitor channel", 2, true,
         "e000000#0064106510652070307100721" "07320740" "0",
         {"1,2020-01-01 00:00:00,100,101,112,113,,=C1*H$9+H$10+H$8,=D1*I$9+I$10+I$8,"
          "=E1*J$9+J$10+J$8,=F1*K$9+K$10+K$8,",
          "2,2020-01-01 00:01:00,114,115,116,"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowsOf(c.channels, c.monitor, {QString::fromLatin1(c.line)}), c.rows) << c.what;
}

namespace {

// One word of channel 1 (3 channels, no monitor) at `lineAddress`, with the
// data ending `bytesLeft` bytes after it: what the operator is told.
struct Told
{
    int syncBoxes = 0;
    int lowBattery = 0;
};

Told tellOfWord(int tag, int count, qint64 bytesLeft, int threshold = 5000)
{
    ScanRows::Setup setup;
    setup.columns = DownloadColumns::firstChannels(3, 0);
    setup.activeChannels = 3;
    setup.batteryChannel = 0;
    setup.batteryThreshold = threshold;
    setup.startDate = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    setup.periodSeconds = 60;
    Told told;
    ScanRows::Sink sink;
    sink.write = [](const QString &) { return true; };
    sink.linesWritten = [] { return 0; };
    sink.statusLine = [] { return QString(); };
    sink.lowBattery = [&](qint64) { ++told.lowBattery; };
    sink.syncError = [&](qint64, qint64, const QString &) {
        ++told.syncBoxes;
        return true;
    };
    ScanRows rows(setup, sink);
    const qint64 lineAddress = 160;
    rows.addWord(DataWord{tag, count}, lineAddress, lineAddress + bytesLeft);
    return told;
}

} // namespace

// The edges of the quiet zones at the end of the data, on both sides.
TEST(ScanRows, QuietZonesEndExactlyWhereTheyShould)
{
    EXPECT_EQ(tellOfWord(9, 100, 80).syncBoxes, 0) << "a memory error 80 bytes before the end";
    EXPECT_EQ(tellOfWord(9, 100, 82).syncBoxes, 1) << "82 bytes before the end";
    EXPECT_EQ(tellOfWord(0, 100, 16).lowBattery, 0) << "a low battery in the last 16 bytes";
    EXPECT_EQ(tellOfWord(0, 100, 18).lowBattery, 1) << "18 bytes before the end";
    EXPECT_EQ(tellOfWord(0, 4999, 1000, 5000).lowBattery, 1) << "one count below the limit";
    EXPECT_EQ(tellOfWord(0, 5000, 1000, 5000).lowBattery, 0) << "at the limit";
}

TEST(ScanRows, FirstIndexAndBatteryThresholdRules)
{
    EXPECT_EQ(ScanRows::firstIndexFor(255), -1);
    EXPECT_EQ(ScanRows::firstIndexFor(256), -2);
    EXPECT_EQ(ScanRows::firstIndexFor(0), -1);
    // (limit - offset) / slope to the nearest count, not cut off.
    EXPECT_EQ(ScanRows::batteryThresholdFor(4.9996, 0.0f, 0.001f), 5000);
    EXPECT_EQ(ScanRows::batteryThresholdFor(4.9994, 0.0f, 0.001f), 4999);
    EXPECT_EQ(ScanRows::batteryThresholdFor(-4.9996, 0.0f, 0.001f), -5000);
    EXPECT_EQ(ScanRows::batteryThresholdFor(6.0, 1.0f, 0.002f), 2500);
    EXPECT_EQ(ScanRows::batteryThresholdFor(1e9, 0.0f, 1.0f), 32767);
    // Past any integer, and with no slope: defined, never a reading.
    EXPECT_EQ(ScanRows::batteryThresholdFor(1e300, 0.0f, 1.0f), 32767);
    EXPECT_EQ(ScanRows::batteryThresholdFor(-1e300, 0.0f, 1.0f), -32768);
    EXPECT_EQ(ScanRows::batteryThresholdFor(7.0, 0.0f, 0.0f), -32768);
}

// Row times are the data: each scan's time from the start and the period,
// the wake-up scans before the start.
TEST(ScanRows, EveryRowTimeIsStartPlusWholePeriods)
{
    ScanRows::Setup setup;
    setup.columns = DownloadColumns::firstChannels(1, 0);
    setup.activeChannels = 1;
    setup.firstIndex = -2;
    setup.waitSeconds = 600;
    setup.startDate = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    setup.periodSeconds = 90;
    setup.firstEventScan = -5;
    QStringList rows;
    ScanRows::Sink sink;
    sink.write = [&](const QString &row) {
        rows << row;
        return true;
    };
    sink.linesWritten = [&] { return int(rows.size()); };
    sink.statusLine = [] { return QString(); };
    sink.lowBattery = [](qint64) {};
    sink.syncError = [](qint64, qint64, const QString &) { return true; };
    ScanRows scanRows(setup, sink);
    for (int i = 0; i < 5; ++i)
        scanRows.addWord(DataWord{0, 100 + i}, 16 * i, 100000);
    scanRows.flush();
    const QStringList times = {"2026-05-01 11:50:00", "2026-05-01 11:55:45", "2026-05-01 12:00:00",
                               "2026-05-01 12:01:30", "2026-05-01 12:03:00"};
    ASSERT_EQ(rows.size(), times.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].section(u',', 0, 1), QString::number(i - 1) + u',' + times[i]) << rows[i].toStdString();
}
