/*
 * Checks the status byte commands against a simulated logger: reading and decoding the byte,
 * stopping a running test, writing, clearing and resetting the byte, and the LED, logging and dump
 * boxes. Each test builds a StatusByteBench from a preset with a chosen status byte. The follow
 * helper records every display signal in a Shown and echoes the box signals back into the click
 * handlers, as the windows do. Tests then compare the wire, the simulated logger and the recorded
 * display; reading the wire empties it, so successive reads show only what each call sent.
 */
#include "sim/LoggerPresets.h"
#include "tests/link/StatusByteBench.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Colour = IndicatorColour;

// Logging preset at a fresh loop's time, with the status byte replaced by whatever the case needs,
// such as 0x13 for the low-power alerts.
LoggerImage runningTest(quint8 statusByte)
{
    LoggerImage image = LoggerPresets::build(LoggerPreset::Logging, VirtualEventLoop().now());
    image.statusByte = statusByte;
    return image;
}

// What the windows would show, as the signals tell them.
struct Shown
{
    // The last colour and caption signalled for each bit number; looking up a bit that was never
    // signalled inserts a default pair.
    std::map<int, std::pair<Colour, QString>> bits;
    QString testStatus;
    // An empty optional means the signal never came, which tests can tell apart from a signal that
    // carried no colour.
    std::optional<Colour> testStatusColour;
    QString alert;
    std::optional<Colour> alertBackground;
    QString statusLine;
    QString statusByte;
    // The last tick state signalled for each box, unset if the decode never touched it.
    std::optional<bool> loggingBox;
    std::optional<bool> dumpBox;
    std::optional<bool> loPowerEnabled;
};

// Connects like the windows do: the boxes' click handlers are wired back, so
// a box ticked by the decode that sent anything would show on the wire.
void follow(StatusByteCommands &sb, Shown &shown)
{
    QObject::connect(&sb, &StatusByteCommands::statusBitChanged,
                     [&](int bit, Colour colour, const QString &caption) {
                         shown.bits[bit] = {colour, caption};
                     });
    QObject::connect(&sb, &StatusByteCommands::testStatusChanged,
                     [&](const QString &text, std::optional<Colour> colour) {
                         shown.testStatus = text;
                         shown.testStatusColour = colour;
                     });
    QObject::connect(&sb, &StatusByteCommands::alertLabelChanged,
                     [&](const QString &text, std::optional<Colour> background) {
                         shown.alert = text;
                         shown.alertBackground = background;
                     });
    QObject::connect(&sb, &StatusByteCommands::statusLineChanged,
                     [&](const QString &text) { shown.statusLine = text; });
    QObject::connect(&sb, &StatusByteCommands::statusByteShown,
                     [&](const QString &text) { shown.statusByte = text; });
    QObject::connect(&sb, &StatusByteCommands::loPowerStopEnabled,
                     [&](bool on) { shown.loPowerEnabled = on; });
    // Feeding the tick back into the click handler means that a decode which ticks a box would
    // also send that box's command; the read test expecting only p on the wire shows it does not.
    QObject::connect(&sb, &StatusByteCommands::loggingBoxTicked, [&](bool ticked) {
        shown.loggingBox = ticked;
        sb.chkEnableLoggingClicked(ticked);
    });
    QObject::connect(&sb, &StatusByteCommands::dumpBoxTicked, [&](bool ticked) {
        shown.dumpBox = ticked;
        sb.chkEnableDumpClicked(ticked);
    });
}

struct ReadCase
{
    quint8 status;
    const char *testStatus;
    Colour testStatusColour;
    // Whether bit 7, the dump bit, should show as ticked and as Dump ON.
    bool dumpTicked;
    const char *statusLine;
    const char *downloadStatus;
};

class StatusByteRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(StatusByteRead, ShowsTheByteAndTicksTheBoxesWithoutSending)
{
    const ReadCase &c = GetParam();
    StatusByteBench bench(runningTest(c.status));
    Shown shown;
    follow(bench.statusByte, shown);

    bench.statusByte.subSBRead();

