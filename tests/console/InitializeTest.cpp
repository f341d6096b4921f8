/*
 * Drives Initialize Logger and the nearby Setup and Cal Data commands on a shown main window
 * against a simulated logger, and checks the boxes shown, the text sent down the port and the
 * header bytes the logger ends up holding. Each test builds a fresh logger image from a preset and
 * opens on the Setup tab. Most tests then set a period with choosePeriod, script the answers to
 * the expected boxes, clear the port record with forget, click a command, and inspect the result
 * through box() and the written text. Some unplug and replug the logger and let the loop settle,
 * so that the header is read again at reconnection. One plain test covers the 32-digit saved
 * channel list.
 */
#include "tests/console/LoggerWindowFixture.h"

#include "console/LoggerStatusView.h"
#include "console/MainTab.h"
#include "console/SavedSetup.h"
#include "console/SetupState.h"
#include "wire/WireFormats.h"
#include "sim/LoggerPresets.h"
#include "ui_FrmStartup.h"
#include "ui_LoggerStatusView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

// Initialize Logger on the Setup tab of a shown window, with the simulated
// logger read at Log On, driven as an operator drives it.
class Initialize : public LoggerWindowFixture
{
protected:
    // The preset decides whether the logger's last test counts as downloaded;
    // InitializeNeverDownloaded passes Finished to reach the never-downloaded warning. The image
    // is built at the virtual loop's current time.
    explicit Initialize(LoggerPreset preset = LoggerPreset::Downloaded)
        : LoggerWindowFixture(LoggerPresets::build(preset, VirtualEventLoop().now()))
    {
    }

    void SetUp() override
    {
        // A fatal failure in openOnSetupTab only returns from that helper, so SetUp checks for it
        // and stops there. gtest then skips the test body.
        openOnSetupTab();
        if (HasFatalFailure())
            return;
    }

    // Types the period into its field and clicks the unit's circle.
    void choosePeriod(const QString &period, QRadioButton *unit)
    {
        QLineEdit *field = ui().TxtScanPeriod;
        // Selecting all and deleting clears any earlier period, so the typed digits are not
        // appended to old ones; keyClicks sends real key events, so the field's edit handling
        // runs.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, period);
        // The click lands 6 px in from the left edge at half height, on the radio's indicator
        // rather than the widget's centre.
        QTest::mouseClick(unit, Qt::LeftButton, {}, QPoint(6, unit->height() / 2));
    }
    // Returns the first box shown with that title, or nullptr if none was shown.
    const ScriptedDialogs::Box *box(const QString &title) const
    {
        for (const ScriptedDialogs::Box &b : dialogs.shown())
            if (b.title == title)
                return &b;
        return nullptr;
    }
};

