/*
 * Ties one LoggerConnection to the startup window, the comm window, the status view and the
 * debug-print window, in eight steps run by the constructor. Signals of the link, transport,
 * status byte, header reader and maintenance buttons update labels and indicators, and the
 * windows' boxes and buttons call back into the connection. The header reader, event capture and
 * maintenance buttons start from the connection's own hooks, and only the entries that need the
 * windows are replaced. The status view gets a fresh set of hooks. Traffic text is held in m_txd
 * and m_rxd and painted through a PaintThrottle. m_headerReading is shared by the header-reading
 * and progress handlers.
 */
#include "console/ConnectionWiring.h"

#include "console/PaintThrottle.h"

#include "console/IndicatorPainter.h"
#include "logger/LoggerConnection.h"
#include "console/LoggerStatusView.h"
#include "console/MainTab.h"
#include "console/ScanPeriodRules.h"
#include "console/SetupRules.h"
#include "console/SetupState.h"
#include "console/StartupController.h"
#include "console/FactoryPage.h"
#include "console/frmComm.h"
#include "console/frmDebugPrint.h"
#include "link/LineReader.h"
#include "ui_FrmStartup.h"
#include "ui_LoggerStatusView.h"
#include "ui_frmComm.h"

#include <QCoreApplication>

namespace {

// "Rxd:" grows with each character; keep the label to a screenful.
constexpr int RxdKeep = 400;

} // namespace

ConnectionWiring::ConnectionWiring(LoggerConnection &connection, const Windows &windows)
    : QObject(&windows.comm)
    , m_c(connection)
    , m_w(windows)
{
    wireIndicators();
    // This step makes m_traffic, which onLoggerLost, connected in the next step, uses.
    wireTraffic();
    wireConnectionEvents();
    wireDebugSwitches();
    wireStatusByte();
    wireHeaderRead();
    wireCapture();
    wireButtons();
}

void ConnectionWiring::wireIndicators()
{
    using IndicatorPainter::paint;
    Ui::FrmStartup &ui = m_w.ui;
    Ui::frmComm &comm = m_w.comm.ui();
    SerialLink *link = &m_c.link;
    // Both the link and its baud switch report COM status here, so whichever spoke last is what
    // the label shows.
    const auto showComStatus = [&ui](const QString &text, IndicatorColour c) {
        ui.lblComStatus->setText(text);
        paint(ui.lblComStatus, c);
    };
    connect(link, &SerialLink::comStatusIndicator, this, showComStatus);
    connect(&link->baud(), &BaudSwitch::comStatusIndicator, this, showComStatus);
    connect(link, &SerialLink::commPortIndicator, this, [&comm](const QString &text, IndicatorColour c) {
        comm.lblCommPort->setText(text);
        paint(comm.lblCommPort, c);
    });
    // One CTS state paints three labels: CTS and busy in the main window, and CTS in the comm
    // window.
    connect(link, &SerialLink::ctsIndicator, this, [&ui, &comm](IndicatorColour c) {
        paint(ui.lblCTSStatus, c);
        paint(ui.LblBusyStatus, c);
        paint(comm.LblCTS, c);
    });
    connect(link, &SerialLink::loggerIndicator, this, [&ui, &comm](const QString &text, IndicatorColour c) {
        ui.lblLgrStatus->setText(text);
        paint(ui.lblLgrStatus, c);
        paint(comm.LblLogger, c);
    });
    connect(link, &SerialLink::dsrIndicator, this, [&ui, &comm](IndicatorColour c) {
        paint(ui.lblDSRStatus, c);
        paint(comm.lblStatusDSR, c);
    });
    connect(link, &SerialLink::dtrIndicator, this, [&comm](IndicatorColour c) { paint(comm.lblToggleDTR, c); });
    connect(link, &SerialLink::rtsIndicator, this, [&comm](IndicatorColour c) { paint(comm.lblToggleRTS, c); });
    connect(link, &SerialLink::dcdIndicator, this, [&comm](IndicatorColour c) { paint(comm.lblStatusDCD, c); });
    connect(&link->baud(), &BaudSwitch::baudSelected, this, [this](bool highSpeed) {
        // The radio buttons only follow the switch's choice; with their signals blocked, ticking
        // one here sends nothing out.
        const QSignalBlocker a(m_w.comm.ui().OptBaud9600);
        const QSignalBlocker b(m_w.comm.ui().OptBaud115K);
        (highSpeed ? m_w.comm.ui().OptBaud115K : m_w.comm.ui().OptBaud9600)->setChecked(true);
    });
    connect(comm.OptBaud115K, &QRadioButton::clicked, this, [link] { link->baud().selectBaud(true); });
    connect(comm.OptBaud9600, &QRadioButton::clicked, this, [link] { link->baud().selectBaud(false); });
    connect(ui.ChkAutoBaud, &QCheckBox::toggled, this, [link](bool on) { link->baud().setAutoBaud(on); });
    // toggled fires only on a change, so the box's state at wiring time is handed over once here.
    link->baud().setAutoBaud(ui.ChkAutoBaud->isChecked());
    connect(ui.ChkAutoDnldBypass, &QCheckBox::toggled, this,
            [link](bool on) { link->setAutoDownloadBypass(on); });
}

