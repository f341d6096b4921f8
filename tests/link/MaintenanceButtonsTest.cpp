/*
 * Drives the maintenance buttons against a simulated logger that is logging, and checks the boxes
 * they show, the bytes they write and the state they leave behind. ButtonBench builds on
 * StatusByteBench and adds a scripted serial-number confirmation and a count of reading refreshes.
 * Each test scripts the boxes it expects, presses one button, then inspects the wire, the dialog
 * record and the simulated logger. The three ways of stopping (forced stop, low-power stop and
 * reset) are each checked against the logger's identity and the operator's answer.
 */
#include "sim/LoggerPresets.h"
#include "tests/link/StatusByteBench.h"

#include <gtest/gtest.h>

namespace {

// The live block read again after a stop, as the event capture reads it.
#define StopCapture "a0000|a0010|a0020|a0040|a0050|"

const QString StopTitle = QStringLiteral("Stop Logging message");
const QString WriteErrorTitle = QStringLiteral("subDisableLogging, /m/ write error");

// Starts from the Logging preset, stamped with a fresh virtual loop's time, and replaces only the
// status byte, so one value picks a logging or a stopped logger.
LoggerImage presetTest(quint8 statusByte)
{
    LoggerImage image = LoggerPresets::build(LoggerPreset::Logging, VirtualEventLoop().now());
    image.statusByte = statusByte;
    return image;
}

// A bench whose serial-number confirmation answers as the operator would:
// Abort leaves commAbort set, Ignore goes on.
struct ButtonBench : StatusByteBench
{
    // The default 0x90 is the byte the status read tests decode as logging and dump enabled;
    // LoPowerStop passes 0x04 for a logger that is not logging.
    explicit ButtonBench(bool sameLogger = true, quint8 status = 0x90)
        : StatusByteBench(presetTest(status))
    {
        buttons.setHooks({
            .confirmSN = [this, sameLogger] {
                ++confirmations;
                // A different logger answers like Abort: commAbort is set, and the low-power and
                // reset cases expect nothing on the wire after it.
                state.commAbort = !sameLogger;
            },
            .refreshCurrentReading = [this] { ++refreshes; },
            .clearBuffers = [this] { clearBuffers(); },
        });
        statusByte.subSBRead(); // the main window shows what the logger said at connection
        // Reading the wire empties its record, so the connection read above never shows in what a
        // test's own button sends.
        wire();
    }