TEST_F(Initialize, ComposedSetupIsUploadedAndTheReconnectedLoggerShowsIt)
{
    choosePeriod("2", ui().OptMins);
    // The warning and the confirmation are answered by the script, so the click runs through to
    // the upload.
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Up-load message");
    port.forget();
    ui().CmdInitialize->click();

    const ScriptedDialogs::Box *confirmation = box("Up-load message");
    ASSERT_NE(confirmation, nullptr);
    // The confirmation separates its lines with \r and shows the period as hh:mm:ss, so 2 minutes
    // reads 00:02:00.
    EXPECT_TRUE(confirmation->text.startsWith("Scan period: 00:02:00\rNumber of channels: "))
        << confirmation->text.toStdString();
    EXPECT_EQ(confirmation->buttons, int(Dialogs::OkCancel));
    const QString wire = port.writtenText();
    EXPECT_TRUE(wire.contains("d0410#0078")) << "period 120 s, as a hex word: " << wire.toStdString();
    // The bare "l" message switches logging on once the header lines are written.
    EXPECT_TRUE(wire.contains("|l|")) << "logging switched on";
    EXPECT_TRUE(ui().SSTab1->isEnabled());
    // The closing instruction is where the operator looks.
    EXPECT_EQ(ui().SSTab1->currentIndex(), MainTab::Waiting);
    EXPECT_TRUE(ui().LblMessage3->text().startsWith("Please disconnect the logger,\r\ncheck for first blink"))
        << ui().LblMessage3->text().toStdString();

    // The unplug has to settle before the replug, so that the loss is handled and the next plug-in
    // is treated as a new connection that reads the header again.
    logger.unplug();
    settle();
    logger.plugIn();
    // While the header is read, the Data Logger tab shows how far it has got.
    LoggerStatusView &view = window->statusView();
    bool progressShown = false;
    // The flag ORs in each change, so it stays true once any value above zero coincided with the
    // Data Logger tab, READING HEADER, a percentage and the header caption. Passing window.get()
    // as the context ties the connection to the window's lifetime.
    QObject::connect(ui().ProgressBarData, &QProgressBar::valueChanged, window.get(), [&](int value) {
        progressShown = progressShown
            || (value > 0 && ui().SSTab1->currentIndex() == MainTab::DataLogger
                && view.ui().lblHeaderMessage1->text() == "READING HEADER"
                && view.ui().lblHeaderMessage3->text().endsWith("% read")
                && ui().lblProgressBarDataCaption->text() == "Header Progress");
    });
    // Runs the virtual loop long enough for the header read to complete.
    settle(40);
    EXPECT_TRUE(progressShown);
    ASSERT_TRUE(connection.header.headerValid);
    // After the read, the header message is cleared and the caption goes back to download. The
    // sample period read back from the logger, 00:02:00, shows that the uploaded period
    // round-tripped.
    EXPECT_EQ(view.ui().lblHeaderMessage1->text(), "");
    EXPECT_EQ(ui().lblProgressBarDataCaption->text(), "Download Progress");
    EXPECT_EQ(window->statusView().ui().LblRdSamplePeriod->text(), "00:02:00");
    EXPECT_TRUE(logger.isLogging());
}

// A unit chosen without a click (a screen reader's toggle) still gives the
// period shown; one out of its unit's range is refused before any write.
TEST_F(Initialize, ThePeriodIsWorkedOutFromWhatIsShown)
{
    QLineEdit *field = ui().TxtScanPeriod;
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "2");
    // The accessibility toggle checks Minutes without any mouse click, so the period has to come
    // from the radio's checked state and not from a click handler.
    QAccessibleInterface *minutes = QAccessible::queryAccessibleInterface(ui().OptMins);
    ASSERT_TRUE(minutes && minutes->actionInterface());
    minutes->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(ui().OptMins->isChecked());
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Up-load message");
    port.forget();
    ui().CmdInitialize->click();
    const ScriptedDialogs::Box *confirmation = box("Up-load message");
    ASSERT_NE(confirmation, nullptr) << dialogs.titles().join(", ").toStdString();
    EXPECT_TRUE(confirmation->text.startsWith("Scan period: 00:02:00\r")) << confirmation->text.toStdString();
    // 120 s is not below 10 s, so no scan-rate warning is raised.
    EXPECT_EQ(box("Monitor Channel Warning--Scan Rate"), nullptr);
    EXPECT_TRUE(port.writtenText().contains("d0410#0078")) << port.writtenText().toStdString();

    // 20 hours shown: beyond the longest period.
    ui().TxtScanPeriod->setText("20");
    QAccessibleInterface *hours = QAccessible::queryAccessibleInterface(ui().OptHrs);
    hours->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(ui().OptHrs->isChecked());
    dialogs.expect("Invalid time period");
    port.forget();
    ui().CmdInitialize->click();
    // Zero pending expectations means the expected "Invalid time period" box was actually shown.
    EXPECT_EQ(dialogs.pendingExpectations(), 0);
    EXPECT_FALSE(port.writtenText().contains("d04")) << port.writtenText().toStdString();
}

