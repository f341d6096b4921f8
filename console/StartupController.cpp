/*
 * Takes the main window from start-up to a connected logger. Form_Load reads the stored settings,
 * makes sure a data folder exists, and picks the first tab and the port option from what was
 * stored. Log On opens the working tabs, restores the scan period and tries the port. Each port
 * choice goes through OptComm_Click or OptCommNet_Click into CheckCommPort, which stores the port
 * number, saves the network address when that option is checked, and connects the link; a port
 * that cannot be opened is reported with its device and the system's reason. The shared
 * portSelectInProgress flag lets Form_Load check an option without CheckCommPort connecting and
 * without the stored network port being cleared.
 */
#include "console/StartupController.h"

#include "console/ClockDisplay.h"
#include "console/DefaultsTab.h"
#include "console/MainWindowState.h"
#include "console/SetupRules.h"
#include "console/MainTab.h"
#include "console/SetupState.h"
#include "console/frmComm.h"
#include "link/SerialLink.h"
#include "platform/Dialogs.h"
#include "platform/PortAddress.h"
#include "platform/PortNames.h"
#include "platform/GmtDelta.h"
#include "platform/StartupSettings.h"
#include "ui_FrmStartup.h"

#include <QDir>

namespace {

// Every message box text built here breaks its lines with carriage return plus line feed.
const QString CrLf = QStringLiteral("\r\n");

} // namespace

StartupController::StartupController(const Parts &parts)
    : m_p(parts)
{
    QRadioButton *options[] = {m_p.ui.OptComm1, m_p.ui.OptComm2, m_p.ui.OptComm3, m_p.ui.OptComm4};
    // Each numbered option passes its 1-based number to OptComm_Click. The index is captured by
    // value, so each lambda keeps its own number.
    for (int i = 0; i < 4; ++i)
        connect(options[i], &QRadioButton::clicked, this, [this, i] { OptComm_Click(i + 1); });
    connect(m_p.ui.OptCommNet, &QRadioButton::clicked, this, &StartupController::OptCommNet_Click);
    connect(m_p.ui.CmdLogOn, &QPushButton::clicked, this, &StartupController::CmdLogOn_Click);
}

// Form_Load shows this only when no network port and no serial port number are stored and demo
// mode is off.
QString StartupController::startupMessage()
{
    return QStringLiteral("The correct working Comm Port MUST be selected in the DEFAULTS tab before proceeding!")
        + CrLf
        + QStringLiteral("Also, Be sure to set the correct path to the data file storage folder, or errors will occur during downloads.")
        + CrLf + CrLf + QStringLiteral("After setting all of the defaults, then select the LOG-ON tab and")
        + CrLf
        + QStringLiteral("exit the program to complete the installation with the correct Registry settings.")
        + CrLf + CrLf + QStringLiteral("Read the README.TXT file for more details.");
}

// Only the listed tabs change; every other tab keeps its state.
void StartupController::enableTabs(std::initializer_list<int> tabs, bool enabled)
{
    for (int tab : tabs)
        m_p.ui.SSTab1->setTabEnabled(tab, enabled);
}

