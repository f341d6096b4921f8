/*
 * Runs EventCapture's live-block read (subReadPic) against a simulated logger under virtual time
 * and checks what it derives. That covers scan numbers from the event and data pointers, the event
 * and status-flag lines that open a download, the first-scan note, the values kept from each
 * header line, and the Setup-tab selection it pushes through hooks. CaptureBench ties the capture
 * held by the bench's connection to plain fields: the hooks read statusInputs when called and
 * write the selection back. Helpers build logger images by rewriting live-block lines before the
 * bench loads them. Some tests load a new image mid-test to see what a second read does.
 */
#include "logger/EventCapture.h"

#include "link/CommStatusLine.h"
#include "link/CommandTransport.h"
#include "link/DebugSwitches.h"
#include "link/LineReader.h"
#include "link/LinkState.h"
#include "link/Trace.h"
#include "sim/LiveBlock.h"
#include "sim/LoggerPresets.h"
#include "sim/LoggerSimulator.h"
#include "sim/SimPort.h"
#include "sim/VirtualEventLoop.h"
#include "tests/support/ScriptedDialogs.h"

#include "tests/support/TransportBench.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The Setup tab's selection as the main window keeps it: labels that can be
// toggled (channel 1 never off) and one monitor option.
struct Selection
{
    // Indexed by channel number 1-8; highest() never reads index 0.
    std::array<bool, 9> active{};
    // The channel last passed to the selectMonitor hook, 0 until one is chosen.
    int monitor = 0;
    // Counts calls to setNumberActiveChannels, so a test can check how many recounts the capture
    // asked for.
    int recomputed = 0;

    // Searches down from channel 8 and returns the highest active channel number, or 0 when none
    // is on.
    int highest() const
    {
        for (int channel = 8; channel >= 1; --channel)
            if (active[channel])
                return channel;
        return 0;
    }
};

// The program's capture on the simulated logger under virtual time, its
// Setup-tab selection kept in plain fields.
class CaptureBench : public VirtualLoopOwner, public TransportBench
{
public:
    // VirtualLoopOwner is listed first among the bases, so its loop is built before TransportBench
    // receives it. capture binds by reference to the connection's EventCapture, so all reads in
    // one bench go through the same capture.
    explicit CaptureBench(const LoggerImage &image)
        : TransportBench(loop, image)
        , capture(connection.capture)
    {
        // The hooks capture this and read or write the bench fields at call time. A test may
        // therefore change statusInputs or selection after construction and before subReadPic.
        capture.setHooks({
            .status = [this] { return statusInputs; },
            .setup = {
                .isChannelActive = [this](int channel) { return selection.active[channel]; },
                .toggleChannel =
                    [this](int channel) {
                        // Toggling flips a channel, except channel 1, which stays on whatever the
                        // call.
                        selection.active[channel] = channel == 1 || !selection.active[channel];
                    },
                .selectMonitor = [this](int channel) { selection.monitor = channel; },
                .setNumberActiveChannels = [this] { ++selection.recomputed; },
            },
        });
    }

    // The header addresses the capture asked for, in order.
    QStringList addressesRead()
    {
        QStringList addresses;
        // Written commands are split on CR, and only those starting with 'a' are kept, taking the
        // four characters after the letter. The tests call this after each read and expect only
        // that read's addresses.
        for (const QByteArray &command : port.takeWritten().split('\r'))
            if (command.startsWith('a'))
                addresses.append(QString::fromLatin1(command.mid(1, 4)));
        return addresses;
    }

    EventCapture &capture;
    EventCapture::StatusInputs statusInputs;
    Selection selection;
};