// The tab as it is entered: no scan period yet.
TEST_F(Initialize, WithoutAScanPeriodNothingIsWritten)
{
    ASSERT_TRUE(ui().TxtScanPeriod->text().isEmpty());
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Monitor Channel Warning--Scan Rate");
    dialogs.expect("Select scan period");
    port.forget();
    ui().CmdInitialize->click();
    ASSERT_NE(box("Select scan period"), nullptr);
    EXPECT_EQ(box("Select scan period")->text, "Please enter the scan period.");
    EXPECT_EQ(box("Select scan period")->icon, int(Dialogs::Critical));
    // Not a single 'd' in the sent text means that no header line write was started.
    EXPECT_EQ(port.writtenText().count('d'), 0) << port.writtenText().toStdString();
}

class InitializeNeverDownloaded : public Initialize
{
protected:
    // A Finished preset holds a completed test that was never downloaded.
    InitializeNeverDownloaded()
        : Initialize(LoggerPreset::Finished)
    {
    }
};

// A test that was never downloaded: Cancel, the default, keeps it in the logger.
TEST_F(InitializeNeverDownloaded, CancelKeepsTheOldTest)
{
    choosePeriod("2", ui().OptMins);
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Up-load message");
    dialogs.expect("Data Not Downloaded Warning", Dialogs::Cancel);
    port.forget();
    ui().CmdInitialize->click();
    const ScriptedDialogs::Box *warning = box("Data Not Downloaded Warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text, "DATA HAS NEVER BEEN DOWNLOADED!\r\n\r\n   CANCEL to allow download, or\r\n"
                             "     OK to initialize logger.\r\n");
    // The second button, Cancel, is the default, so pressing Enter at the warning keeps the old
    // test.
    EXPECT_EQ(warning->defaultButton, int(Dialogs::DefaultButton2));
    EXPECT_FALSE(port.writtenText().contains("d04")) << "no header line written";
}

// The saved setup list: two digits a channel, the monitor in channel 1's.
TEST(SavedSetupList, ChannelsAndMonitorAsThirtyTwoDigits)
{
    // Each channel takes two hex digits, with 40 for selected. A monitor puts C and its channel
    // number into channel 1's pair: monitor 2 gives C2. In the third case, channels 1 and 8 are
    // selected with monitor 8, which gives C8, then 40 in the eighth pair, then the sixteen spare
    // zero digits.
    const struct
    {
        std::array<bool, 8> channels;
        int monitor;
        const char *list;
    } cases[] = {
        {{true, true, true, true}, 0, "40404040000000000000000000000000"},
        {{true, true, true, true}, 2, "C2404040000000000000000000000000"},
        {{true, false, false, false, false, false, false, true}, 8, "C8000000000000400000000000000000"},
    };
    for (const auto &c : cases) {
        const SavedSetup::Selection selection{c.channels, c.monitor};
        EXPECT_EQ(SavedSetup::encode(selection), c.list);
        const SavedSetup::Selection back = SavedSetup::decode(c.list);
        EXPECT_EQ(back.channels, c.channels) << c.list;
        EXPECT_EQ(back.monitorChannel, c.monitor) << c.list;
    }
    // An unreadable list decodes to no channels selected.
    EXPECT_EQ(SavedSetup::decode("zz").channels, (std::array<bool, 8>{})) << "junk reads as nothing";
    // A hand-edited value: a sign or a blank is no digit (the number
    // conversion read "-1" as all bits set, a selected channel).
    for (const char *junk : {"-1404040", "+F404040", " F404040", "F 404040"}) {
        const SavedSetup::Selection s = SavedSetup::decode(QString::fromLatin1(junk));
        EXPECT_FALSE(s.channels[0]) << junk;
        EXPECT_EQ(s.monitorChannel, 0) << junk;
        EXPECT_TRUE(s.channels[1]) << junk;
    }
}

