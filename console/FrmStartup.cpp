/*
 * Builds the main window and ties every part of it to the logger connection. The constructor sets
 * up the widgets, makes the helpers in the order their references need, connects the tab bar, Exit
 * and Help, and then runs the `add*` steps for calibration, real time, keyboard access, the pH
 * remote display, the factory page and printing. QObject helpers made with `new` and a QObject
 * parent are deleted with that parent, while the others are held in `std::unique_ptr` members.
 * Many helpers get a lambda that returns `m_state.defaultPath`, so they read the data folder at
 * the time of use. Every way out (button, File menu, Ctrl+Q, window close) ends in
 * `CmdExit_Click`.
 */
#include "console/FrmStartup.h"

#include "calibration/FrmCalRoutine.h"
#include "calibration/CalDataTab.h"
#include "calibration/CalibrationFileCommands.h"
#include "calibration/frmCalDataNotes.h"
#include "calibration/FrmpHRemDispSetup.h"

#include "console/AccessControl.h"
#include "console/LevelPasswords.h"

#include "console/BatteryInstalledCommand.h"
#include "console/DefaultCalibrationCommand.h"
#include "console/ArchiveCommands.h"
#include "console/DownloadArchiver.h"
#include "console/DownloadCommand.h"
#include "console/StopLoggingCommand.h"
#include "console/DownloadWiring.h"
#include "console/InitializeCommand.h"
#include "console/SavedSetup.h"

#include "console/ClockDisplay.h"
#include "console/ConnectionWiring.h"
#include "logger/LoggerConnection.h"
#include "console/LoggerStatusView.h"
#include "console/MainTab.h"
#include "console/RealTimeChart.h"
#include "console/RealTimeDisplay.h"
#include "console/RealTimeGrid.h"
#include "console/RealTimePositions.h"
#include "console/DefaultsTab.h"
#include "console/FactoryPage.h"
#include "console/FactoryPageWiring.h"
#include "ui_FactoryPage.h"
#include "logger/HeaderFileCommands.h"
#include "console/LabelActivator.h"
#include "console/LinkLabelClicks.h"
#include "console/MemoryTestButtons.h"
#include "console/OpenDownloadCommand.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/RebuildCommand.h"
#include "console/ScanPeriodRules.h"
#include "console/SetupRules.h"
#include "console/StartupController.h"
#include "console/frmAbout.h"
#include "console/frmComm.h"
#include "console/frmDebugPrint.h"
#include "platform/Dialogs.h"
#include "reports/CalDataReport.h"
#include "reports/CalSettingsReport.h"
#include "reports/RealTimeReportCommand.h"
#include "reports/WindowImageReport.h"
#include "ui_FrmStartup.h"
#include "ui_LoggerStatusView.h"
#include "ui_frmComm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