void StartupController::Form_Load()
{
    m_p.ui.centralwidget->window()->setWindowTitle(
        QStringLiteral("KORVAN Data Logger Software - Z8-v7.7.0"));
    m_p.comm.applyStopBit2Delay();
    // Settings come first because checkDataFolder tests the stored DefaultPath, and the tab and
    // port choices below use CommPortNum.
    GetRegistrySettings();
    checkDataFolder();
    {
        // Showing the folder is not the operator changing it: a stored folder
        // on a drive that is missing today stays stored.
        const QSignalBlocker quiet(m_p.ui.TxtDir);
        m_p.defaults.showDataFolder(m_p.state.defaultPath);
    }
    {
        // Signals are blocked so that putting the stored code into the field runs no handler
        // connected to it.
        const QSignalBlocker quiet(m_p.ui.MebLocCode);
        m_p.ui.MebLocCode->setText(m_p.state.locCode);
    }

    // Until Log On, only the Log On and Defaults tabs can be used.
    for (int tab = 0; tab < m_p.ui.SSTab1->count(); ++tab)
        m_p.ui.SSTab1->setTabEnabled(tab, tab == MainTab::LogOn || tab == MainTab::Defaults);

    // A stored network address wins unless demo mode is on. Demo mode takes the numbered-option
    // path even with port 0; there selectPortOption clears the flag and unchecks all four options.
    const QString networkPort = m_p.settings.get(QStringLiteral("NetworkPort"), QString());
    showNetworkPort(networkPort);
    if (!networkPort.isEmpty() && !m_p.demoMode) {
        m_p.ui.SSTab1->setCurrentIndex(MainTab::LogOn);
        // setChecked emits no clicked signal, so OptCommNet_Click does not run: nothing is saved
        // or connected here.
        m_p.ui.OptCommNet->setChecked(true);
    } else if (m_p.state.commPortNum != 0 || m_p.demoMode) {
        m_p.ui.SSTab1->setCurrentIndex(MainTab::LogOn);
        // Set before the option is chosen, so OptComm_Click keeps the stored network port and
        // CheckCommPort returns without connecting. CheckCommPort clears the flag again.
        m_p.state.portSelectInProgress = true;
        selectPortOption(m_p.state.commPortNum);
    } else {
        enableTabs({MainTab::Defaults}, true);
        m_p.ui.SSTab1->setCurrentIndex(MainTab::Defaults);
        m_p.dialogs.Message_Box(startupMessage(), int(Dialogs::OkOnly) | Dialogs::Exclamation,
                                QStringLiteral("Startup"));
    }

    m_p.clocks.start();
    m_p.ui.OptUseLast->setEnabled(false);
    m_p.ui.OptUseLast->setChecked(false);
    m_p.ui.cmdSetDates->setEnabled(false);

    // A stored 4800 baud setting is replaced in memory: "4800,N,8,1" becomes "9600,N,8,1", and the
    // 9600 option is shown without touching the line.
    if (m_p.state.loggerBaud.contains(QStringLiteral("4800"))) {
        m_p.state.loggerBaud = QStringLiteral("9600,N,8,1");
        m_p.comm.selectBaud9600Quietly();
    }
    m_p.defaults.loadWaitPeriod();
    m_p.setupRules.lblActChClick(1);
}

void StartupController::GetRegistrySettings()
{
    StartupSettings &s = m_p.settings;
    // Each check box is ticked only when its stored value reads back as 1.
    m_p.ui.chkRAW->setChecked(s.getInt(QStringLiteral("chkRAW"), 0, 0, 1) == 1);
    m_p.ui.chkTidy->setChecked(s.getInt(QStringLiteral("TidyExport"), 1, 0, 1) == 1);
    // The CSV file is always offered: a stored chkCSV is not consulted.
    m_p.comm.setCsvOption(true);
    m_p.ui.ChkAutoBaud->setChecked(s.getInt(QStringLiteral("chkAutoBaud"), 1, 0, 1) == 1);
    // The upper limit 32767 keeps the value within qint16, the type the port number is held in.
    m_p.state.commPortNum = qint16(s.getInt(QStringLiteral("CommPortNum"), 0, 0, 32767));
    m_p.state.loggerBaud = s.get(QStringLiteral("Logger_Baud"), QStringLiteral("9600,N,8,1"));
    m_p.state.defaultPath = s.get(QStringLiteral("DefaultPath"), m_p.defaultDataFolder);
    // Never set: the PC's own zone, so tests are not stamped as GMT by default.
    m_p.state.gmtDelta = qint16(GmtDelta::hours(s, QDateTime::currentDateTime()));
    m_p.state.locCode = s.get(QStringLiteral("LocCode"), QStringLiteral("A"));
    // Each position field falls back to its own number: RTposition1 to "1" through RTposition4 to
    // "4".
    QLineEdit *positions[] = {m_p.ui.txtRegChanPosition1, m_p.ui.txtRegChanPosition2,
                              m_p.ui.txtRegChanPosition3, m_p.ui.txtRegChanPosition4};
    for (int i = 0; i < 4; ++i) {
        positions[i]->setText(
            s.get(QStringLiteral("RTposition%1").arg(i + 1), QString::number(i + 1)));
    }
    m_p.state.passwordAdmin = s.get(QStringLiteral("PasswordAdmin"), QStringLiteral("Overseerentry"));
    // Keys numbered 1 to 4 fill slots 0 to 3; a key that is not stored gives an empty string.
    for (int i = 0; i < 4; ++i) {
        m_p.state.passwordOrgan[i] = s.get(QStringLiteral("PasswordOrgan%1").arg(i + 1), QString());
        m_p.state.passwordDepot[i] = s.get(QStringLiteral("PasswordDepot%1").arg(i + 1), QString());
    }
}

