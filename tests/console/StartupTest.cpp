/*
 * Drives the main window's startup: each test seeds stored settings and the data folder, calls
 * load(), then checks the boxes raised, the enabled tabs, the field values and the fake serial
 * port. The dialogs helper is told in advance which titled boxes to expect. Every box shown is
 * recorded with its text, buttons and icon, so tests can assert both count and order. Port
 * behaviour is read from the fake port's openCount, DTR/RTS lines and port name, and from what the
 * window writes back to the store. The parameterised UnavailablePort suite builds the window
 * itself, so each case can pass its own device in the window's options.
 */
#include "console/MainTab.h"
#include "tests/console/MainWindowFixture.h"

#include "console/StartupController.h"
#include "console/frmComm.h"
#include "ui_frmComm.h"

#include "platform/PortNames.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Tab indexes enabled before Log On: in the caption order checked below, index 0 is Log-On and
// index 5 is Defaults.
const std::vector<int> StartPage{0, 5};
// Tab indexes enabled after Log On: all ten except index 7, which in the caption order below is
// Passwords.
const std::vector<int> LoggedOn{0, 1, 2, 3, 4, 5, 6, 8, 9};
} // namespace

using Startup = MainWindowFixture;

TEST_F(Startup, FirstRunCreatesTheDataFolderAndSendsTheOperatorToDefaults)
{
    // Neither DefaultPath nor CommPortNum is stored, so load() is expected to raise two boxes: one
    // about the data folder and one with the startup instructions.
    dialogs.expect("Default Data Folder");
    dialogs.expect("Startup");
    load();

    // The folder notice comes first and the port instructions second, so both the count and the
    // indexes below matter.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    // The path is shown with native separators, so on Windows the slashes in dataFolder appear as
    // backslashes.
    EXPECT_EQ(dialogs.shown()[0].text,
              "The default data file path is invalid.\r\n"
              "A data file folder has been created as '"
                  + QDir::toNativeSeparators(dataFolder)
                  + "'.\r\nSee the manual for more information.");
    EXPECT_EQ(dialogs.shown()[0].buttons, Dialogs::OkOnly);
    EXPECT_EQ(dialogs.shown()[1].text,
              "The correct working Comm Port MUST be selected in the DEFAULTS tab before proceeding!\r\n"
              "Also, Be sure to set the correct path to the data file storage folder, or errors will "
              "occur during downloads.\r\n"
              "\r\n"
              "After setting all of the defaults, then select the LOG-ON tab and\r\n"
              "exit the program to complete the installation with the correct Registry settings.\r\n"
              "\r\n"
              "Read the README.TXT file for more details.");
    EXPECT_EQ(dialogs.shown()[1].buttons, Dialogs::OkOnly);
    EXPECT_EQ(dialogs.shown()[1].icon, Dialogs::Exclamation);

    // The folder is made on disk and adopted in memory, while the stored key is left as it was.
    EXPECT_TRUE(QDir(dataFolder).exists());
    EXPECT_EQ(window->state().defaultPath, dataFolder);
    EXPECT_EQ(stored("DefaultPath"), "<none>") << "the stored key is not rewritten";
    EXPECT_EQ(window->windowTitle(), "KORVAN Data Logger Software - Z8-v7.7.0");
    // With no port chosen the operator is put on Defaults, only Log-On and Defaults are enabled,
    // and no port has been opened.
    EXPECT_EQ(enabledTabs(), StartPage);
    EXPECT_EQ(window->ui().SSTab1->currentIndex(), int(MainTab::Defaults));
    EXPECT_EQ(port.openCount, 0);
}

TEST_F(Startup, TabCaptionsAreTheTenOfTheMainWindow)
{
    // The folder exists and a port is stored before load(), so no box is expected.
    QDir().mkpath(dataFolder);
    store("CommPortNum", "1");
    load();
    QStringList captions;
    for (int i = 0; i < window->ui().SSTab1->count(); ++i)
        captions << window->ui().SSTab1->tabText(i);
    EXPECT_EQ(captions, QStringList({"Log-On", "Waiting", "Data Logger", "Setup", "Cal Data",
                                     "Defaults", "Real Time", "Passwords", "About", "Help"}));
}