// The same settings store is held twice, as `m_settings` and `m_store`.
FrmStartup::FrmStartup(EventLoop &loop, Dialogs &dialogs, Printer &printer, SettingsStore &store,
                       LoggerConnection &connection, const Options &options, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::FrmStartup>())
    , m_dialogs(dialogs)
    , m_printer(printer)
    , m_connection(connection)
    , m_settings(store)
    , m_comm(std::make_unique<frmComm>(this))
    , m_store(store)
    , m_loop(loop)
{
    // `setupUi` must run first, because every helper below takes the widgets in `*m_ui`.
    m_ui->setupUi(this);
    m_debugPrint = std::make_unique<frmDebugPrint>(
        frmDebugPrint::Parts{connection.trace, dialogs, loop, [this] { return m_state.defaultPath; }}, this);
    m_defaults = std::make_unique<DefaultsTab>(*m_ui, m_state, dialogs, m_settings);
    m_clocks = std::make_unique<ClockDisplay>(*m_ui, m_state, m_setup, loop, dialogs, m_settings);
    m_setupRules = std::make_unique<SetupRules>(SetupRules::Parts{
        *m_ui, m_setup, m_state, dialogs, m_settings, connection.state, connection.header, loop});
    // The tick hook refers to the setup rules, so it is set only once they exist; each tick
    // recomputes the logging duration.
    m_clocks->setTickHook([this] { m_setupRules->scanPeriod().SubLoggingDuration(); });
    // The startup controller takes the defaults tab, the clocks and the setup rules, so it is made
    // after all three.
    m_startup = std::make_unique<StartupController>(StartupController::Parts{
        *m_ui, m_state, m_setup, m_settings, dialogs, connection.link, *m_comm, *m_defaults, *m_clocks,
        *m_setupRules, options.defaultDataFolder, options.demoMode, options.portDevice});

    connect(m_ui->SSTab1, &QTabWidget::currentChanged, this, &FrmStartup::SSTab1_Click);
    connect(m_ui->CmdExit, &QPushButton::clicked, this, &FrmStartup::CmdExit_Click);
    connect(m_ui->cmdHelpContents, &QPushButton::clicked, this, &FrmStartup::showHelpUnavailable);
    connect(m_ui->cmdHelpSearch, &QPushButton::clicked, this, &FrmStartup::showHelpUnavailable);
    connect(m_ui->mnuHelpContents, &QAction::triggered, this, &FrmStartup::showHelpUnavailable);
    connect(m_ui->mnuHelpSearch, &QAction::triggered, this, &FrmStartup::showHelpUnavailable);
    connect(m_ui->mnuHelpAbout, &QAction::triggered, this, &FrmStartup::showAbout);
    // Lets `eventFilter` see the waits field gaining focus.
    m_ui->txtWaits->installEventFilter(this);
    // The status view is parented to its area and then placed in it.
    m_statusView = new LoggerStatusView(
        {connection.header, connection.capture.values(), m_setup, connection.state, dialogs},
        m_ui->statusViewArea);
    m_statusView->placeIn(m_ui->statusViewArea);
    m_initialize = new InitializeCommand(
        {*m_ui, m_setup, m_state, *m_setupRules, connection, dialogs, *m_defaults}, this);
    new SavedSetup({*m_ui, m_setup, *m_setupRules, dialogs, m_settings}, this);
    new DefaultCalibrationCommand(*m_ui->cmdDefaultCal, connection, dialogs, this);
    new BatteryInstalledCommand(*m_ui->ChkBattInst, connection, loop, dialogs, this);
    m_memoryTests = new MemoryTestButtons({*m_ui, connection, dialogs, loop}, this);
    m_openDownload = new OpenDownloadCommand(*this, dialogs, [this] { return m_state.defaultPath; });
    connect(m_ui->mnuFileOpenDownload, &QAction::triggered, m_openDownload, &OpenDownloadCommand::run);
    // Rebuilding from a raw file fills the three lists of texts (rows, events and metadata) that
    // the opened download reads.
    m_openDownload->setRawRebuild([&dialogs](const QString &raw, DownloadTableReader::TidyTexts *texts, QString *error) {
        return DownloadRebuild::tidyTexts(raw, dialogs, &texts->rows, &texts->events, &texts->metadata, error);
    });
    m_ui->mnuFileRebuildRaw->setEnabled(true);
    connect(m_ui->mnuFileRebuildRaw, &QAction::triggered, this,
            [this, &dialogs] { RebuildCommand(dialogs).run(m_state.defaultPath); });
    // A connection event can hide the calibration window through the lambda, even before that
    // window exists.
    m_wiring = new ConnectionWiring(connection, {*m_ui, *m_comm, *m_debugPrint, *m_statusView,
                                                 *m_setupRules, m_setup, *m_startup,
                                                 [this] { hideCalibrationWindow(); }});
    // The archiver is made before the archive commands and the download command, which both use
    // it.
    m_archiver = std::make_unique<DownloadArchiver>(m_settings, dialogs, [this] { return m_state.defaultPath; });
    new ArchiveCommands({*m_ui, m_settings, dialogs, *m_archiver, *m_openDownload,
                         [this] { return m_state.defaultPath; }},
                        this);
    // The pointer is kept so that the factory page's Read Data can start the same download.
    auto *download = new DownloadCommand({*m_ui, *m_comm, *m_statusView, connection, dialogs,
                                          [this](const QString &base) { m_archiver->archive(base); }},
                                         this);
    new StopLoggingCommand(*m_ui->CmdStopLogging, connection, dialogs, this);
    // Needs no owner here: its constructor makes the main window its QObject parent.
    new DownloadWiring(connection, {*this, *m_ui, *m_comm, *m_statusView, m_setup, m_state, dialogs});
    m_access = new AccessControl({*m_ui, m_state, m_settings, dialogs, *m_comm}, this);
    m_levelPasswords = new LevelPasswords(*m_ui, m_state, m_settings, this);
    // These run after the members they use exist: calibration needs `m_access`, the pH window
    // needs `m_initialize`, and the factory page needs `m_memoryTests` and `download`.
    addCalibration(loop, connection);
    addRealTime(loop, connection);
    addKeyboardAccess(connection);
    addPhRemoteDisplay(connection);
    // The factory page's Read Data goes through `CmdDownload_Click`, with the same checks as the
    // Data Logger tab's Download.
    addFactoryPage(loop, connection, [download] { download->CmdDownload_Click(); });
    addPrinting();
}