// A logger of channels 1-3 (3 words of 2 bytes a scan) whose event and data
// pointers stand where they are given.
LoggerImage withPointers(quint32 eventPointer, quint32 dataPointer, quint32 eventChannels = 3)
{
    // With three channels a scan takes 6 bytes, so the pointers set here divided by 6 give the
    // scan numbers the capture reports.
    LoggerImage image = LoggerPresets::build(LoggerPreset::Logging, VirtualEventLoop().now());
    LiveBlock::Event event = LiveBlock::event(image.header);
    event.channels = eventChannels;
    event.pointer = eventPointer;
    LiveBlock::setEvent(image.header, event);
    LiveBlock::Setup active = LiveBlock::setup(image.header, LiveBlock::ActiveLine);
    active.pointer = dataPointer;
    LiveBlock::setSetup(image.header, LiveBlock::ActiveLine, active);
    return image;
}

// A logger that took 20 scans of channels 1-3 and noted an event at scan 16.
LoggerImage eventAtScan16()
{
    // 96 / 6 = 16 and 120 / 6 = 20: the event falls at scan 16 of 20 scans taken.
    return withPointers(96, 120);
}

LoggerImage withPresetWait(quint32 wait)
{
    // Only the preset line's wait of a finished logger is rewritten; the first-scan note is judged
    // from this value.
    LoggerImage image = LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now());
    LiveBlock::Setup preset = LiveBlock::setup(image.header, LiveBlock::PresetLine);
    preset.wait = wait;
    LiveBlock::setSetup(image.header, LiveBlock::PresetLine, preset);
    return image;
}

QString capturedAt(const VirtualEventLoop &loop)
{
    // The tests take this before the read and expect the same text after "Header Downloaded:,".
    return loop.now().toString(QStringLiteral("yyyy MM dd hh:mm:ss"));
}

struct EventCase
{
    const char *name;
    quint8 status;
    quint32 eventChannels; // 0: the logger noted no event
    const char *eventLine; // after "Header Downloaded:," and the date
    const char *flagsLine;
};

void PrintTo(const EventCase &c, std::ostream *out)
{
    *out << c.name;
}

class EventLines : public testing::TestWithParam<EventCase>
{
};

TEST_P(EventLines, OpenTheDownloadWithTheEventAndTheFlagsInBitOrder)
{
    const EventCase &c = GetParam();
    CaptureBench bench(withPointers(96, 120, c.eventChannels));
    bench.selection.active = {false, true, true, true};
    // The status byte is given both as a number and as two upper-case hex digits, so 0x14 becomes
    // "14".
    bench.statusInputs = {c.status, QString::number(c.status, 16).toUpper().rightJustified(2, u'0')};
    const QString date = capturedAt(bench.loop);

    bench.capture.subReadPic();

    EXPECT_FALSE(bench.state.commAbort);
    // With no event channels noted, both scan numbers stay 0 even though the pointers are set.
    EXPECT_EQ(bench.capture.eventScanNumber(), c.eventChannels ? 16 : 0);
    EXPECT_EQ(bench.capture.currentScanNumber(), c.eventChannels ? 20 : 0);
    EXPECT_EQ(bench.capture.eventLines(),
              QStringLiteral("Header Downloaded:,") + date + QString::fromLatin1(c.eventLine)
                  + QStringLiteral("\r\n\r\nStatus Flags set at Download:,")
                  + QString::fromLatin1(c.flagsLine) + QStringLiteral("\r\n"));
}

// The flags line lists the texts of the set bits from the lowest bit up, as 0x7F shows. 0x41 and
// 0x42 add the WARNING to the event line, while 0x14 and 0x50 do not.
INSTANTIATE_TEST_SUITE_P(
    Examples, EventLines,
    testing::Values(
        EventCase{"NoEvent", 0x50, 0, ",",
                  "50 Logging Enabled --, All Scans Taken, normal end of test"},
        EventCase{"EventWithoutAlert", 0x14, 3, ",First event noted occured at scan number 16.",
                  "14 TimeBase Errorxx --, Logging Enabled --,"},
        EventCase{"BatteryAlert", 0x42, 3,
                  ",WARNING: A Status Event occured. First event noted occured at scan number 16.",
                  "42 Battery Low --, All Scans Taken, normal end of test"},
        EventCase{"SupplyAlert", 0x41, 3,
                  ",WARNING: A Status Event occured. First event noted occured at scan number 16.",
                  "41 Power (Vraw) --, All Scans Taken, normal end of test"},
        EventCase{"EveryFlag", 0x7F, 3,
                  ",WARNING: A Status Event occured. First event noted occured at scan number 16.",
                  "7F Power (Vraw) --, Battery Low --, TimeBase Errorxx --, EEProm Invalid --,"
                  " Logging Enabled --, Memory Full --, All Scans Taken, normal end of test"}),
    [](const testing::TestParamInfo<EventCase> &info) { return std::string(info.param.name); });