TEST_F(Startup, DefaultsFillTheFieldsAndCsvIsAlwaysOn)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "1");
    // Stored as off on purpose: the check at the first assertion shows the CSV option is on
    // regardless of this key.
    store("chkCSV", "0");
    load();
    const Ui::FrmStartup &ui = window->ui();
    EXPECT_TRUE(window->comm().csvOption());
    EXPECT_FALSE(ui.chkRAW->isChecked());
    EXPECT_TRUE(ui.chkTidy->isChecked()) << "the tidy export is on by default";
    EXPECT_EQ(ui.chkTidy->text(), "Tidy CSV + metadata");
    EXPECT_EQ(ui.chkTidy->accessibleName(), ui.chkTidy->text());
    EXPECT_TRUE(ui.ChkAutoBaud->isChecked());
    // Fields with no stored value show their defaults: location A, channel positions numbered in
    // order, and a 15-second wait that the state holds as well as the text box.
    EXPECT_EQ(ui.MebLocCode->text(), "A");
    EXPECT_EQ(ui.txtRegChanPosition1->text(), "1");
    EXPECT_EQ(ui.txtRegChanPosition4->text(), "4");
    EXPECT_EQ(ui.txtWaits->text(), "15");
    EXPECT_EQ(window->state().waitSeconds, 15);
    EXPECT_EQ(window->state().passwordAdmin, "Overseerentry");
    EXPECT_EQ(window->comm().ui().lblStopbit2actual->text(), "500");
    EXPECT_EQ(ui.TxtDir->text(), QDir::toNativeSeparators(dataFolder));
    // Use Last and Set Dates stay disabled from the start.
    EXPECT_FALSE(ui.OptUseLast->isEnabled());
    EXPECT_FALSE(ui.cmdSetDates->isEnabled());
    // Channel 1 is the only one selected at start, so the highest channel is 1.
    EXPECT_EQ(window->setup().channelSelect[1], 64.0f) << "channel 1 starts selected";
    EXPECT_EQ(window->setup().highestChannel, 1);
    // Folder and port are both valid, so load() raises no box at all.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Startup, JunkInTheStoreFallsBackToDefaults)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "abc");
    store("WaitPeriod", "-5");
    store("GMTDelta", "x");
    store("Logger_Baud", "4800,N,8,1");
    store("chkRAW", "maybe");
    store("TidyExport", "perhaps");
    // An unparsable port number leaves no port chosen, so the Startup instructions box still
    // appears.
    dialogs.expect("Startup");
    load();
    // Each bad value falls back on its own: the port to 0, the negative wait to 15, the baud
    // string to 9600,N,8,1, and both unreadable check boxes to their defaults.
    EXPECT_EQ(window->state().commPortNum, 0);
    EXPECT_EQ(window->state().waitSeconds, 15);
    EXPECT_EQ(window->ui().txtWaits->text(), "15");
    // No usable GMT Delta: the PC's own zone (UTC here).
    EXPECT_EQ(window->state().gmtDelta, -QDateTime::currentDateTime().offsetFromUtc() / 3600);
    EXPECT_EQ(window->state().loggerBaud, "9600,N,8,1");
    EXPECT_FALSE(window->ui().chkRAW->isChecked());
    EXPECT_TRUE(window->ui().chkTidy->isChecked());
}

// A PC in Berlin whose operator never set GMT Delta: the field and the GMT
// clock follow the PC's zone, not GMT.
TEST_F(Startup, NeverSetGmtDeltaIsThePcsZone)
{
    // Berlin is at UTC+1 or UTC+2, so the expected delta is -1 or -2; the EXPECT_NE proves the
    // test is not run at UTC, where the zone and GMT would agree.
    const ScopedTimeZone berlin("Europe/Berlin");
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    // No port is stored, so the Startup instructions box is expected.
    dialogs.expect("Startup");
    load();
    // The delta counts hours from local time back to GMT: an offset of +3600 seconds gives 3600 /
    // 3600 = 1, negated to -1.
    const int expected = -QDateTime::currentDateTime().offsetFromUtc() / 3600;
    EXPECT_NE(expected, 0);
    EXPECT_EQ(window->state().gmtDelta, expected);
    EXPECT_EQ(window->ui().TxtGMTDelta->text(), QString::number(expected));
}

TEST_F(Startup, StoredPortIsSelectedButNotOpenedUntilLogOn)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "2");
    load();
    EXPECT_TRUE(window->ui().OptComm2->isChecked());
    // Loading only selects the radio button; the port is opened once, at Log On, and no port
    // selection is left in progress.
    EXPECT_EQ(port.openCount, 0);
    EXPECT_FALSE(window->state().portSelectInProgress);
    EXPECT_EQ(window->ui().SSTab1->currentIndex(), int(MainTab::LogOn));
    EXPECT_EQ(enabledTabs(), StartPage);

    // Log On opens the selected port, raises DTR and RTS, writes the port back to the store, turns
    // the first tab into Log-Off, hides the button and moves to the Data Logger tab.
    window->ui().CmdLogOn->click();

    EXPECT_TRUE(window->state().loggedOn);
    EXPECT_EQ(enabledTabs(), LoggedOn);
    EXPECT_EQ(port.openCount, 1);
    EXPECT_TRUE(port.dtr());
    EXPECT_TRUE(port.rts());
    EXPECT_EQ(stored("CommPortNum"), "2");
    EXPECT_EQ(window->ui().SSTab1->tabText(0), "&Log-Off");
    EXPECT_TRUE(window->ui().CmdLogOn->isHidden());
    EXPECT_EQ(window->ui().SSTab1->currentIndex(), int(MainTab::DataLogger));
    EXPECT_EQ(window->ui().LblMessage3->text(), "Waiting for Data Logger to be connected");
    // After Log On the Setup fields hold a 60-minute scan period with minutes selected.
    EXPECT_EQ(window->ui().TxtScanPeriod->text(), "60");
    EXPECT_TRUE(window->ui().OptMins->isChecked());
    EXPECT_EQ(window->setup().memorySize, 32534);
    EXPECT_EQ(window->ui().lblComStatus->text(), "Com 2-96");
}