ConnectionWiring::~ConnectionWiring() = default;

void ConnectionWiring::wireTraffic()
{
    Ui::frmComm &comm = m_w.comm.ui();
    connect(&m_c.status, &CommStatusLine::textChanged, comm.lblCommStatus, &QLabel::setText);
    // The traffic changes with every character: it is shown at a human rate.
    m_traffic = std::make_unique<PaintThrottle>(m_c.loop(), [this, &comm] {
        // Texts are only set when they differ, so a tick with nothing new repaints nothing.
        if (comm.TxtTxd->text() != m_txd)
            comm.TxtTxd->setText(m_txd);
        if (comm.LblRxd->text() != m_rxd)
            comm.LblRxd->setText(m_rxd);
    });
    connect(&m_c.transport, &CommandTransport::txdChanged, this, [this](const QString &text) {
        m_txd = text;
        m_traffic->changed();
    });
    connect(&m_c.transport, &CommandTransport::rxdChanged, this, [this](const QString &text) {
        m_rxd = text;
        m_traffic->changed();
    });
    connect(&m_c.link, &SerialLink::rxdAppended, this, [this, &comm](const QString &text) {
        // What the label shows is the base, unless newer text waits to be
        // shown (the operator may have cleared the label by clicking it).
        const QString base = m_traffic->pending() ? m_rxd : comm.LblRxd->text();
        // Only the newest RxdKeep characters are kept: 390 shown and 20 new make 410, of which the
        // last 400 stay.
        m_rxd = (base + text).right(RxdKeep);
        m_traffic->changed();
    });
    connect(comm.txtstopbit2delay, &QLineEdit::textChanged, this,
            [this] { m_c.transport.setInterCharDelay(m_w.comm.interCharDelay()); });
    // The delay field's value at wiring time is applied once; later edits follow through
    // textChanged.
    m_c.transport.setInterCharDelay(m_w.comm.interCharDelay());
}

void ConnectionWiring::wireConnectionEvents()
{
    Ui::FrmStartup &ui = m_w.ui;
    connect(&m_c.link, &SerialLink::newConnectionStarting, this, [this, &ui] {
        // A new connection shows the header as not read until the header reader says otherwise.
        m_w.view.showHeaderNotRead();
        ui.LblMessage3->setText(QStringLiteral("Please wait, downloading header information"));
    });
    connect(&m_c.link, &SerialLink::loggerLost, this, &ConnectionWiring::onLoggerLost);
    connect(&m_c.link, &SerialLink::showLoggerTab, this,
            [&ui] { ui.SSTab1->setCurrentIndex(MainTab::DataLogger); });
}

void ConnectionWiring::onLoggerLost()
{
    Ui::FrmStartup &ui = m_w.ui;
    Ui::frmComm &comm = m_w.comm.ui();
    ui.LblMessage3->setText(QStringLiteral("Logger Disconnected -- Waiting for a Logger"));
    ui.LblStatusLine->clear();
    m_rxd.clear();
    m_txd.clear();
    // Both texts are cleared before the throttle's flush, so the traffic it holds is empty.
    m_traffic->flush();
    for (QCheckBox *led : {comm.chkLed2, comm.chkLed3}) {
        // The LED boxes are unticked with their signals blocked: only the box changes, and no
        // signal goes out from it.
        const QSignalBlocker quiet(led);
        led->setChecked(false);
    }
    ui.ProgressBar1->setValue(0);
    ui.ProgressBarData->setValue(0);
    ui.ProgressBarCal->setValue(0);
    ui.lblBytesRemaining->clear();
    // With the header marked invalid, a header read that ends without success shows it as not
    // read.
    m_c.header.headerValid = false;
    m_w.view.subLoggerPresent();
}

