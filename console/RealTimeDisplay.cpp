/*
 * Drives the real-time tab. On entry it asks whether logging is running, then either follows the
 * logger's own scans or lets the operator start polling, with an "r" request sent on each timer
 * tick. Each reading line handed to subDisplayRT is matched against the outstanding request or the
 * followed test. It is then converted per channel in the current display mode, written to the grid
 * and emitted as readingShown, and folded into per-channel running statistics while the statistics
 * box is ticked. Every exchange with the logger goes through runAsCommand, so a request is skipped
 * rather than interleaved when another sequence holds the link. A change of display mode stops the
 * display and resets the statistics; starting again rebuilds the grid.
 */
#include "console/RealTimeDisplay.h"

#include "console/MainTab.h"
#include "console/SetupState.h"
#include "logger/LoggerConnection.h"
#include "logger/RealTimeConversion.h"
#include "logger/RealTimeLine.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "ui_FrmStartup.h"

#include <cmath>

namespace {

// Line separators used to build the message box texts.
const QString CrLf = QStringLiteral("\r\n");
const QString Cr = QStringLiteral("\r");
// Reported as the error number in the statistics overflow message.
constexpr int OverflowError = 6;

} // namespace

RealTimeDisplay::RealTimeDisplay(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_p(parts)
    , m_grid(*parts.ui.MFgRealTime)
    , m_scans(parts.ui, parts.dialogs)
    , m_tmrRTDInterval(parts.loop.createTimer())
{
    // A starting interval; readInterval replaces it from the interval field before each start of
    // polling and on every tick.
    m_tmrRTDInterval->setIntervalMs(1000);
    m_tmrRTDInterval->setHandler([this] { tmrRTDInterval_Timer(); });
    Ui::FrmStartup &ui = m_p.ui;
    // The display starts idle: the active label and scan panel are hidden, and both options stay
    // disabled until askAboutLogging or startDisplay enables them.
    ui.lblRTActive->hide();
    ui.OptShowRTData->setEnabled(false);
    ui.OptStopRTData->setEnabled(false);
    m_scans.hide();
    connect(ui.OptShowRTData, &QRadioButton::clicked, this, &RealTimeDisplay::OptShowRTData_Click);
    connect(ui.OptStopRTData, &QRadioButton::clicked, this, &RealTimeDisplay::subStopRTData);
    connect(ui.chkAccumStats, &QCheckBox::clicked, this, &RealTimeDisplay::chkAccumStats_Click);
    connect(ui.chkDisplayTruemV, &QCheckBox::clicked, this, &RealTimeDisplay::chkDisplayTruemV_Click);
    connect(ui.chkDispADCounts, &QCheckBox::clicked, this, &RealTimeDisplay::chkDispADCounts_Click);
    // The scan panel gets the capture's preset period and whether a running display is following
    // logging, both read at the moment of the click.
    connect(ui.ChkShowScans, &QCheckBox::clicked, this, [this](bool ticked) {
        m_scans.ChkShowScans_Click(ticked, m_p.connection.capture.values().preset.period.value,
                                   m_rtFollowLogging && m_rtActive);
    });
}

RealTimeDisplay::~RealTimeDisplay() = default;

int RealTimeDisplay::gridRows() const
{
    // One grid row per channel block in the header; startDisplay and subDisplayRT size the grid
    // and the parsed line by this.
    return m_p.connection.header.channelBlocks();
}

// ---------------------------------------------------------------- entering the tab

void RealTimeDisplay::enterTab()
{
    // Whatever an earlier visit left is cleared, and displayReset lets connected listeners reset
    // too; the start option stays disabled until askAboutLogging decides.
    m_scans.hide();
    m_grid.clearValues();
    Q_EMIT displayReset();
    m_p.ui.OptShowRTData->setEnabled(false);
    // The question waits for the operator and its answers talk to the
    // logger: both run after the tab change has been handled.
    m_p.loop.post([this] {
        // The tab may have changed again before the posted call runs; then nothing is asked.
        if (m_p.ui.SSTab1->currentIndex() == MainTab::RealTime)
            askAboutLogging();
    });
}

void RealTimeDisplay::askAboutLogging()
{
    // With logging off there is no question, and the operator may start polling at once.
    if (!m_p.connection.statusByte.loggingActive()) {
        m_rtFollowLogging = false;
        m_p.ui.OptShowRTData->setEnabled(true);
        return;
    }
    const int answer = m_p.dialogs.Message_Box(
        QStringLiteral("Logging is enabled.") + CrLf
            + QStringLiteral("Logging should be turned off (=YES) to use RT functions, ") + CrLf
            + QStringLiteral("or left ON (=NO) to monitor data as it is being logged .") + Cr + Cr
            + QStringLiteral("YES will require re-initialization of the logger to continue logging.")
            + QStringLiteral("Do you want to turn off logging now? "),
        Dialogs::YesNoCancel, QStringLiteral("RT Stop Logging?"));
    // Cancel moves to the data logger tab, No keeps logging and follows its scans, and any other
    // answer offers to stop logging.
    if (answer == Dialogs::Cancel)
        m_p.ui.SSTab1->setCurrentIndex(MainTab::DataLogger);
    else if (answer == Dialogs::No)
        followLogging();
    else
        stopLoggingForRealTime();
}

void RealTimeDisplay::followLogging()
{
    // If another sequence holds the link, runAsCommand refuses and the display stays as it was.
    if (!runAsCommand([this] { m_p.connection.statusByte.subEnableDump(); }))
        return;
    // Set before OptShowRTData_Click so that startDisplay sees following mode and leaves the poll
    // timer off.
    m_rtFollowLogging = true;
    OptShowRTData_Click();
    // The start can be refused (busy link or unconfirmed logger); then the scan panel and setup
    // labels are left alone.
    if (!m_rtActive)
        return;
    m_scans.show(true);
    // Shows the header's scan period, labelled in seconds on the next line.
    m_p.ui.lblCurrentSetup->setText(QStringLiteral("Current Setup: ")
                                    + RealTimeConversion::grouped(m_p.connection.header.scanPeriod, 2));
    m_p.ui.lblCurrentSetupUnits->setText(QStringLiteral("In Seconds"));
}

void RealTimeDisplay::stopLoggingForRealTime()
{
    // Polling is chosen whatever the answer; a refusal leaves the start option disabled and
    // logging running.
    m_rtFollowLogging = false;
    m_p.dialogs.beep();
    const int answer = m_p.dialogs.Message_Box(QStringLiteral("Do you really want to stop the logger?"),
                                               int(Dialogs::YesNo) | Dialogs::DefaultButton2,
                                               QStringLiteral("Stop for Realtime?"));
    if (answer != Dialogs::Yes)
        return;
    // Only once logging has been disabled over the link may the operator start polling.
    if (runAsCommand([this] { m_p.connection.statusByte.subDisableLogging(); }))
        m_p.ui.OptShowRTData->setEnabled(true);
}

// ---------------------------------------------------------------- start and stop

void RealTimeDisplay::OptShowRTData_Click()
{
    bool confirmed = false;
    // The confirmation is read inside the command, so a busy link and an unconfirmed logger are
    // both treated as a refusal.
    if (!runAsCommand([this, &confirmed] { confirmed = m_p.connection.confirmedLogger(); }) || !confirmed) {
        // The button's signals are blocked while it is unticked, so its listeners see no change.
        const QSignalBlocker quiet(m_p.ui.OptShowRTData);
        m_p.ui.OptShowRTData->setChecked(false);
        return;
    }
    startDisplay();
}

void RealTimeDisplay::startDisplay()
{
    Ui::FrmStartup &ui = m_p.ui;
    ui.cmdPrintRTData->hide();
    ui.OptStopRTData->setEnabled(true);
    ui.OptStopRTData->setChecked(false);
    {
        // Once started, the operator can start it again after a stop (a
        // change of display mode stops it), following or polling as before.
        const QSignalBlocker quiet(ui.OptShowRTData);
        ui.OptShowRTData->setEnabled(true);
        ui.OptShowRTData->setChecked(true);
    }
    const int rows = gridRows();
    // The row count changed since the last start, for example a header with another channel count:
    // the grid is emptied and listeners reset.
    if (rows != m_rowsAtLastStart) {
        m_grid.build(rows, m_p.connection.header, m_mode);
        m_grid.clearValues();
        m_rowsAtLastStart = rows;
        Q_EMIT displayReset();
    }
    // Built in every case, refreshing names, location codes and units while rows that stay keep
    // their readings.
    m_grid.build(rows, m_p.connection.header, m_mode);
    ui.lblRTActive->show();
    m_rtActive = true;
    // Any request from before the start is forgotten, so a late "r" reply is ignored until a new
    // request is sent.
    m_requestOutstanding = false;
    // While following logging, readings arrive without requests, so the poll timer stays off.
    if (m_rtFollowLogging)
        return;
    readInterval();
    m_tmrRTDInterval->start();
}

void RealTimeDisplay::subStopRTData()
{
    // Stopping also drops any pending request, so a reply still on its way is ignored by
    // subDisplayRT.
    m_tmrRTDInterval->stop();
    m_rtActive = false;
    m_requestOutstanding = false;
    const QSignalBlocker quiet(m_p.ui.OptShowRTData);
    m_p.ui.OptShowRTData->setChecked(false);
    m_p.ui.lblRTActive->hide();
    // Withdrawn while the display runs; the readings it leaves can be printed.
    m_p.ui.cmdPrintRTData->show();
}

void RealTimeDisplay::newConnection()
{
    subStopRTData();
    m_rtFollowLogging = false;
    // Unticked without a click, so the running statistics are reset only when the operator ticks
    // the box again (chkAccumStats_Click).
    m_p.ui.chkAccumStats->setChecked(false);
    m_p.ui.lblCumCount->clear();
    m_grid.clearStatistics();
    m_grid.clearValues();
    Q_EMIT displayReset();
}

// ---------------------------------------------------------------- polling

void RealTimeDisplay::tmrRTDInterval_Timer()
{
    // Leaving the tab stops the display fully; an inactive display only stops the timer; a lost
    // connection marks the display inactive and stops the timer, leaving buttons and labels as
    // they are.
    if (m_p.ui.SSTab1->currentIndex() != MainTab::RealTime) {
        subStopRTData();
    } else if (!m_rtActive) {
        m_tmrRTDInterval->stop();
    } else if (m_p.connection.state.loggerConnected) {
        // The request waits for its reply: it runs once this tick has returned.
        m_p.loop.post([this] { sendReadRequest(); });
        // Read again on every tick, so an edited interval takes effect from the next tick.
        readInterval();
    } else {
        m_rtActive = false;
        m_tmrRTDInterval->stop();
    }
}

// A number as typed ("0.7", "2"); anything else ("abc", "1,5") counts as 0
// and so becomes the 1.0 s the smallest intervals become.
void RealTimeDisplay::readInterval()
{
    QLineEdit *field = m_p.ui.txtRTDInterval;
    bool ok = false;
    // An accepted entry of 2.5 sets the timer to lround(2500.0) = 2500 ms.
    double seconds = field->text().trimmed().toDouble(&ok);
    // NaN would pass both range tests, because every comparison with it is false, so it is treated
    // as unreadable.
    if (!ok || !std::isfinite(seconds))
        seconds = 0;
    // Too small goes to 1.0 s, not to SmallestInterval, and the field is rewritten to show the
    // interval in use.
    if (seconds < SmallestInterval) {
        seconds = 1.0;
        field->setText(QStringLiteral("1.0"));
    } else if (seconds > LargestInterval) {
        seconds = LargestInterval;
        field->setText(QString::number(LargestInterval));
    }
    m_rtInterval = seconds;
    m_tmrRTDInterval->setIntervalMs(int(std::lround(seconds * 1000)));
}

void RealTimeDisplay::sendReadRequest()
{
    // The call was posted from a tick, so the display may have stopped or the link dropped in the
    // meantime.
    if (!m_rtActive || !m_p.connection.state.loggerConnected)
        return;
    // sendCommand waits for its reply, so the "r" line reaches subDisplayRT while the flag is up
    // and is lowered afterwards; with the link busy nothing is sent and the next tick tries again.
    runAsCommand([this] {
        m_requestOutstanding = true;
        m_p.connection.transport.sendCommand(QStringLiteral("r"));
        m_requestOutstanding = false;
    });
}

// Talks to the logger as the link's one sequence; false when another (a
// header read) is still running.
bool RealTimeDisplay::runAsCommand(const std::function<void()> &command)
{
    return m_p.connection.link.sequences().runCommand(command);
}

// ---------------------------------------------------------------- the readings

void RealTimeDisplay::subDisplayRT(const QString &line)
{
    // A line is dropped if it is not a reading for channels up to the setup's highest channel, or
    // if it arrives while the display is stopped.
    if (!RealTimeLine::isReadingLine(line, m_p.setup.highestChannel) || !m_rtActive)
        return;
    // "r" answers our own request; "l" a scan of the test being followed.
    const bool ours = line.at(0) == u'r' ? m_requestOutstanding : m_rtFollowLogging;
    if (!ours)
        return;
    // One reply per request: a second "r" line is ignored.
    m_requestOutstanding = false;
    const QDateTime now = m_p.loop.now();
    m_scans.noteReading(now, m_rtFollowLogging, m_p.connection.header.scanPeriod);
    // Parsed only for channels present in both the grid and the header, whichever is fewer;
    // entries without a value are skipped below.
    const auto counts = RealTimeLine::counts(line, qMin(m_grid.channels(), gridRows()));
    const bool accumulating = m_p.ui.chkAccumStats->isChecked();
    if (accumulating) {
        // Counts lines while accumulating, with a beep each time the count reaches a multiple of
        // BeepEvery.
        ++m_statCount;
        m_p.ui.lblCumCount->setText(RealTimeConversion::grouped(double(m_statCount), 0));
        if (m_statCount % BeepEvery == 0)
            m_p.dialogs.beep();
    }
    // Channels are 1-based: entry i fills grid row i + 1.
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i])
            showReading(int(i) + 1, *counts[i], now);
    // Reading the scan number talks to the logger, so it runs after this line's handler has
    // returned.
    if (m_rtFollowLogging && m_scans.showsScanNumbers())
        m_p.loop.post([this] { showScanNumbers(); });
}