TEST_F(Startup, PortOutsideOneToFourSelectsNoneAndBecomesOneAtLogOn)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    // 7 is outside 1 to 4, so none of the four options is checked; Log On then stores and opens
    // port 1.
    store("CommPortNum", "7");
    load();
    for (QRadioButton *option : {window->ui().OptComm1, window->ui().OptComm2,
                                 window->ui().OptComm3, window->ui().OptComm4})
        EXPECT_FALSE(option->isChecked());
    window->ui().CmdLogOn->click();
    EXPECT_EQ(stored("CommPortNum"), "1");
    EXPECT_EQ(port.openCount, 1);
    // Port 1's device name differs by platform, so any of the three names is accepted; the
    // streamed name shows which one was tried on failure.
    EXPECT_TRUE(port.portName().endsWith("ttyS0") || port.portName().endsWith("ttyUSB0")
                || port.portName() == "COM1")
        << port.portName().toStdString();
}

TEST_F(Startup, PortThatCannotBeOpenedSendsTheOperatorToDefaults)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "3");
    // Every open attempt on the fake port fails from here on.
    port.refuseOpen = true;
    load();
    // Choosing a port on Defaults opens it at once, so the refusal box appears on the click
    // itself, not during load().
    dialogs.expect("Set Default Comm Port");
    window->ui().SSTab1->setCurrentIndex(MainTab::Defaults);
    window->ui().OptComm4->click();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              "The Default Comm Port--Com 4 (" + PortNames::deviceForPort(4) + ") is not available.\r\n"
              "Please select a different Default Comm Port\r\n"
              "then exit the program and start it again.");
    // The chosen number is stored although the open failed, and the link's portUnavailable flag
    // stays clear.
    EXPECT_EQ(stored("CommPortNum"), "4") << "the chosen port stays stored";
    EXPECT_FALSE(link.state().portUnavailable);
    EXPECT_EQ(window->ui().SSTab1->currentIndex(), int(MainTab::Defaults));
    EXPECT_TRUE(window->ui().SSTab1->isTabEnabled(MainTab::Defaults));
}

// One refusal case: the device and the reason are handed to the link and the fake port, and the
// whole box text is compared.
struct PortRefusal
{
    // Label of the test instance, printed by PrintTo and used by the name generator.
    const char *name;
    const char *device; // given with --port; empty for the numbered port
    const char *reason; // what the system said
    // The full text the box must show, including the reason when one is given.
    QString expected;
};

// Googletest finds this by argument lookup to print a parameter; printing only the name keeps
// failure output readable instead of a dump of bytes.
void PrintTo(const PortRefusal &c, std::ostream *out)
{
    *out << c.name;
}

// Same fixture as Startup, parameterised by PortRefusal.
class UnavailablePort : public MainWindowFixture, public ::testing::WithParamInterface<PortRefusal>
{
};

TEST_P(UnavailablePort, TheBoxNamesTheDeviceTriedAndTheSystemsReason)
{
    const PortRefusal &c = GetParam();
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "2");
    port.refuseOpen = true;
    port.refuseReason = c.reason;
    // The link gets the case's device as an override, and the window is built with the same device
    // in its options before Form_Load runs.
    link.setDeviceOverride(c.device);
    window = std::make_unique<FrmStartup>(loop, dialogs, printer, settings, connection,
                                          FrmStartup::Options{dataFolder, false, c.device});
    window->Form_Load();
    dialogs.expect("Set Default Comm Port");
    window->ui().CmdLogOn->click();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, c.expected);
    // An empty device means the numbered port 2 was tried; otherwise the device given with --port.
    EXPECT_EQ(port.portName(), QString(c.device).isEmpty() ? PortNames::deviceForPort(2) : c.device);
    EXPECT_TRUE(window->ui().SSTab1->isTabEnabled(MainTab::Defaults));
}