// The communications window's factory page, and the header data file commands
// it offers.
void FrmStartup::addFactoryPage(EventLoop &loop, LoggerConnection &connection,
                                std::function<void()> download)
{
    m_headerFiles = std::make_unique<HeaderFileCommands>(HeaderFileCommands::Parts{
        connection, m_dialogs, [this] { return m_state.defaultPath; }, [&loop] { return loop.now(); }});
    // The Help tab's header file buttons do what the factory page's do.
    connect(m_ui->cmdSaveHeaderFile, &QPushButton::clicked, m_comm->factoryPage().ui().cmdSaveHeaderFile,
            &QPushButton::click);
    connect(m_ui->cmdReadHeaderFile, &QPushButton::clicked, m_comm->factoryPage().ui().cmdReadHeaderFile,
            &QPushButton::click);
    // The wiring gets the header file commands, the shared memory tests and the download callback;
    // it is owned by this window.
    m_factoryWiring = new FactoryPageWiring(
        {m_comm->factoryPage(), connection, loop, m_dialogs, *m_headerFiles, *m_memoryTests,
         [this] { return m_state.defaultPath; }, std::move(download)},
        this);
    // Clicking the received-text label in the communications window copies its text into the
    // factory page's send field.
    connect(m_comm.get(), &frmComm::LblRxdClicked, m_factoryWiring, &FactoryPageWiring::takeReceivedText);
}

// Initialize opens the pH remote display window when the Setup tab's box is
// ticked and channel 1 measures pH.
void FrmStartup::addPhRemoteDisplay(LoggerConnection &connection)
{
    m_initialize->setPhSetupWindow([this, &connection] {
        // A new modal window is built on each Initialize that asks for it, and is gone when
        // `showModal` returns.
        FrmpHRemDispSetup window({connection, m_dialogs, m_setup, *m_ui->SSTab1}, this);
        window.showModal();
    });
}

void FrmStartup::addKeyboardAccess(LoggerConnection &connection)
{
    // Ctrl+Q on every platform, whatever the platform's own quit key is.
    auto *quit = new QAction(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("actQuit"));
    // A `QAction` shortcut defaults to the window context, so Ctrl+Q works from any tab once the
    // action is added to the window.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &FrmStartup::CmdExit_Click);
    addAction(quit);
    // Alt+X is Exit from every tab, through the File menu's Exit; the Exit
    // button's own mnemonic would only work on its tab and make the key
    // ambiguous there, so the button keeps its underlined x without it.
    m_ui->mnuFileExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    m_ui->mnuFileExit->setShortcutContext(Qt::WindowShortcut);
    connect(m_ui->mnuFileExit, &QAction::triggered, this, &FrmStartup::CmdExit_Click);
    // The button's shortcut is cleared so that only the menu action answers Alt+X.
    m_ui->CmdExit->setShortcut(QKeySequence());
    m_ui->mnuHelpContents->setShortcut(QKeySequence(Qt::Key_F1));

    new LinkLabelClicks(connection, *m_ui, m_comm->ui(), this);
    QLabel *channels[] = {m_ui->lblActCh1, m_ui->lblActCh2, m_ui->lblActCh3, m_ui->lblActCh4,
                          m_ui->lblActCh5, m_ui->lblActCh6, m_ui->lblActCh7, m_ui->lblActCh8};
    // `i` is captured by value, so each label reports its own channel, from 1 to 8.
    for (int i = 0; i < 8; ++i) {
        // The setup rules take the channel labels' mouse clicks themselves.
        LabelActivator::attach(channels[i], [this, i] { m_setupRules->lblActChClick(i + 1); },
                               LabelActivator::Input::KeysOnly);
    }
}