    // Each LoPowerStop case expects exactly one confirmation, whatever the logger or the answer.
    int confirmations = 0;
    int refreshes = 0;
};

TEST(ForceStop, AsksThenSendsStopAndRereadsTheStatus)
{
    ButtonBench bench;
    bench.dialogs.expect(StopTitle, Dialogs::Ok);

    bench.buttons.cmdForceStop();

    ASSERT_EQ(bench.dialogs.shown().size(), 1u);
    const ScriptedDialogs::Box &box = bench.dialogs.shown()[0];
    EXPECT_EQ(box.text, QStringLiteral("LAST RESORT METHOD TO STOP LOGGING!\rALL DATA MAY BE LOST!\r\n"
                                       "Ok to stop logging. Cancel to continue."));
    EXPECT_EQ(box.buttons, Dialogs::OkCancel);
    EXPECT_EQ(box.icon, Dialogs::Information);
    // The buffers are cleared once, then the wire holds the m stop followed by a p status read,
    // and both the logger and the decoded byte show logging off.
    EXPECT_EQ(bench.bufferClears, 1);
    EXPECT_EQ(bench.wire(), QByteArray("m|p|"));
    EXPECT_FALSE(bench.logger.isLogging());
    EXPECT_FALSE(bench.statusByte.loggingActive());
}

TEST(ForceStop, CancelSendsNothing)
{
    ButtonBench bench;
    bench.dialogs.expect(StopTitle, Dialogs::Cancel);

    bench.buttons.cmdForceStop();

    EXPECT_TRUE(bench.wire().isEmpty());
    EXPECT_TRUE(bench.logger.isLogging());
}

TEST(ForceStop, UnansweredStopIsReportedAndTheStatusStillRead)
{
    ButtonBench bench;
    bench.dialogs.expect(StopTitle, Dialogs::Ok);
    bench.dialogs.expect(WriteErrorTitle);
    // Every attempt's echo is dropped, so m is repeated with no separator between tries, as mmm on
    // the wire, and the p status read still follows.
    bench.logger.faults().dropEchoes(CommandTransport::Attempts);

    bench.buttons.cmdForceStop();

    ASSERT_EQ(bench.dialogs.shown().size(), 2u);
    EXPECT_EQ(bench.dialogs.shown()[1].text,
              QStringLiteral("subDisableLogging /m/ command write error stop logging--error status "
                             "may be lost!"));
    EXPECT_EQ(bench.dialogs.shown()[1].icon, Dialogs::Critical);
    EXPECT_EQ(bench.wire(), QByteArray("mmmp|"));
    // The stop never took, so the logger and the decoded status both still show logging.
    EXPECT_TRUE(bench.logger.isLogging());
    EXPECT_TRUE(bench.statusByte.loggingActive());
}

struct LoPowerCase
{
    bool sameLogger;
    bool logging;
    std::optional<int> answer; // the confirmation box, when it comes
    // Everything the button should send; empty means no stop was made, which the test uses to
    // decide whether a refresh is expected.
    QByteArray wire;
};

class LoPowerStop : public testing::TestWithParam<LoPowerCase>
{
};

TEST_P(LoPowerStop, ConfirmsTheLoggerAndTheOperatorFirst)
{
    const LoPowerCase &c = GetParam();
    ButtonBench bench(c.sameLogger, c.logging ? 0x90 : 0x04);
    // No box is scripted for another logger or for a stopped one, and the expected wire is empty
    // for both.
    if (c.answer)
        bench.dialogs.expect(StopTitle, *c.answer);

    bench.buttons.cmdLoPower();

    EXPECT_EQ(bench.confirmations, 1);
    // Every scripted box must have been used, so a case that expects a box fails if the button
    // skips it.
    EXPECT_EQ(bench.dialogs.pendingExpectations(), 0);
    if (c.answer) {
        EXPECT_EQ(bench.dialogs.shown().back().text,
                  QStringLiteral("Please confirm that you want to stop the logger.\r"
                                 "Ok to stop logging. Cancel to continue."));
        EXPECT_EQ(bench.dialogs.shown().back().icon, Dialogs::Information);
    }
    EXPECT_EQ(bench.wire(), c.wire);
    const bool stopped = !c.wire.isEmpty();
    // Only a stop that reached the wire refreshes the current reading, exactly once.
    EXPECT_EQ(bench.refreshes, stopped ? 1 : 0);
    EXPECT_EQ(bench.logger.isLogging(), c.logging && !stopped);
}

// The Ok case sends s, two p reads, the m stop, a status byte write and the live block capture;
// every other case sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoPowerStop,
    testing::Values(LoPowerCase{true, true, Dialogs::Ok, "s|p|p|m|q#0487|" StopCapture},
                    LoPowerCase{true, true, Dialogs::Cancel, ""},
                    LoPowerCase{false, true, std::nullopt, ""},
                    LoPowerCase{true, false, std::nullopt, ""}),
    [](const testing::TestParamInfo<LoPowerCase> &info) {
        const LoPowerCase &c = info.param;
        // Names read like SameLoggerLoggingOk; the answer is appended only when a box is expected.
        std::string name = c.sameLogger ? "SameLogger" : "OtherLogger";
        name += c.logging ? "Logging" : "Stopped";
        if (c.answer)
            name += *c.answer == Dialogs::Ok ? "Ok" : "Cancel";
        return name;
    });

struct ResetCase
{
    bool sameLogger;
    bool debugPrint;
    std::optional<int> answer;
    int beeps;
    QByteArray wire;
};

class ResetLogger : public testing::TestWithParam<ResetCase>
{
};