double RealTimeDisplay::valueOf(int channel, int count) const
{
    const LoggerConnection &c = m_p.connection;
    // The channel is 1-based and indexes the header's channel records; the calibration combines
    // that record with the capture values.
    return RealTimeConversion::value(
        count, m_mode, RealTimeConversion::calibration(c.header.channel[size_t(channel - 1)], c.capture.values()));
}

void RealTimeDisplay::showReading(int channel, int count, const QDateTime &now)
{
    const double value = valueOf(channel, count);
    const QString clip = RealTimeConversion::clipText(count);
    // A non-empty clip text replaces the converted value in the cell, and the signal flags the
    // reading as clipped.
    m_grid.setCell(channel, RealTimeGrid::Reading, clip.isEmpty() ? RealTimeConversion::text(value, m_mode) : clip);
    Q_EMIT readingShown(channel, now, value, !clip.isEmpty(), m_mode);
    if (m_p.ui.chkAccumStats->isChecked())
        accumulate(channel, value);
}

void RealTimeDisplay::accumulate(int channel, double value)
{
    // m_stats is indexed by the 1-based channel number directly.
    RunningStatistics &s = m_stats[size_t(channel)];
    // A non-finite reading stops accumulation before it enters the statistics.
    if (!std::isfinite(value)) {
        statisticsFailed();
        return;
    }
    s.add(value);
    const double sigma = s.threeSigma();
    // Adding may overflow the sums; any non-finite result stops accumulation, and the cells keep
    // their last figures.
    if (!std::isfinite(s.average()) || !std::isfinite(sigma) || !std::isfinite(s.maxDeviation())) {
        statisticsFailed();
        return;
    }
    m_grid.setCell(channel, RealTimeGrid::Average, RealTimeConversion::statisticText(s.average(), m_mode));
    m_grid.setCell(channel, RealTimeGrid::MaxDeviation, RealTimeConversion::grouped(s.maxDeviation(), 2));
    m_grid.setCell(channel, RealTimeGrid::ThreeSigma, RealTimeConversion::statisticText(sigma, m_mode));
}