// The Real Time tab follows the link: every completed line is offered to it,
// and a new or lost logger stops it.
void FrmStartup::addRealTime(EventLoop &loop, LoggerConnection &connection)
{
    m_realTime = new RealTimeDisplay({*m_ui, connection, m_dialogs, loop, m_setup, [this] { CmdExit_Click(); }},
                                     this);
    // Both the display and the positions take each line; Qt calls slots in the order they were
    // connected, so the display sees each line first.
    connect(&connection.link, &SerialLink::lineReceived, m_realTime, &RealTimeDisplay::subDisplayRT);
    connect(&connection.link, &SerialLink::newConnectionStarting, m_realTime, &RealTimeDisplay::newConnection);
    connect(&connection.link, &SerialLink::loggerLost, m_realTime, &RealTimeDisplay::subStopRTData);
    // Pressing Log On stops the real-time data.
    connect(m_ui->CmdLogOn, &QPushButton::clicked, m_realTime, &RealTimeDisplay::subStopRTData);
    m_positions = new RealTimePositions(
        {*m_ui, connection, m_dialogs, loop, *m_realTime,
         [this] { return m_statusView->ui().LblRdSamplePeriod->text(); }},
        this);
    connect(&connection.link, &SerialLink::lineReceived, m_positions, &RealTimePositions::lineReceived);
    addRealTimeChart(loop, connection);
}

// Below the grid, the chart draws the readings the grid shows, in its mode,
// and starts again whenever the grid does.
void FrmStartup::addRealTimeChart(EventLoop &loop, LoggerConnection &connection)
{
    // The chart takes the rest of the tab's height (stretch 1) below the grid.
    m_chart = new RealTimeChart(loop, m_dialogs, [this] { return m_state.defaultPath; }, m_ui->tabRealTime);
    m_ui->realTimeLayout->addWidget(m_chart, 1);
    // Each channel's unit in the grid's mode: in engineering units each
    // channel has its own, and each unit its own scale.
    const auto units = [&connection](DisplayMode mode) {
        QStringList texts;
        // Channels are numbered 1 to `ChannelBlocks`, so each list's index is the channel number
        // minus 1.
        for (int channel = 1; channel <= LoggerHeader::ChannelBlocks; ++channel)
            texts << RealTimeGrid::unitText(connection.header, channel, mode);
        return texts;
    };
    m_chart->setChannelUnits(units(m_realTime->displayMode()));
    connect(m_realTime, &RealTimeDisplay::readingShown, m_chart,
            [this](int channel, const QDateTime &time, double value, bool clip, DisplayMode) {
                // The reading's mode is not used here; units change only through `setChannelUnits`
                // on a reset or a mode change.
                m_chart->addReading(channel, time, value, clip);
            });
    connect(m_realTime, &RealTimeDisplay::displayReset, m_chart, [this, &connection, units] {
        // Installed channels, calibration and units are all set before `reset`, so the chart
        // restarts with the new logger's layout.
        m_chart->setInstalledChannels(connection.header.channelBlocks(), calibratedChannels(connection.header));
        m_chart->setChannelUnits(units(m_realTime->displayMode()));
        m_chart->reset();
    });
    connect(m_realTime, &RealTimeDisplay::displayModeChanged, m_chart, [this, units](DisplayMode mode) {
        m_chart->setChannelUnits(units(mode));
        m_chart->reset();
    });
}