// Save Current, a changed setup, Load Saved: the saved one is back.
TEST_F(Initialize, SaveCurrentThenLoadSavedRestoresTheSetup)
{
    choosePeriod("30", ui().OptSecs);
    QTest::mouseClick(ui().TxtProjIdent, Qt::LeftButton);
    QTest::keyClicks(ui().TxtProjIdent, "Pump 7");
    // Records channel 3's state before saving, so the test holds whatever the configured setup
    // had.
    const bool channel3 = window->setup().channelSelect[3] == SetupState::Selected;
    dialogs.expect("Save Setup Check");
    ui().cmdSaveSetup->click();
    // Save Current stores the unit, the period and the 32-digit list in the startup settings under
    // these keys.
    EXPECT_EQ(startup.get("DefaultScanUnits", ""), "Sec");
    EXPECT_EQ(startup.get("DefaultScanPeriod", ""), "30");
    const QString saved = startup.get("DefaultScanlist", "");
    EXPECT_EQ(saved.size(), 32);

    choosePeriod("2", ui().OptMins);
    // Clicking the channel label toggles its selection, which changes the setup away from the
    // saved one before it is loaded back.
    QTest::mouseClick(ui().lblActCh3, Qt::LeftButton);
    ASSERT_NE(window->setup().channelSelect[3] == SetupState::Selected, channel3);
    ui().cmdLoadDefault->click();

    EXPECT_EQ(ui().TxtScanPeriod->text(), "30");
    EXPECT_TRUE(ui().OptSecs->isChecked());
    EXPECT_EQ(ui().TxtProjIdent->text(), "Pump 7");
    EXPECT_EQ(window->setup().channelSelect[3] == SetupState::Selected, channel3);
    // Decoding and re-encoding the stored list gives the same 32 digits.
    EXPECT_EQ(SavedSetup::encode(SavedSetup::decode(saved)), saved);
}

// With a monitor channel: the battery warning always, the scan-rate warning
// below 10 s; Cancel at either writes nothing.
TEST_F(Initialize, MonitorWarningsComeByThePeriodAndCancelStops)
{
    const struct
    {
        const char *period;
        // A pointer to member picks each case's radio button out of the live ui().
        QRadioButton *Ui::FrmStartup::*unit;
        QStringList cancelAt;
        QStringList expectedBoxes;
    } cases[] = {
        {"2", &Ui::FrmStartup::OptMins, {"Monitor Channel Warning--Battery Power"},
         {"Monitor Channel Warning--Battery Power"}},
        {"5", &Ui::FrmStartup::OptSecs, {"Monitor Channel Warning--Battery Power"},
         {"Short Duration", "Monitor Channel Warning--Battery Power"}},
        {"5", &Ui::FrmStartup::OptSecs, {"Monitor Channel Warning--Scan Rate"},
         {"Short Duration", "Monitor Channel Warning--Battery Power", "Monitor Channel Warning--Scan Rate"}},
    };
    for (const auto &c : cases) {
        // "Short Duration" is allowed and then stripped from both lists. Only the order of the
        // monitor warnings, and where Cancel stops them, is compared.
        dialogs.allow("Short Duration");
        // Clicking the indicator of monitor channel 3 makes sure each case runs with a monitor
        // set.
        QTest::mouseClick(ui().OptMonitorCh3, Qt::LeftButton, {}, QPoint(6, ui().OptMonitorCh3->height() / 2));
        ASSERT_EQ(window->setup().monitorChannel, 3);
        choosePeriod(c.period, ui().*c.unit);
        // Only the boxes shown after this index belong to the current case's click.
        const std::size_t before = dialogs.shown().size();
        for (const QString &title : c.expectedBoxes)
            if (title != "Short Duration")
                dialogs.expect(title, c.cancelAt.contains(title) ? Dialogs::Cancel : Dialogs::Ok);
        port.forget();
        ui().CmdInitialize->click();
        QStringList titles;
        for (std::size_t i = before; i < dialogs.shown().size(); ++i)
            titles << dialogs.shown()[i].title;
        titles.removeAll("Short Duration");
        QStringList expected = c.expectedBoxes;
        expected.removeAll("Short Duration");
        EXPECT_EQ(titles, expected) << c.period;
        EXPECT_EQ(port.writtenText().count('d'), 0) << c.period;
    }
    const ScriptedDialogs::Box *rate = box("Monitor Channel Warning--Scan Rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->text.startsWith("The MONITOR function is enabled.\r\n"
                                      "Monitor Mode does not operate reliably when Scan Interval is less than 10 seconds."));
}

