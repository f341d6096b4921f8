/*
 * Checks the Stop Logging button on the Data Logger tab against the simulated logger, which starts
 * logging or finished depending on the preset. Each test logs on, requires a valid header, moves
 * to the Data Logger tab, scripts the answers to the confirmation boxes and then asks the logger
 * itself whether it still logs.
 */
#include "console/MainTab.h"
#include "sim/LoggerPresets.h"
#include "tests/console/LoggerWindowFixture.h"
#include "ui_FrmStartup.h"

// Stop Logging on the Data Logger tab, against the simulated logger: the
// oracle is whether the logger itself still logs.
namespace {

class StopLogging : public LoggerWindowFixture
{
protected:
    // Builds the simulated logger from a preset stamped with the virtual loop's current time;
    // without an argument the logger is logging.
    explicit StopLogging(LoggerPreset which = LoggerPreset::Logging)
        : LoggerWindowFixture(LoggerPresets::build(which, VirtualEventLoop().now()))
    {
    }

    void openOnDataLogger()
    {
        openWindow();
        logOn();
        // Stops the test when Log On read no valid header, since every check below needs a logger
        // that answered.
        ASSERT_TRUE(connection.header.headerValid);
        ui().SSTab1->setCurrentIndex(MainTab::DataLogger);
    }
};

class StopLoggingFinished : public StopLogging
{
protected:
    StopLoggingFinished() : StopLogging(LoggerPreset::Finished) {}
};

} // namespace

TEST_F(StopLogging, BothQuestionsAnsweredStopThenTheStatusFollows)
{
    openOnDataLogger();
    ASSERT_TRUE(logger.isLogging());
    const QString before = ui().LblRdMemStat->text();
    // Both confirmations must agree, Ok to the first and Yes to the second; the second box
    // defaults to its second button, and one beep sounds.
    dialogs.expect("Stop Logging?", Dialogs::Ok);
    dialogs.expect("Stop the Logger?", Dialogs::Yes);
    ui().CmdStopLogging->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, "Do you really want to stop the logger?");
    EXPECT_EQ(dialogs.shown()[1].defaultButton, Dialogs::DefaultButton2);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_FALSE(logger.isLogging());
    EXPECT_FALSE(connection.statusByte.loggingActive());
    // The status label must change after the stop.
    EXPECT_NE(ui().LblRdMemStat->text(), before) << "the Test Status shows the stopped test";
}

TEST_F(StopLogging, EitherRefusalLeavesTheTestRunning)
{
    openOnDataLogger();
    // Cancel on the first box ends it after one box; No on the second ends it after two, so three
    // boxes in all, and no 'q' is ever written to the port.
    dialogs.expect("Stop Logging?", Dialogs::Cancel);
    ui().CmdStopLogging->click();
    EXPECT_TRUE(logger.isLogging());
    dialogs.expect("Stop Logging?", Dialogs::Ok);
    dialogs.expect("Stop the Logger?", Dialogs::No);
    ui().CmdStopLogging->click();
    EXPECT_TRUE(logger.isLogging());
    EXPECT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(port.lettersWritten('q'), 0);
}

TEST_F(StopLoggingFinished, ALoggerNotLoggingIsSaidSo)
{
    openOnDataLogger();
    // A finished logger gets one notice titled Stop Logging instead of the two questions.
    dialogs.allow("Stop Logging");
    ui().CmdStopLogging->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Stop Logging");
    EXPECT_EQ(dialogs.shown()[0].text, "The logger is not logging.");
}