// A channel still on the factory's calibration (slope 1, offset 0) reads
// plain counts: the chart does not tick it until the operator does.
std::array<bool, LoggerHeader::ChannelBlocks> FrmStartup::calibratedChannels(const LoggerHeader &header)
{
    std::array<bool, LoggerHeader::ChannelBlocks> calibrated{};
    for (int i = 0; i < LoggerHeader::ChannelBlocks; ++i) {
        const ChannelCalRecord &record = header.channel[size_t(i)];
        // Uses exact comparison: slope 1.0 with offset 0.0 counts as uncalibrated, while slope
        // 1.02 or offset 0.5 counts as calibrated.
        calibrated[size_t(i)] = record.slope.value != 1.0f || record.offset.value != 0.0f;
    }
    return calibrated;
}

FrmCalRoutine &FrmStartup::calibrationWindow()
{
    // Built on first use and reused after that. It takes `*m_calFiles`, which `addCalibration`
    // makes after wiring the lambdas that call this, so a call before that step would use an empty
    // pointer.
    if (!m_calWindow) {
        const auto saved = [this] {
            m_ui->SSTab1->setCurrentIndex(MainTab::CalData);
            m_calData->subShowCalData();
        };
        const auto written = [this](int index, const ChannelCalRecord &before, const ChannelCalRecord &after) {
            // The record index starts at 0, while the log numbers channels from 1.
            m_calData->appendToLog({{index + 1, before, after}});
        };
        m_calWindow = std::make_unique<FrmCalRoutine>(
            FrmCalRoutine::Parts{m_connection, m_dialogs, m_store, saved, written,
                                 [this] { return m_loop.now().date(); }, *m_calFiles,
                                 [this](const CalBoxes &boxes) {
                                     CalSettingsReport::print(m_printer, boxes, m_loop.now());
                                 }},
            this);
    }
    return *m_calWindow;
}

// The Cal Data tab opens the calibration window and keeps calibration sets
// in files.
void FrmStartup::addCalibration(EventLoop &loop, LoggerConnection &connection)
{
    m_calData = new CalDataTab({{*m_ui->SSTab1, *m_ui->MFGCal, *m_ui->CmdPerfCal, *m_ui->cmdSaveToLogger,
                                 *m_ui->lblChanNum, *m_ui->ProgressBarCal},
                                m_state, connection, m_dialogs, *m_access, loop},
                               this);
    // Each text appended to the calibration log is passed on to the archiver.
    m_calData->setLogAppended([this](const QString &log) { m_archiver->archiveCalibrationLog(log); });
    m_calData->setCalWindow({[this](const QString &channel) { calibrationWindow().setChannelBox(channel); },
                             [this] { calibrationWindow().showModal(); }});
    m_calFiles = std::make_unique<CalibrationFileCommands>(CalibrationFileCommands::Parts{
        connection, m_dialogs, [this] { return m_state.defaultPath; },
        [this] { return m_access->askCalibrationPassword(); }, [&loop] { return loop.now(); }});
    m_calNotes = new frmCalDataNotes(this);
    connect(m_ui->cmdGetFromFile, &QPushButton::clicked, this, [this] {
        // The Cal Data display is refreshed only when all channels were loaded.
        if (m_calFiles->loadAllChannels())
            m_calData->subShowCalData();
    });
    connect(m_ui->cmdPrintCalData, &QPushButton::clicked, this, &FrmStartup::cmdPrintCalData_Click);
    m_ui->cmdGetFromFile->setEnabled(true);
    m_ui->cmdPrintCalData->setEnabled(true);
}