// OK to the never-downloaded warning: the confirmation again, then the upload.
TEST_F(InitializeNeverDownloaded, OkInitializesAfterTheConfirmation)
{
    choosePeriod("2", ui().OptMins);
    dialogs.allow("Monitor Channel Warning--Battery Power");
    dialogs.allow("Up-load message");
    dialogs.expect("Data Not Downloaded Warning", Dialogs::Ok);
    port.forget();
    ui().CmdInitialize->click();
    int confirmations = 0;
    for (const ScriptedDialogs::Box &b : dialogs.shown())
        confirmations += b.title == "Up-load message" && b.text.startsWith("Scan period: ");
    // The OK answer to the warning brings up the confirmation a second time before anything is
    // written.
    EXPECT_EQ(confirmations, 2) << "asked before the warning and again after it";
    EXPECT_TRUE(port.writtenText().contains("d0410#0078")) << port.writtenText().toStdString();
    EXPECT_TRUE(ui().SSTab1->isEnabled());
    // After the upload, the download button is hidden and disabled.
    EXPECT_TRUE(ui().CmdDwnLoadData->isHidden()) << "the test is gone: nothing left to download";
    EXPECT_FALSE(ui().CmdDwnLoadData->isEnabled());
}

// The maintenance command: asked first, then sixteen lines for each of the
// eight channel pages.
TEST_F(Initialize, DefaultCalibrationIsWrittenOnlyWhenConfirmed)
{
    // No comes first and must write nothing; Yes comes second and must write every channel page.
    for (const int answer : {int(Dialogs::No), int(Dialogs::Yes)}) {
        dialogs.expect("Default Calibration", answer);
        port.forget();
        ui().cmdDefaultCal->click();
        int channelLines = 0;
        for (const QString &message : port.writtenText().split('|'))
            channelLines += message.startsWith("d0") && message.mid(1, 2) >= "06" && message.mid(1, 2) <= "0D";
        EXPECT_EQ(channelLines, answer == Dialogs::Yes ? 128 : 0);
    }
    // The second button, No, is the default.
    EXPECT_EQ(box("Default Calibration")->defaultButton, int(Dialogs::DefaultButton2));
}

// A new battery: its date into 0500 and the initializations since it reset,
// each line keeping the date serial first as the header read takes it.
TEST_F(Initialize, NewBatteryWritesItsDateAndResetsTheCount)
{
    ui().SSTab1->setCurrentIndex(MainTab::CalData);
    dialogs.allow("New battery reset", Dialogs::Cancel);
    port.forget();
    // Clicking the checkbox's indicator sets a new battery. Its writes are checked right after the
    // click.
    QTest::mouseClick(ui().ChkBattInst, Qt::LeftButton, {}, QPoint(6, ui().ChkBattInst->height() / 2));
    ASSERT_TRUE(ui().ChkBattInst->isChecked());

    // Compares only the first five characters of the date serial text for today at 0500.
    const QString today = fnDateToSerialText(loop.now()).left(5);
    const QByteArray battery = logger.image().header.mid(0x0500, 16);
    EXPECT_TRUE(battery.startsWith(today.toLatin1())) << battery.constData();
    EXPECT_TRUE(battery.endsWith("BmAH")) << battery.constData();
    const QByteArray init = logger.image().header.mid(0x0420, 16);
    EXPECT_EQ(init.left(12), fnDateToSerialText(connection.header.initDate).toLatin1());
    EXPECT_TRUE(init.endsWith("0000"));

    // The new battery date is read back through a fresh connection.
    logger.unplug();
    settle();
    logger.plugIn();
    settle(40);
    EXPECT_EQ(connection.header.batteryDate.date(), loop.now().date());
}