struct ScanCase
{
    const char *name;
    quint32 eventPointer;
    quint32 dataPointer;
    qint64 eventScan;
    qint64 currentScan;
    qint64 firstEventScan;
};

void PrintTo(const ScanCase &c, std::ostream *out)
{
    *out << c.name;
}

class ScanNumbers : public testing::TestWithParam<ScanCase>
{
};

// Three words of two bytes a scan: six bytes.
TEST_P(ScanNumbers, AreThePointersInWholeScansRoundedAsPrinted)
{
    // Scans round to the nearest whole scan, with halves going away from zero: 100 / 6 = 16.67
    // gives 17, 99 / 6 = 16.5 gives 17, and 98 / 6 = 16.33 gives 16. With no event pointer, 123 /
    // 6 = 20.5 gives 21, and that current scan becomes the first event. The numbers sent through
    // scanNumbersChanged match the ones kept.
    const ScanCase &c = GetParam();
    CaptureBench bench(withPointers(c.eventPointer, c.dataPointer));
    bench.selection.active = {false, true, true, true};
    QStringList shown;
    QObject::connect(&bench.capture, &EventCapture::scanNumbersChanged,
                     [&](const QString &event, const QString &current) { shown = {event, current}; });

    bench.capture.subReadPic();

    EXPECT_EQ(bench.capture.eventScanNumber(), c.eventScan);
    EXPECT_EQ(bench.capture.currentScanNumber(), c.currentScan);
    EXPECT_EQ(shown, QStringList({QString::number(c.eventScan), QString::number(c.currentScan)}));
    EXPECT_EQ(bench.capture.firstEventScan(), c.firstEventScan);
    EXPECT_TRUE(bench.capture.eventLines().contains(
        QStringLiteral("First event noted occured at scan number %1.").arg(c.firstEventScan)));
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, ScanNumbers,
    testing::Values(ScanCase{"Exact", 96, 120, 16, 20, 16},
                    ScanCase{"TwoThirdsRoundUp", 100, 124, 17, 21, 17},
                    ScanCase{"HalfRoundsAwayFromZero", 99, 123, 17, 21, 17},
                    ScanCase{"UnderHalfRoundsDown", 98, 122, 16, 20, 16},
                    // Without an event pointer the first event is the scan reached.
                    ScanCase{"NoEventPointer", 0, 123, 0, 21, 21}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

// A second logger loaded into the same bench gives its own numbers, and none carry over from the
// first read.
TEST(ScanNumbers, ComeFromEachCapturesOwnLiveBlock)
{
    CaptureBench bench(eventAtScan16());
    bench.selection.active = {false, true, true, true};
    bench.capture.subReadPic();
    ASSERT_EQ(bench.capture.firstEventScan(), 16);

    // Another logger: its event at scan 7 of channels 1-2, four bytes a scan.
    LoggerImage other = withPointers(28, 40, 2);
    // Only the first two channel bytes are 0x40, so the capture narrows the selection to channels
    // 1-2. With two channels of 2 bytes, 28 / 4 = 7 and 40 / 4 = 10.
    for (int channel = 0; channel < 8; ++channel)
        other.header[LiveBlock::ChannelLine + channel] = char(channel < 2 ? 0x40 : 0x00);
    bench.logger.loadImage(other);
    bench.capture.subReadPic();

    EXPECT_EQ(bench.selection.highest(), 2);
    EXPECT_EQ(bench.capture.eventScanNumber(), 7);
    EXPECT_EQ(bench.capture.currentScanNumber(), 10);
    EXPECT_TRUE(bench.capture.eventLines().contains(
        QStringLiteral(",First event noted occured at scan number 7.")));
}

// eventScans is clamped to the active scans: 500 over 300 keeps 300, 300 stays 300, and 200 stays
// 200.
TEST(EventScans, AboveTheActiveScansAreTheActiveScans)
{
    const struct
    {
        quint32 eventScans;
        quint32 activeScans;
        quint32 kept;
    } cases[] = {{500, 300, 300}, {300, 300, 300}, {200, 300, 200}};
    for (const auto &c : cases) {
        LoggerImage image = eventAtScan16();
        LiveBlock::Event event = LiveBlock::event(image.header);
        event.scans = c.eventScans;
        LiveBlock::setEvent(image.header, event);
        LiveBlock::Setup active = LiveBlock::setup(image.header, LiveBlock::ActiveLine);
        active.scans = c.activeScans;
        LiveBlock::setSetup(image.header, LiveBlock::ActiveLine, active);
        CaptureBench bench(image);

        bench.capture.subReadPic();

        EXPECT_EQ(bench.capture.values().eventScans.value, c.kept) << c.eventScans;
        EXPECT_EQ(bench.capture.values().active.scans.value, c.activeScans) << c.eventScans;
    }
}

// An active pointer equal to the event pointer means no scan was taken after the event. Bit 0x04
// then reads as a pause, where with 0x14 above it reads as the TimeBase text.
TEST(EventLines, StopBeforeAnyScanAfterTheEventIsAPauseNotATimeBaseFault)
{
    LoggerImage image = eventAtScan16();
    LiveBlock::Setup active = LiveBlock::setup(image.header, LiveBlock::ActiveLine);
    active.pointer = 96;
    LiveBlock::setSetup(image.header, LiveBlock::ActiveLine, active);
    CaptureBench bench(image);
    bench.statusInputs = {0x04, QStringLiteral("04")};

    bench.capture.subReadPic();

    EXPECT_TRUE(bench.capture.eventLines().endsWith(
        QStringLiteral("Status Flags set at Download:,04Test Stopped/Paused -- ,\r\n")));
}

struct NoteCase
{
    quint32 wait;
    const char *note;
};

class FirstScanNote : public testing::TestWithParam<NoteCase>
{
};

TEST_P(FirstScanNote, TellsAStartDelayTheFirmwareCannotCount)
{
    CaptureBench bench(withPresetWait(GetParam().wait));
    bench.capture.subReadPic();
    EXPECT_EQ(bench.capture.firstScanNote(), QString::fromLatin1(GetParam().note));
}

// The boundary between the normal note and the early-scan warning lies between a preset wait of
// 255 and one of 256.
INSTANTIATE_TEST_SUITE_P(Waits, FirstScanNote,
                         testing::Values(NoteCase{255, "NOTE: Normal First Scan, On Time!"},
                                         NoteCase{256, "NOTE: possible False First Scan, 4:15 early!"}),
                         [](const testing::TestParamInfo<NoteCase> &info) {
                             return "Wait" + std::to_string(info.param.wait);
                         });

TEST(LiveBlockValues, AreKeptAsReadAndAsNumbers)
{
    CaptureBench bench(LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now()));

    bench.capture.subReadPic();

    EXPECT_EQ(bench.addressesRead(),
              QStringList({"0000", "0010", "0020", "0040", "0050"}));
    // Each value is kept both as the hex text read and as its number: "003C" is 60 and "0074" is
    // 116.
    const LiveBlockValues &v = bench.capture.values();
    EXPECT_EQ(v.eepromMarker.hex, QStringLiteral("A5"));
    EXPECT_EQ(v.preset.period.hex, QStringLiteral("003C"));
    EXPECT_EQ(v.preset.period.value, 60u);
    EXPECT_EQ(v.preset.scans.decimal(), QStringLiteral("3000"));
    EXPECT_EQ(v.preset.waits.value, 120u);
    EXPECT_EQ(v.preset.channels.value, 4u);
    EXPECT_EQ(v.active.scans.value, 0u);
    EXPECT_EQ(v.referenceLowMilliVolts.hex, QStringLiteral("0074"));
    EXPECT_EQ(v.referenceLowMilliVolts.value, 116u);
    EXPECT_EQ(v.referenceHighMilliVolts.value, 3000u);
    EXPECT_EQ(v.channelConfig.size(), 32);
}

TEST(ChannelSelection, FollowsTheLoggersConfiguration)
{
    LoggerImage image = LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now());
    // Channels 1, 2, 5 active, monitor on channel 5.
    const quint8 config[8] = {0x40, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
    for (int channel = 0; channel < 8; ++channel)
        image.header[LiveBlock::ChannelLine + channel] = char(config[channel]);
    // Channel 1's byte is rewritten to also carry 0x80 and 5 in its low bits, which the capture
    // reads as monitor channel 5.
    image.header[LiveBlock::ChannelLine] = char(0x40 | 0x80 | 5);
    CaptureBench bench(image);
    bench.selection.active = {false, true, false, true, true};
    bench.selection.monitor = 0;

    // Starting from channels 1, 3 and 4, the capture toggles through the hooks until the selection
    // is 1, 2 and 5. It then selects monitor 5 and asks for exactly one recount.
    bench.capture.subReadPic();

    EXPECT_EQ(bench.selection.monitor, 5);
    EXPECT_EQ(bench.selection.active, (std::array<bool, 9>{false, true, true, false, false, true}));
    EXPECT_EQ(bench.selection.recomputed, 1);
}

TEST(ChannelSelection, IsLeftAloneOnceAfterTheSetupWasWritten)
{
    CaptureBench bench(LoggerPresets::build(LoggerPreset::Finished, VirtualEventLoop().now()));
    bench.selection.active = {false, true, true};

    // The logger's own line 0040 is still read: the scan numbers and the
    // download follow it, whatever the Setup tab shows.
    bench.capture.setSelectionJustWritten();
    // setSelectionJustWritten spares the selection for the next read only, while wordsPerScan
    // still comes from the logger.
    bench.capture.subReadPic();
    EXPECT_EQ(bench.addressesRead(), QStringList({"0000", "0010", "0020", "0040", "0050"}));
    EXPECT_EQ(bench.selection.active, (std::array<bool, 9>{false, true, true}));
    EXPECT_EQ(bench.capture.wordsPerScan(), 6) << "channels 1-4 and a monitor";

    // The second read applies the logger's configuration again: channels 1-4 with monitor 1.
    bench.capture.subReadPic();
    EXPECT_EQ(bench.addressesRead(), QStringList({"0000", "0010", "0020", "0040", "0050"}));
    EXPECT_EQ(bench.selection.active, (std::array<bool, 9>{false, true, true, true, true}));
    EXPECT_EQ(bench.selection.monitor, 1);
}

TEST(FailedRead, KeepsThePreviousValuesAndLeavesTheAbortFlag)
{
    CaptureBench bench(eventAtScan16());
    bench.capture.subReadPic();
    ASSERT_EQ(bench.capture.values().eventPointer.value, 96u);

    LoggerImage changed = withPresetWait(200);
    LiveBlock::setEvent(changed.header, LiveBlock::Event{.channels = 3, .pointer = 300});
    bench.logger.loadImage(changed);
    // Every try of a line fails, so the read aborts. The event pointer keeps 96 while the preset
    // wait already shows the new 200, so a failed read does not roll back every value.
    bench.logger.faults().wrongChecksums(LineReader::Tries);
    bench.capture.subReadPic();

    EXPECT_TRUE(bench.state.commAbort);
    EXPECT_EQ(bench.capture.values().eventPointer.value, 96u);
    EXPECT_EQ(bench.capture.values().preset.waits.value, 200u);
}

} // namespace