// A stored folder is kept only when it is non-empty and exists. Otherwise the fallback folder is
// created with any missing parents, and the operator is told whether that worked.
void StartupController::checkDataFolder()
{
    if (!m_p.state.defaultPath.isEmpty() && QDir(m_p.state.defaultPath).exists())
        return;
    const QString fallback = m_p.defaultDataFolder;
    const QString shown = QDir::toNativeSeparators(fallback);
    // DefaultPath takes the fallback even when creating it fails, so later code sees the folder
    // the message names.
    m_p.state.defaultPath = fallback;
    if (!QDir().mkpath(fallback)) {
        // Claiming a folder that is not there would only move the failure to
        // the first download.
        m_p.dialogs.Message_Box(
            QStringLiteral("The default data file path is invalid.") + CrLf
                + QStringLiteral("The data file folder '%1' could not be created.").arg(shown) + CrLf
                + QStringLiteral("Choose a data folder on the DEFAULTS tab before downloading."),
            int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Default Data Folder"));
        return;
    }
    m_p.dialogs.Message_Box(
        QStringLiteral("The default data file path is invalid.") + CrLf
            + QStringLiteral("A data file folder has been created as '%1'.").arg(shown)
            + CrLf + QStringLiteral("See the manual for more information."),
        Dialogs::OkOnly, QStringLiteral("Default Data Folder"));
}

// Ports 1 to 4 check their option and run OptComm_Click as a click would. Any other number
// unchecks all four options and runs no handler.
void StartupController::selectPortOption(int port)
{
    QRadioButton *options[] = {m_p.ui.OptComm1, m_p.ui.OptComm2, m_p.ui.OptComm3, m_p.ui.OptComm4};
    if (port < 1 || port > 4) {
        // No option runs its handler, so the next CheckCommPort must act for real.
        m_p.state.portSelectInProgress = false;
        for (QRadioButton *option : options) {
            // An auto-exclusive radio button cannot be unchecked while it is the checked one, so
            // exclusivity is switched off around setChecked(false).
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        }
        return;
    }
    options[port - 1]->setChecked(true);
    OptComm_Click(port);
}

// The chosen number becomes commPortNum. Outside a start-up selection, the stored network port is
// emptied, so the next Form_Load takes the serial path.
void StartupController::OptComm_Click(int port)
{
    m_p.state.commPortNum = qint16(port);
    // A serial port chosen: the network port is no longer used.
    if (!m_p.state.portSelectInProgress)
        m_p.settings.save(QStringLiteral("NetworkPort"), QString());
    CheckCommPort();
}

// The link is tried only when the fields name a valid address, which saveNetworkPort stores first.
void StartupController::OptCommNet_Click()
{
    if (saveNetworkPort())
        CheckCommPort();
}

// The fields show the stored address; a kind, host and port of their own
// until one is stored.
void StartupController::showNetworkPort(const QString &url)
{
    // An empty or unparsable stored address leaves the fields at their own values.
    const std::optional<PortAddress> address = PortAddress::parse(url, nullptr);
    if (!address)
        return;
    // Index 0 of the kind box means RFC 2217 and any other index means raw TCP; networkPortShown
    // reads the box the same way.
    m_p.ui.CboNetKind->setCurrentIndex(address->kind == PortAddress::Kind::Rfc2217 ? 0 : 1);
    m_p.ui.TxtNetHost->setText(address->host);
    m_p.ui.TxtNetPort->setValue(address->port);
}

QString StartupController::networkPortShown() const
{
    PortAddress address;
    address.kind = m_p.ui.CboNetKind->currentIndex() == 0 ? PortAddress::Kind::Rfc2217
                                                          : PortAddress::Kind::RawTcp;
    address.host = m_p.ui.TxtNetHost->text().trimmed();
    address.port = quint16(m_p.ui.TxtNetPort->value());
    return address.toString();
}

// What the fields show becomes the port used; false (and the reason told)
// when they name none.
bool StartupController::saveNetworkPort()
{
    QString error;
    const QString url = networkPortShown();
    // An empty host is refused before parsing, so the operator gets the host prompt rather than
    // the parser's text. Any other refusal shows the parser's error. Only an accepted address
    // overwrites NetworkPort.
    if (m_p.ui.TxtNetHost->text().trimmed().isEmpty() || !PortAddress::parse(url, &error)) {
        m_p.dialogs.Message_Box(m_p.ui.TxtNetHost->text().trimmed().isEmpty()
                                    ? QStringLiteral("Enter the device server's host name or address.")
                                    : error,
                                int(Dialogs::OkOnly) | Dialogs::Exclamation,
                                QStringLiteral("Set Network Port"));
        return false;
    }
    m_p.settings.save(QStringLiteral("NetworkPort"), url);
    return true;
}

void StartupController::CmdLogOn_Click()
{
    m_p.state.loggedOn = true;
    // After Log On the working tabs, About and Help are open, and Passwords is closed.
    enableTabs({MainTab::LogOn, MainTab::Waiting, MainTab::DataLogger, MainTab::Setup, MainTab::CalData, MainTab::Defaults, MainTab::RealTime},
               true);
    enableTabs({MainTab::Passwords}, false);
    enableTabs({MainTab::About, MainTab::Help}, true);
    m_p.ui.SSTab1->setCurrentIndex(MainTab::Waiting);
    // The Setup values are restored before the link is tried.
    SubInitial_values();
    m_p.ui.CmdLogOn->hide();
    // The Log On tab becomes Log-Off; the ampersand marks its keyboard accelerator.
    m_p.ui.SSTab1->setTabText(MainTab::LogOn, QStringLiteral("&Log-Off"));
    // The connection attempt may switch to the Log On or Defaults tab; the Data Logger tab is then
    // made current.
    CheckCommPort();
    m_p.ui.SSTab1->setCurrentIndex(MainTab::DataLogger);
    m_p.ui.LblTimeMess->hide();
    m_p.ui.LblMessage->hide();
    m_p.ui.cmdLgrStatus->setEnabled(true);
}

void StartupController::SubInitial_values()
{
    m_p.setup.memorySize = 32534;
    m_p.setup.bytesPerReading = 2;
    restoreScanPeriod();
    m_p.ui.TxtProjIdent->setText(m_p.setup.projectIdent);
    // The message follows the link state at the moment of Log On.
    m_p.ui.LblMessage3->setText(m_p.link.state().loggerConnected
                                    ? QStringLiteral("Please wait, downloading header information")
                                    : QStringLiteral("Waiting for Data Logger to be connected"));
}

void StartupController::restoreScanPeriod()
{
    const QString period = m_p.settings.get(QStringLiteral("ScanPeriod"), QStringLiteral("60"));
    m_p.ui.TxtScanPeriod->setText(period);
    double value = 0;
    // A missing ScanPeriod gives "60". Text that is not a number is still shown, but its value
    // becomes 0: "abc" is shown with value 0, and "60" gives 60.
    m_p.setup.scanPeriodValue = StartupSettings::parseNumber(period, &value) ? value : 0;
    const QString unit = m_p.settings.get(QStringLiteral("ScanPeriodUnit"), QStringLiteral("Min"));
    // Any unit text other than Hrs or Sec, including none, selects minutes.
    QRadioButton *option = unit == QStringLiteral("Hrs")   ? m_p.ui.OptHrs
                           : unit == QStringLiteral("Sec") ? m_p.ui.OptSecs
                                                           : m_p.ui.OptMins;
    option->setChecked(true);
    // setChecked alone emits no clicked signal. click() runs the unit's clicked handler, and the
    // option stays checked because clicking an auto-exclusive radio button does not uncheck it.
    option->click();
}

void StartupController::CheckCommPort()
{
    // The first call after a start-up selection only clears the flag and returns without
    // connecting.
    if (m_p.state.portSelectInProgress) {
        m_p.state.portSelectInProgress = false;
        return;
    }
    // A number outside 1 to 4 becomes 1, and that is the number stored: 0 is stored as 1.
    if (m_p.state.commPortNum < 1 || m_p.state.commPortNum > 4)
        m_p.state.commPortNum = 1;
    m_p.settings.save(QStringLiteral("CommPortNum"), QString::number(m_p.state.commPortNum));
    // The network fields as they are now, when the network port is chosen.
    if (m_p.ui.OptCommNet->isChecked() && m_p.portDevice.isEmpty() && !m_p.demoMode && !saveNetworkPort())
        return;
    m_p.link.subCommConnect();
    // A port that opened sends the operator to the Log On tab.
    if (!m_p.link.state().portUnavailable) {
        m_p.ui.SSTab1->setCurrentIndex(MainTab::LogOn);
        return;
    }
    reportPortUnavailable();
    // The flag is reset after the report, so the next attempt starts clear.
    m_p.link.state().portUnavailable = false;
    enableTabs({MainTab::Defaults}, true);
    m_p.ui.SSTab1->setCurrentIndex(MainTab::Defaults);
}

// Order of precedence: a command-line device, then a stored network address, then the numbered
// port with its platform device name.
QString StartupController::triedDevice() const
{
    if (!m_p.portDevice.isEmpty())
        return QStringLiteral("%1 (from --port)").arg(m_p.portDevice);
    const QString networkPort = m_p.settings.get(QStringLiteral("NetworkPort"), QString());
    if (!networkPort.isEmpty())
        return networkPort;
    const int port = m_p.state.commPortNum;
    const QString device = PortNames::deviceForPort(port);
    const QString com = QStringLiteral("Com %1").arg(port);
    // On Windows the device is the port's own name; no need to say it twice.
    if (QString(device).remove(u' ').compare(QString(com).remove(u' '), Qt::CaseInsensitive) == 0)
        return com;
    return QStringLiteral("%1 (%2)").arg(com, device);
}

void StartupController::reportPortUnavailable()
{
    // The device and the system's reason are what a technician needs to put
    // it right: another adapter, a group membership, a program to close.
    const QString reason = m_p.link.port().openErrorText();
    // The system's reason is added after a blank line, and only when the port reports one.
    m_p.dialogs.Message_Box(QStringLiteral("The Default Comm Port--%1 is not available.").arg(triedDevice())
                                + CrLf + QStringLiteral("Please select a different Default Comm Port")
                                + CrLf + QStringLiteral("then exit the program and start it again.")
                                + (reason.isEmpty() ? QString() : CrLf + CrLf + reason),
                            Dialogs::OkOnly, QStringLiteral("Set Default Comm Port"));
}