// A reading too large for the statistics: they stop, and the operator
// chooses between going on and ending the program. The box waits, so it is
// shown after the line's handler has returned.
void RealTimeDisplay::statisticsFailed()
{
    // setChecked does not emit clicked, so chkAccumStats_Click does not run and no reset follows.
    m_p.ui.chkAccumStats->setChecked(false);
    // Only one box at a time; failures while it is waiting only untick the box.
    if (m_errorShown)
        return;
    m_errorShown = true;
    m_p.loop.post([this] {
        const int answer = m_p.dialogs.Message_Box(
            QStringLiteral("3 ") + QStringLiteral("Rounding error in statistics routines. ") + CrLf
                + QStringLiteral("err#:") + QString::number(OverflowError) + QStringLiteral(", ")
                + QStringLiteral("Overflow") + CrLf + QStringLiteral("Error Location: ")
                + QStringLiteral("subDisplayRT()") + CrLf
                + QStringLiteral("RETRY to return to logger program, CANCEL to terminate program.") + CrLf,
            Dialogs::RetryCancel, QStringLiteral("subDisplayRT()"));
        // Cleared once answered so that a later failure can ask again; Cancel ends the program
        // only when an end handler was supplied.
        m_errorShown = false;
        if (answer == Dialogs::Cancel && m_p.endProgram)
            m_p.endProgram();
    });
}