    // A read sends only p and leaves commAbort clear.
    EXPECT_EQ(bench.wire(), QByteArray("p|"));
    EXPECT_FALSE(bench.state.commAbort);
    // Both example bytes, 0x90 and 0x50, have bit 4 set, so each shows Logging ON.
    EXPECT_EQ(shown.bits[4], std::make_pair(Colour::Orange, QStringLiteral("Logging ON")));
    EXPECT_EQ(shown.bits[7], c.dumpTicked ? std::make_pair(Colour::Orange, QStringLiteral("Dump ON"))
                                          : std::make_pair(Colour::DarkGreen, QStringLiteral("Dump OFF")));
    EXPECT_EQ(shown.testStatus, QString::fromLatin1(c.testStatus));
    EXPECT_EQ(shown.testStatusColour, c.testStatusColour);
    EXPECT_EQ(shown.loggingBox, true);
    EXPECT_EQ(shown.dumpBox, c.dumpTicked);
    EXPECT_EQ(shown.loPowerEnabled, true);
    EXPECT_EQ(shown.statusLine, QString::fromLatin1(c.statusLine));
    // Upper-case hex without padding, so 0x90 shows as 90.
    EXPECT_EQ(shown.statusByte, QString::number(c.status, 16).toUpper());
    EXPECT_EQ(bench.statusByte.downloadStatusText(), QString::fromLatin1(c.downloadStatus));
    EXPECT_TRUE(shown.alert.isEmpty());
    EXPECT_TRUE(bench.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StatusByteRead,
    testing::Values(ReadCase{0x90, "Logging Enabled", Colour::Green, true, "_LogEN_DumpEN",
                             "End of test status:,Hex:,90_LogEN_DumpEN,"},
                    ReadCase{0x50, "Test Done", Colour::Yellow, false, "_LogEN_LogDone",
                             "End of test status:,Hex:,50_LogEN_LogDone,"}),
    [](const testing::TestParamInfo<ReadCase> &info) {
        // Names come out as Status90 and Status50.
        return "Status" + QString::number(info.param.status, 16).toUpper().toStdString();
    });

TEST(StatusByteRead, AlertsCarryTheByteAndScanOfThePreviousRead)
{
    StatusByteBench bench(runningTest(0x13));
    bench.statusByte.setHooks({.scanPointers = [] {
        StatusByteCommands::ScanPointers p;
        p.currentPointer = 120; // 3 channels: 6 bytes a scan
        p.eventPointer = 96;
        p.wordsPerScan = 3;
        return p;
    }});
    Shown shown;
    follow(bench.statusByte, shown);

    bench.statusByte.subSBRead();
    // The first read has no earlier read to quote, so the alert holds only the low-power flags.
    EXPECT_EQ(shown.alert, QStringLiteral("Power(Vraw)-LO -- Low-Battery -- "));
    EXPECT_EQ(shown.alertBackground, Colour::Red);
    // 96 bytes / 6 per scan = scan 16 at the event pointer.
    EXPECT_EQ(bench.statusByte.scanNumber(), 16);
    // 120 bytes / 6 per scan = scan 20 at the current pointer.
    EXPECT_EQ(bench.statusByte.currentScanNumber(), 20);

    bench.statusByte.subSBRead();
    // The second read puts the byte 13 and scan 16, both taken from the first read, ahead of the
    // flags.
    EXPECT_EQ(shown.alert, QStringLiteral("13 StatusByte@Scan: 16 -- Power(Vraw)-LO -- Low-Battery -- "));
    EXPECT_EQ(shown.statusLine, QStringLiteral("_VrawLO_VBatLO_LogEN"));
}

TEST(StatusByteRead, ScanNumbersAreRoundedToWholeScansAsPrinted)
{
    StatusByteBench bench(runningTest(0x13));
    bench.statusByte.setHooks({.scanPointers = [] {
        StatusByteCommands::ScanPointers p;
        p.currentPointer = 123; // 20.5 scans of 6 bytes
        p.eventPointer = 100; // 16.67 scans
        p.wordsPerScan = 3;
        return p;
    }});
    QStringList shown;
    QObject::connect(&bench.statusByte, &StatusByteCommands::scanNumbersChanged,
                     [&](const QString &current, const QString &event) { shown = {current, event}; });

    bench.statusByte.subSBRead();

    // Each number is rounded to the nearest whole scan: 123 / 6 = 20.5 gives 21, and 100 / 6 ≈
    // 16.67 gives 17, and the stored event scan is the rounded 17.
    EXPECT_EQ(shown, QStringList({"21", "17"}));
    EXPECT_EQ(bench.statusByte.scanNumber(), 17);
}

TEST(StatusByteRead, WrongChecksumStillDecodesButAborts)
{
    StatusByteBench bench(runningTest(0x90));
    Shown shown;
    follow(bench.statusByte, shown);
    // Only the next reply carries a wrong checksum.
    bench.logger.faults().wrongChecksums(1);

    bench.statusByte.subSBRead();

    EXPECT_TRUE(bench.state.commAbort);
    EXPECT_EQ(bench.status.text(), QStringLiteral("CRC Error on status byte line read"));
    EXPECT_EQ(bench.dialogs.beeps(), 1);
    // The byte is still decoded and shown as logging, yet commAbort is set, the status line names
    // the CRC error and one beep sounds.
    EXPECT_EQ(shown.testStatus, QStringLiteral("Logging Enabled"));
    EXPECT_TRUE(bench.statusByte.loggingActive());
}

TEST(StatusByteRead, NoAnswerLeavesCommAbortSet)
{
    StatusByteBench bench(runningTest(0x90));
    // With no answer nothing is decoded, so loggingActive stays false and commAbort stays set.
    bench.logger.unplug();

    bench.statusByte.subSBRead();

    EXPECT_TRUE(bench.state.commAbort);
    EXPECT_FALSE(bench.statusByte.loggingActive());
}

struct StopCase
{
    quint8 before;
    QByteArray wire;
    quint8 after;
    int captures;
};

class StatusByteStop : public testing::TestWithParam<StopCase>
{
};

TEST_P(StatusByteStop, StopsOnlyARunningTest)
{
    const StopCase &c = GetParam();
    StatusByteBench bench(runningTest(c.before));
    int captures = 0;
    // Only the capture hook is set, so it counts the live block captures that a stop triggers.
    bench.statusByte.setHooks({.captureEvents = [&] { ++captures; }});
    Shown shown;
    follow(bench.statusByte, shown);

    bench.statusByte.subDisableLogging();

    EXPECT_EQ(bench.wire(), c.wire);
    EXPECT_EQ(bench.logger.statusByte(), c.after);
    EXPECT_FALSE(bench.logger.isLogging());
    EXPECT_EQ(captures, c.captures);
    // After either stop the low-power stop button is disabled and no box is shown.
    EXPECT_EQ(shown.loPowerEnabled, false);
    EXPECT_TRUE(bench.dialogs.shown().empty());
}

// A logger at 0x90 gets the full stop and one capture, and ends at 0x04; one already at 0x04 gets
// only the opening s and two p reads.
INSTANTIATE_TEST_SUITE_P(
    Loggers, StatusByteStop,
    testing::Values(StopCase{0x90, "s|p|p|m|q#0487|", 0x04, 1},
                    StopCase{0x04, "s|p|p|", 0x04, 0}),
    [](const testing::TestParamInfo<StopCase> &info) {
        // Padded to two hex digits, so the names are Status90 and Status04.
        return "Status" + QString::number(info.param.before, 16).toUpper().rightJustified(2, u'0').toStdString();
    });

TEST(StatusByteWrite, ValueGoesOutAsTwoDigitsWithChecksum)
{
    StatusByteBench bench(runningTest(0x97));
    // The byte is read first so the reset has logging and dump bits to keep; the read's p is then
    // drained from the wire.
    bench.statusByte.subSBRead();
    bench.wire();

    bench.statusByte.subSBWrite(0x3F);
    // The value 3F goes out as two hex digits followed by two checksum characters.
    EXPECT_EQ(bench.wire(), QByteArray("q#3F9C|"));
    bench.statusByte.subSBClear();
    EXPECT_EQ(bench.wire(), QByteArray("q#0083|"));
    // A reset clears the alarms but leaves logging and dump as they were read.
    bench.statusByte.subSBReset();
    // The byte read was 0x97, so the reset writes 90, keeping only the high bits.
    EXPECT_EQ(bench.wire(), QByteArray("q#908C|"));
}

TEST(StatusByteDisplay, ClearingUnlightsBitsOneToSeven)
{
    StatusByteBench bench(runningTest(0x90));
    std::vector<int> cleared;
    QObject::connect(&bench.statusByte, &StatusByteCommands::statusBitCleared,
                     [&](int bit) { cleared.push_back(bit); });
    bench.statusByte.subSBClearDisplay();
    // Bit 0 is never cleared, and clearing the display sends nothing.
    EXPECT_EQ(cleared, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(bench.wire().isEmpty());
}

TEST(ControlCommands, LedBoxesSwitchTheLedsAndSoftResetPutsThemOut)
{
    StatusByteBench bench(LoggerPresets::build(LoggerPreset::Fresh, VirtualEventLoop().now()));
    StatusByteCommands &sb = bench.statusByte;

    sb.chkLed2Clicked(true);
    sb.chkLed3Clicked(true);
    // Ticking a box sends h with the LED number; unticking sends i.
    EXPECT_EQ(bench.wire(), QByteArray("h#2|h#3|"));
    EXPECT_TRUE(bench.logger.ledOn(2) && bench.logger.ledOn(3));
    sb.chkLed3Clicked(false);
    EXPECT_EQ(bench.wire(), QByteArray("i#3|"));
    EXPECT_FALSE(bench.logger.ledOn(3));

    sb.subSoftReset();
    // Soft reset sends o then g, and LED 2, left lit above, goes out.
    EXPECT_EQ(bench.wire(), QByteArray("o|g|"));
    EXPECT_FALSE(bench.logger.ledOn(2));
}

TEST(ControlCommands, LoggingAndDumpBoxesSendAndReadBack)
{
    StatusByteBench bench(runningTest(0x04));
    StatusByteCommands &sb = bench.statusByte;
    Shown shown;
    follow(sb, shown);

    sb.chkEnableLoggingClicked(true);
    // Each box click sends its command and then p, and the box is ticked again from the byte the
    // logger reports.
    EXPECT_EQ(bench.wire(), QByteArray("l|p|"));
    EXPECT_TRUE(bench.logger.isLogging());
    EXPECT_TRUE(sb.loggingActive());
    EXPECT_EQ(shown.loggingBox, true);

    sb.chkEnableDumpClicked(true);
    EXPECT_EQ(bench.wire(), QByteArray("t|p|"));
    // t sets bit 7 of the logger's byte, and s below clears it again.
    EXPECT_TRUE(bench.logger.statusByte() & 0x80);
    EXPECT_EQ(shown.dumpBox, true);

    sb.chkEnableDumpClicked(false);
    EXPECT_EQ(bench.wire(), QByteArray("s|p|"));
    EXPECT_FALSE(bench.logger.statusByte() & 0x80);
    EXPECT_EQ(shown.dumpBox, false);
    EXPECT_FALSE(bench.state.commAbort);
}

} // namespace

// A stop whose "m" the logger never echoes is reported, and the status byte
// is still written.
TEST(StatusByteStopFailure, UnansweredStopIsReported)
{
    StatusByteBench bench(runningTest(0x90));
    // Echoes are dropped only once the opening s|p|p| has gone out, so the failure hits the m stop
    // and not the reads before it.
    bench.port.setWriteObserver([&] {
        if (bench.port.writtenText() == "s|p|p|")
            bench.logger.faults().dropEchoes(CommandTransport::Attempts);
    });
    bench.dialogs.expect("subDisableLogging, /m/ write error");

    bench.statusByte.subDisableLogging();

    // The single critical box lacks the status-loss warning that the forced stop's box adds.
    ASSERT_EQ(bench.dialogs.shown().size(), 1u);
    EXPECT_EQ(bench.dialogs.shown()[0].text, "subDisableLogging /m/ command write error stop logging");
    EXPECT_EQ(bench.dialogs.shown()[0].icon, Dialogs::Critical);
    // Then the live block is captured again, as after every stop.
    EXPECT_TRUE(bench.wire().startsWith("s|p|p|mmmq#0487|a0000|")) << bench.wire().toStdString();
}