void ConnectionWiring::wireDebugSwitches()
{
    Ui::frmComm &comm = m_w.comm.ui();
    const std::pair<QCheckBox *, bool DebugSwitches::*> boxes[] = {
        {comm.chkHalt, &DebugSwitches::haltOnError},
        {comm.chkDebugprintRxdTxd, &DebugSwitches::monitor},
        {comm.chkDebug, &DebugSwitches::debugPrint},
        {comm.chkDebugBeep, &DebugSwitches::debugBeep},
        {comm.chkMSBfix, &DebugSwitches::msbFix},
        {comm.chkEnableBeep, &DebugSwitches::enableBeep},
        {comm.chkSubSend, &DebugSwitches::subSend},
        {comm.chkAutoPicInfo, &DebugSwitches::autoPicInfo},
    };
    for (const auto &[box, field] : boxes) {
        // The member pointer is copied into the capture because a structured binding cannot be
        // captured by a lambda in C++17.
        connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) { m_c.switches.*field = on; });
    }
    // MONITOR shows the trace window, unticked it hides it; both blank its
    // box, which fills again with the whole trace at the next line.
    connect(comm.chkDebugprintRxdTxd, &QCheckBox::toggled, this, [this](bool on) {
        m_w.debugPrint.setVisible(on);
        m_w.debugPrint.blank();
    });
    // When the connection unticks halt itself, the box follows without emitting toggled, so the
    // switch is not written back from the box.
    m_c.switches.onHaltOnErrorUnticked = [&comm] {
        const QSignalBlocker quiet(comm.chkHalt);
        comm.chkHalt->setChecked(false);
    };
}

void ConnectionWiring::wireStatusByte()
{
    Ui::FrmStartup &ui = m_w.ui;
    Ui::frmComm &comm = m_w.comm.ui();
    StatusByteCommands *sb = &m_c.statusByte;
    auto paintOptional = [](QLabel *label, std::optional<IndicatorColour> c) {
        // No colour means the label loses its indicator paint instead of getting one.
        c ? IndicatorPainter::paint(label, *c) : IndicatorPainter::unpaint(label);
    };
    connect(sb, &StatusByteCommands::alertLabelChanged, this, [&ui, paintOptional](const QString &t, auto c) {
        ui.lblRdBattCond->setText(t);
        paintOptional(ui.lblRdBattCond, c);
    });
    connect(sb, &StatusByteCommands::testStatusChanged, this, [&ui, paintOptional](const QString &t, auto c) {
        ui.LblRdMemStat->setText(t);
        paintOptional(ui.LblRdMemStat, c);
    });
    connect(sb, &StatusByteCommands::statusLineChanged, ui.LblStatusLine, &QLabel::setText);
    connect(sb, &StatusByteCommands::batteryStopDateChanged, m_w.view.ui().LblRdBattStopDate, &QLabel::setText);
    QLabel *bits[] = {comm.lblSB0, comm.lblSB1, comm.lblSB2, comm.lblSB3,
                      comm.lblSB4, comm.lblSB5, comm.lblSB6, comm.lblSB7};
    connect(sb, &StatusByteCommands::statusBitChanged, this,
            [bits](int bit, IndicatorColour c, const QString &caption) {
                // bit & 7 keeps the index inside the eight labels; bit 9 would paint label 1.
                IndicatorPainter::paint(bits[bit & 7], c);
                // An empty caption leaves the bit label's text as it is.
                if (!caption.isEmpty())
                    bits[bit & 7]->setText(caption);
            });
    connect(sb, &StatusByteCommands::statusBitCleared, this,
            [bits](int bit) { IndicatorPainter::unpaint(bits[bit & 7]); });
    connect(sb, &StatusByteCommands::statusByteShown, comm.lblSBRead, &QLabel::setText);
    connect(sb, &StatusByteCommands::loggingBoxTicked, comm.chkEnableLogging, &QCheckBox::setChecked);
    connect(sb, &StatusByteCommands::dumpBoxTicked, comm.chkEnableDump, &QCheckBox::setChecked);
    connect(sb, &StatusByteCommands::loPowerStopEnabled, ui.cmdLoPower, &QPushButton::setEnabled);
    connect(comm.chkEnableLogging, &QCheckBox::toggled, sb, &StatusByteCommands::chkEnableLoggingClicked);
    connect(comm.chkEnableDump, &QCheckBox::toggled, sb, &StatusByteCommands::chkEnableDumpClicked);
    connect(comm.chkLed2, &QCheckBox::clicked, sb, &StatusByteCommands::chkLed2Clicked);
    connect(comm.chkLed3, &QCheckBox::clicked, sb, &StatusByteCommands::chkLed3Clicked);
    connect(comm.cmdSBRead, &QPushButton::clicked, sb, &StatusByteCommands::subSBRead);
    connect(comm.cmdSBClear, &QPushButton::clicked, sb, &StatusByteCommands::subSBClear);
    connect(comm.cmdSBReset, &QPushButton::clicked, sb, &StatusByteCommands::subSBReset);
    connect(comm.cmdSoftReset, &QPushButton::clicked, sb, &StatusByteCommands::subSoftReset);
}