TEST_P(ResetLogger, StopsAndClearsTheStatusByteWhenTheOperatorSaysYes)
{
    const ResetCase &c = GetParam();
    ButtonBench bench(c.sameLogger);
    bench.switches.debugPrint = c.debugPrint;
    if (c.answer)
        bench.dialogs.expect(QStringLiteral("Stop for reset?"), *c.answer);
    // Only a Yes leads on to the second, informational box that tells the operator to reload.
    if (c.answer == Dialogs::Yes)
        bench.dialogs.expect(QStringLiteral("ResetLogger"));

    bench.buttons.cmdResetLogger();

    EXPECT_EQ(bench.dialogs.pendingExpectations(), 0);
    // The beep count depends on the case: one after Yes, two after No with debugPrint on, none
    // when the logger differs.
    EXPECT_EQ(bench.dialogs.beeps(), c.beeps);
    EXPECT_EQ(bench.wire(), c.wire);
    if (c.answer) {
        const ScriptedDialogs::Box &ask = bench.dialogs.shown()[0];
        EXPECT_EQ(ask.text, QStringLiteral("Do you really want to stop the logger to reset?"));
        EXPECT_EQ(ask.buttons, Dialogs::YesNo);
        EXPECT_EQ(ask.icon, Dialogs::Question);
        EXPECT_EQ(ask.defaultButton, Dialogs::DefaultButton2);
    }
    if (c.answer == Dialogs::Yes) {
        EXPECT_EQ(bench.dialogs.shown()[1].text,
                  QStringLiteral("Press reload logger button to update data and display."));
        EXPECT_EQ(bench.dialogs.shown()[1].icon, Dialogs::Information);
        // The q#0083 written last (the same write subSBClear sends in the status byte tests)
        // leaves the logger's byte at zero.
        EXPECT_EQ(bench.logger.statusByte(), 0x00);
        EXPECT_FALSE(bench.logger.isLogging());
    }
}

// The Yes case sends the same stop and capture as the low-power stop, then q#0083.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResetLogger,
    testing::Values(ResetCase{true, false, Dialogs::Yes, 1, "s|p|p|m|q#0487|" StopCapture "q#0083|"},
                    ResetCase{true, true, Dialogs::No, 2, ""},
                    ResetCase{false, false, std::nullopt, 0, ""}),
    [](const testing::TestParamInfo<ResetCase> &info) {
        const ResetCase &c = info.param;
        std::string name = c.sameLogger ? "SameLogger" : "OtherLogger";
        if (c.debugPrint)
            name += "DebugPrint";
        if (c.answer)
            name += *c.answer == Dialogs::Yes ? "Yes" : "No";
        return name;
    });

TEST(BootloaderRestart, WritesARawGThatRestartsTheFirmware)
{
    ButtonBench bench;
    // LED 2 is lit first and its command drained from the wire, so the test can see that the
    // restart alone puts it out.
    bench.statusByte.subLed2On();
    bench.wire();

    bench.buttons.cmdBootloadReStart();

    // A single G with no separator; the logger is still logging afterwards.
    EXPECT_EQ(bench.wire(), QByteArray("G"));
    EXPECT_FALSE(bench.logger.ledOn(2));
    EXPECT_TRUE(bench.logger.isLogging());
}

TEST(Reload, ForgetsTheLoggerAndReopensThePort)
{
    ButtonBench bench;
    QStringList steps;
    bench.buttons.setHooks({
        .clearFactoryDisplay = [&] { steps << "clear factory page"; },
        .initialValues = [&] { steps << "initial values"; },
        .checkCommPort = [&] {
            // By the time the port is checked, the logger must already be marked disconnected.
            EXPECT_FALSE(bench.state.loggerConnected);
            steps << "check port";
        },
    });
    QObject::connect(&bench.buttons, &MaintenanceButtons::bootloadRestartAvailable,
                     [&] { steps << "reset firmware available"; });
    QObject::connect(&bench.buttons, &MaintenanceButtons::mainTabSelected,
                     [&](int tab) { steps << QStringLiteral("tab %1").arg(tab); });

    bench.buttons.cmdLgrStatus();

    // Order matters: the restart-available signal comes first, and the switch to main tab 2 comes
    // last, after the port check.
    EXPECT_EQ(steps, (QStringList{"reset firmware available", "clear factory page",
                                  "initial values", "check port", "tab 2"}));
}

} // namespace