// "Save or Print to file": the notes dialog, then the calibration of every
// channel saved to a text file, printed, or both.
void FrmStartup::cmdPrintCalData_Click()
{
    // Nothing is asked or written unless the logger is confirmed first.
    if (!m_connection.confirmedLogger())
        return;
    m_calNotes->prepare(QStringLiteral("Cal Data Notes"));
    m_dialogs.runModal(m_calNotes);
    // Cancel stops here. Otherwise saving and printing are separate choices that use the same
    // notes, so both, either or neither may happen.
    if (m_calNotes->cancelled())
        return;
    if (m_calNotes->saves())
        m_calFiles->saveAllChannels(m_calNotes->notes());
    if (m_calNotes->prints())
        CalDataReport::print(m_printer, m_connection.header, m_calNotes->notes(), m_loop.now());
}

// The Real Time tab's readings and the main window's own image on paper.
void FrmStartup::addPrinting()
{
    // Each report keeps its own notes and choice.
    auto *realTimeNotes = new frmCalDataNotes(this);
    // The real-time report has its own notes dialog, so its notes and choices stay apart from the
    // Cal Data ones.
    auto *realTimeReport = new RealTimeReportCommand(
        {*m_ui->MFgRealTime, *m_ui->lblCumCount, *realTimeNotes, m_printer, m_dialogs,
         [this] { return m_state.defaultPath; }, [this] { return m_loop.now(); }},
        this);
    connect(m_ui->cmdPrintRTData, &QPushButton::clicked, realTimeReport, &RealTimeReportCommand::run);
    connect(m_ui->cmdPrint, &QPushButton::clicked, this, &FrmStartup::cmdPrint_Click);
}

void FrmStartup::cmdPrint_Click()
{
    if (!m_connection.confirmedLogger())
        return;
    // Captures the window as it looks when Print is pressed.
    WindowImageReport::print(m_printer, grab().toImage());
}

void FrmStartup::hideCalibrationWindow()
{
    // The pointer is empty until the calibration window is first opened, and then there is nothing
    // to hide.
    if (m_calWindow)
        m_calWindow->hide();
}

FrmStartup::~FrmStartup() = default;

void FrmStartup::Form_Load()
{
    // Startup runs first, then the stored level passwords are shown.
    m_startup->Form_Load();
    m_levelPasswords->showStored();
}

void FrmStartup::SSTab1_Click(int tab)
{
    // Each tab's hook runs only if its helper has been made.
    if (tab == MainTab::RealTime && m_realTime)
        m_realTime->enterTab();
    else if (tab == MainTab::DataLogger && m_positions)
        m_positions->rebuildCaptions();
    else if (tab == MainTab::CalData && m_calData)
        m_calData->tabSelected();
    if (tab == MainTab::Defaults) {
        // Choosing the Defaults tab logs the operator off. Returning to Log On enables the button
        // only if it is not hidden.
        m_state.loggedOn = false;
        m_ui->CmdLogOn->setEnabled(false);
    } else if (tab == MainTab::LogOn && !m_ui->CmdLogOn->isHidden()) {
        m_ui->CmdLogOn->setEnabled(true);
        m_ui->CmdLogOn->setFocus();
    }
}

void FrmStartup::CmdExit_Click()
{
    // Every setting is saved as it changes, so there is nothing left to write.
    // Whatever is talking to the logger stops here, even from inside a wait.
    m_connection.shutDown();
    // Leaves the event loop with exit code 0 once the connection is shut down.
    QCoreApplication::exit(0);
}

void FrmStartup::closeEvent(QCloseEvent *event)
{
    // The close is accepted and then takes the same path as Exit.
    event->accept();
    CmdExit_Click();
}

bool FrmStartup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->txtWaits && event->type() == QEvent::FocusIn)
        m_defaults->txtWaits_GotFocus();
    // The event is not consumed; it still reaches its usual handling through the base class.
    return QMainWindow::eventFilter(watched, event);
}

void FrmStartup::showHelpUnavailable()
{
    // The same box answers both Help buttons and both Help menu items, titled with the
    // application's name.
    m_dialogs.Message_Box(
        QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
        int(Dialogs::OkOnly) | Dialogs::Information, QCoreApplication::applicationName());
}

void FrmStartup::showAbout()
{
    frmAbout about(this);
    m_dialogs.runModal(&about);
}