// The middle of every refusal box; when the system gave a reason it follows after a blank line.
const QString PleaseSelect = "\r\nPlease select a different Default Comm Port\r\n"
                             "then exit the program and start it again.";

// The third case has an empty reason, so its expected text ends at PleaseSelect with no blank line
// appended.
INSTANTIATE_TEST_SUITE_P(
    Startup, UnavailablePort,
    ::testing::Values(
        PortRefusal{"NumberedPortMissing", "", "No such device: is the serial adapter plugged in?",
                    "The Default Comm Port--Com 2 (" + PortNames::deviceForPort(2) + ") is not available."
                        + PleaseSelect + "\r\n\r\nNo such device: is the serial adapter plugged in?"},
        PortRefusal{"PortGivenOnTheCommandLine", "/dev/ttyUSB7",
                    "Permission denied: join the 'dialout' group (sudo usermod -aG dialout $USER), "
                    "then log out and in again.",
                    "The Default Comm Port--/dev/ttyUSB7 (from --port) is not available." + PleaseSelect
                        + "\r\n\r\nPermission denied: join the 'dialout' group (sudo usermod -aG "
                          "dialout $USER), then log out and in again."},
        PortRefusal{"NoReasonGiven", "/dev/ttyACM0", "",
                    "The Default Comm Port--/dev/ttyACM0 (from --port) is not available." + PleaseSelect}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Startup, DataFolderThatCannotBeCreatedIsReportedNotClaimed)
{
    // A plain file named NotAFolder sits where the data folder's parent must be, so
    // NotAFolder/LoggerData cannot be created.
    QFile blocker(dir.filePath("NotAFolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dataFolder = dir.filePath("NotAFolder/LoggerData");
    // A port is stored, so only the folder box is expected.
    store("CommPortNum", "1");
    dialogs.expect("Default Data Folder");
    load();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const QString shown = QDir::toNativeSeparators(dataFolder);
    EXPECT_EQ(dialogs.shown()[0].text,
              "The default data file path is invalid.\r\n"
              "The data file folder '" + shown + "' could not be created.\r\n"
              "Choose a data folder on the DEFAULTS tab before downloading.");
    // The box must not claim the folder was created when it was not.
    EXPECT_FALSE(dialogs.shown()[0].text.contains("has been created"));
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Exclamation);
    EXPECT_FALSE(QFileInfo(dataFolder).isDir());
    // The field still shows the failed path, in native separators.
    EXPECT_EQ(window->ui().TxtDir->text(), shown) << "the operator sees which folder to replace";
}

TEST_F(Startup, ChoosingAPortOnDefaultsOpensItAtOnce)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "1");
    load();
    // Clicking a port option opens that port at once and stores it; the window stays on Log-On,
    // where a stored port put it at load.
    window->ui().OptComm3->click();
    EXPECT_EQ(port.openCount, 1);
    EXPECT_EQ(stored("CommPortNum"), "3");
    EXPECT_EQ(window->ui().SSTab1->currentIndex(), int(MainTab::LogOn));
}

TEST_F(Startup, DefaultsTabWithdrawsLogOnAndLogOnTabRestoresIt)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "1");
    load();
    // Going to Defaults disables the Log On button; returning to Log-On enables it again.
    window->ui().SSTab1->setCurrentIndex(MainTab::Defaults);
    EXPECT_FALSE(window->ui().CmdLogOn->isEnabled());
    window->ui().SSTab1->setCurrentIndex(MainTab::LogOn);
    EXPECT_TRUE(window->ui().CmdLogOn->isEnabled());
}

TEST_F(Startup, HelpSaysThereIsNoHelpFile)
{
    QDir().mkpath(dataFolder);
    store("DefaultPath", dataFolder);
    store("CommPortNum", "1");
    load();
    window->ui().CmdLogOn->click(); // the Help tab opens with Log On
    // Boxes titled with the application's name are admitted for the Help checks.
    dialogs.allow(QCoreApplication::applicationName());
    window->ui().cmdHelpContents->click();
    // The Help Contents button and the Help Search menu entry each raise the same information box,
    // so two are recorded.
    window->ui().mnuHelpSearch->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    for (const auto &box : dialogs.shown()) {
        EXPECT_EQ(box.text, "Unable to display Help Contents. There is no Help associated with this project.");
        EXPECT_EQ(box.icon, Dialogs::Information);
    }
    QString aboutWindow;
    // The hook records the object name of the modal window that About opens.
    dialogs.onModal([&](QObject *w) {
        aboutWindow = w->objectName();
        return 1;
    });
    window->ui().mnuHelpAbout->trigger();
    EXPECT_EQ(aboutWindow, "frmAbout");
}