// The Data Logger tab is on top while the header is read: its own bar and
// messages show how far the read has gone.
void ConnectionWiring::headerReadingChanged(bool reading)
{
    Ui::FrmStartup &ui = m_w.ui;
    // Read by the progress handler, so the Data bar follows the header read only while it lasts.
    m_headerReading = reading;
    ui.lblProgressBarDataCaption->setText(reading ? QStringLiteral("Header Progress")
                                                  : QStringLiteral("Download Progress"));
    ui.ProgressBarData->setValue(0);
    // A read starts at 0 of 1. When it ends and the header did not become valid, the view says it
    // was not read.
    if (reading)
        showHeaderProgress(0, 1);
    else if (!m_c.header.headerValid)
        m_w.view.showHeaderNotRead();
}

void ConnectionWiring::showHeaderProgress(double value, int maximum)
{
    Ui::FrmStartup &ui = m_w.ui;
    // qMax keeps the maximum at least 1, so the percentage never divides by zero: 30 of 120 shows
    // 25.
    ui.ProgressBarData->setMaximum(qMax(1, maximum));
    ui.ProgressBarData->setValue(int(value));
    m_w.view.showHeaderReading(int(100.0 * value / qMax(1, maximum)));
}

void ConnectionWiring::wireHeaderRead()
{
    Ui::FrmStartup &ui = m_w.ui;
    HeaderReader *reader = &m_c.headerReader;
    connect(reader, &HeaderReader::messageLine, ui.LblMessage3, &QLabel::setText);
    connect(reader, &HeaderReader::dataLoggerTabSelected, this,
            [&ui] { ui.SSTab1->setCurrentIndex(MainTab::DataLogger); });
    connect(reader, &HeaderReader::progressChanged, this, [this, &ui](double value, int maximum) {
        ui.ProgressBar1->setMaximum(qMax(1, maximum));
        ui.ProgressBar1->setValue(int(value));
        // ProgressBar1 always follows the reader; the Data bar does only during a header read.
        if (m_headerReading)
            showHeaderProgress(value, maximum);
    });
    connect(reader, &HeaderReader::readingChanged, this, &ConnectionWiring::headerReadingChanged);
    connect(reader, &HeaderReader::channelLabelsChanged, this, [&ui](const QStringList &labels) {
        QLabel *channels[] = {ui.lblActCh1, ui.lblActCh2, ui.lblActCh3, ui.lblActCh4,
                              ui.lblActCh5, ui.lblActCh6, ui.lblActCh7, ui.lblActCh8};
        // At most eight labels are set; with fewer, the rest keep their text.
        for (int i = 0; i < 8 && i < labels.size(); ++i)
            channels[i]->setText(labels[i]);
    });
    // Starts from the connection's own hooks, so only the two replaced below act on the windows.
    HeaderReader::Hooks hooks = m_c.headerHooks();
    // An older-series logger cannot be served: the program ends after saying so.
    hooks.endProgram = [] { QCoreApplication::exit(0); };
    hooks.subLoggerPresent = [this] { m_w.view.subLoggerPresent(); };
    reader->setHooks(hooks);
}