void RealTimeDisplay::showScanNumbers()
{
    // Checked again because the call was posted: the display may have stopped or the panel changed
    // since.
    if (!m_rtActive || !m_scans.showsScanNumbers())
        return;
    // With the link busy, no scan number is shown this time.
    if (runAsCommand([this] { m_p.connection.capture.subReadPic(); }))
        m_scans.showScanNumber(m_p.connection.capture.currentScanNumber());
}

// ---------------------------------------------------------------- statistics and modes

void RealTimeDisplay::chkAccumStats_Click(bool ticked)
{
    // Unticked, the figures shown stay: a hold.
    if (ticked)
        resetStatistics();
}

void RealTimeDisplay::resetStatistics()
{
    // Counts and running sums only; the grid figures stay until new readings replace them.
    m_statCount = 0;
    for (RunningStatistics &s : m_stats)
        s.reset();
}

void RealTimeDisplay::chkDisplayTruemV_Click(bool ticked)
{
    if (ticked) {
        // The two display options exclude each other; the other one is unticked with its signals
        // blocked.
        const QSignalBlocker quiet(m_p.ui.chkDispADCounts);
        m_p.ui.chkDispADCounts->setChecked(false);
    }
    // The warning comes after the grid has switched to the new units.
    modeChanged();
    if (ticked)
        m_p.dialogs.Message_Box(
            QStringLiteral("The 'TRUE mV' option reports true input in milli-Volts.") + CrLf + CrLf
                + QStringLiteral("Do not use this option for gathering calibration data.") + CrLf
                + QStringLiteral("Use ADC COUNTS for Calibration values.") + CrLf,
            Dialogs::OkOnly, QStringLiteral("True mV validation"));
}

void RealTimeDisplay::chkDispADCounts_Click(bool ticked)
{
    if (ticked) {
        const QSignalBlocker quiet(m_p.ui.chkDisplayTruemV);
        m_p.ui.chkDisplayTruemV->setChecked(false);
    }
    modeChanged();
}

void RealTimeDisplay::modeChanged()
{
    // Statistics gathered in one unit do not carry over to another, so they restart and the
    // display stops until the operator starts it again.
    resetStatistics();
    subStopRTData();
    // Counts take precedence over true millivolts; with neither ticked, engineering units are
    // shown.
    m_mode = m_p.ui.chkDispADCounts->isChecked()    ? DisplayMode::Counts
             : m_p.ui.chkDisplayTruemV->isChecked() ? DisplayMode::TrueMillivolts
                                                    : DisplayMode::EngineeringUnits;
    m_grid.rebuildUnits(m_p.connection.header, m_mode);
    Q_EMIT displayModeChanged(m_mode);
}