void ConnectionWiring::wireCapture()
{
    EventCapture::Hooks hooks = m_c.captureHooks();
    // Channel choices during capture go through the setup rules, so the setup tab shows them.
    hooks.setup.isChannelActive = [this](int ch) { return m_w.setupRules.isChannelShownSelected(ch); };
    hooks.setup.toggleChannel = [this](int ch) { m_w.setupRules.lblActChClick(ch); };
    hooks.setup.selectMonitor = [this](int ch) { m_w.setupRules.selectMonitor(ch); };
    hooks.setup.setNumberActiveChannels = [this] { m_w.setupRules.setNumberActiveChannels(); };
    m_c.capture.setHooks(hooks);
}

void ConnectionWiring::wireButtons()
{
    Ui::FrmStartup &ui = m_w.ui;
    MaintenanceButtons *buttons = &m_c.buttons;
    connect(ui.cmdForceStop, &QPushButton::clicked, buttons, &MaintenanceButtons::cmdForceStop);
    connect(ui.cmdLoPower, &QPushButton::clicked, buttons, &MaintenanceButtons::cmdLoPower);
    connect(ui.cmdResetLogger, &QPushButton::clicked, buttons, &MaintenanceButtons::cmdResetLogger);
    connect(ui.cmdBootloadReStart, &QPushButton::clicked, buttons, &MaintenanceButtons::cmdBootloadReStart);
    connect(buttons, &MaintenanceButtons::bootloadRestartAvailable, this,
            [&ui] { ui.cmdBootloadReStart->setEnabled(true); });
    connect(buttons, &MaintenanceButtons::mainTabSelected, ui.SSTab1, &QTabWidget::setCurrentIndex);
    connect(ui.cmdLgrStatus, &QPushButton::clicked, &m_w.view, &LoggerStatusView::cmdLgrStatus_Click);

    MaintenanceButtons::Hooks hooks = m_c.buttonHooks();
    hooks.clearFactoryDisplay = [this] { m_w.comm.factoryPage().subClearFactoryDisplay(); };
    hooks.initialValues = [this] { m_w.startup.SubInitial_values(); };
    hooks.checkCommPort = [this] { m_w.startup.CheckCommPort(); };
    buttons->setHooks(hooks);

    // The view's hooks start empty; each one it needs is filled below.
    LoggerStatusView::Hooks viewHooks;
    viewHooks.selectTab = [&ui](int tab) { ui.SSTab1->setCurrentIndex(tab); };
    viewHooks.hideCalibrationWindow = m_w.hideCalibrationWindow;
    viewHooks.markChannelSelected = [this](int ch) {
        // lblActChClick toggles a channel, so it is called only when the channel is not yet shown
        // selected, and a selected channel stays selected.
        if (!m_w.setupRules.isChannelShownSelected(ch))
            m_w.setupRules.lblActChClick(ch);
    };
    viewHooks.subVerifyQtyActChs = [this] {
        // The installed channel count is read from the header when the hook runs, not when it is
        // wired.
        m_w.setupRules.SubVerifyQtyActChs(m_c.header.installedChannels);
    };
    viewHooks.setNumberActiveChannels = [this] { m_w.setupRules.setNumberActiveChannels(); };
    viewHooks.clearCalInterval = [this] { m_w.setupRules.scanPeriod().clearCalInterval(); };
    viewHooks.subMaxScans = [this] { m_w.setupRules.scanPeriod().SubMaxScans(); };
    viewHooks.restoreScanPeriod = [this] { m_w.startup.restoreScanPeriod(); };
    viewHooks.subEnableDump = [this] { m_c.statusByte.subEnableDump(); };
    // The view reads the EEPROM-invalid flag from the status byte as it is decoded at call time.
    viewHooks.eepromInvalid = [this] { return m_c.statusByte.decoded().eepromInvalid; };
    viewHooks.SubResetCommCommand = [this] { m_c.buttons.SubResetCommCommand(); };
    m_w.view.setHooks(viewHooks);
}
