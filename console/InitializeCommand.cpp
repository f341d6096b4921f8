/*
 * Handles the Initialize button. It checks the Setup tab's channels, scan period and monitor
 * warnings, then asks the operator to confirm. It then builds a TestSetup from SetupState and
 * MainWindowState and hands it to the connection's initializer. A test that was never downloaded
 * diverts to a warning, and only an accepted warning leads to initializeAfterWarning, which checks
 * the connection and asks for confirmation again before uploading. The constructor also gives the
 * initializer a callback that refreshes the channel flags from the Setup tab just before the
 * channel configuration is written, so the upload carries the selection shown at that moment.
 */
#include "console/InitializeCommand.h"

#include "logger/InitializeChecks.h"

#include "console/ClockDisplay.h"
#include "console/DefaultsTab.h"
#include "console/DownloadCommand.h"
#include "console/MainTab.h"
#include "console/MainWindowState.h"
#include "console/ScanPeriodRules.h"
#include "console/SetupRules.h"
#include "console/SetupState.h"
#include "logger/LoggerConnection.h"
#include "logger/TestSetup.h"
#include "platform/Dialogs.h"
#include "ui_FrmStartup.h"

namespace {

// Position of a monitor channel's readings in the channel selection.
constexpr int MonitorPosition = 9;

} // namespace

InitializeCommand::InitializeCommand(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_p(parts)
{
    connect(m_p.ui.CmdInitialize, &QPushButton::clicked, this,
            &InitializeCommand::CmdInitialize_Click);
    // Just before the channel configuration line is written, the active
    // channels are counted again from the Setup tab.
    m_p.connection.initializer.setRefreshChannelFlags([this](TestSetup &setup) {
        // Recounting first updates SetupState's highest channel before testSetup() copies it. Only
        // the three channel fields are replaced; the rest of the setup being written keeps its
        // values.
        m_p.setupRules.setNumberActiveChannels();
        const TestSetup fresh = testSetup();
        setup.channelSelect = fresh.channelSelect;
        setup.highestChannel = fresh.highestChannel;
        setup.monitorChannel = fresh.monitorChannel;
    });
}

// The steps run in a fixed order. The channel and period checks run before prepareUpload, which
// may open the pH setup and reloads the wait period and channel count. checkPeriodSeconds runs
// only after confirmation. Any refusal returns with nothing uploaded.
void InitializeCommand::CmdInitialize_Click()
{
    if (!m_p.connection.confirmedLogger() || !checkChannelsAndPeriod())
        return;
    prepareUpload();
    if (!confirmUpload() || !checkPeriodSeconds())
        return;
    if (m_p.connection.header.lastDownloadTime.contains(u'x')) {
        // The last test was never downloaded: Cancel keeps it in the logger
        // and leaves the Setup tab's Download offered.
        DownloadCommand::offerSetupDownload(m_p.ui, true);
        // The return below runs whether the warning is accepted or not, so this case never reaches
        // the ordinary upload path.
        if (InitializeChecks::acceptNeverDownloaded(m_p.dialogs, m_p.connection.header))
            initializeAfterWarning();
        return;
    }
    // Busy is set before the announcement and upload, and cleared once upload returns.
    m_p.dialogs.setBusy(true);
    InitializeChecks::announceUpload(m_p.dialogs);
    upload();
    m_p.dialogs.setBusy(false);
}

// This path asks for confirmation a second time but skips checkChannelsAndPeriod and
// checkPeriodSeconds. Afterwards the Setup tab's Download is no longer offered.
void InitializeCommand::initializeAfterWarning()
{
    if (!m_p.connection.confirmedLogger())
        return;
    if (!m_p.connection.state.loggerConnected) {
        DownloadCommand::showNoLoggerConnected(m_p.dialogs);
        return;
    }
    if (!confirmUpload())
        return;
    upload();
    DownloadCommand::offerSetupDownload(m_p.ui, false);
}

// The checks stop at the first failure: highest channel within 1..8 (otherwise reset to 0), the
// shown period against its unit, monitor warnings, at least one selected channel, a non-empty
// period field, and then a chosen unit. For example, highestChannel 9 becomes 0 and the operator
// is asked to select channels.
bool InitializeCommand::checkChannelsAndPeriod()
{
    SetupState &s = m_p.setup;
    const auto refuse = [this](const QString &text, const QString &title) {
        m_p.dialogs.Message_Box(text, int(Dialogs::OkOnly) | Dialogs::Critical, title);
        return false;
    };
    const QString selectChannels = QStringLiteral("Please select the active channels.");
    const QString selectTitle = QStringLiteral("Select active of channels");
    if (s.highestChannel < 1 || s.highestChannel > 8) {
        s.highestChannel = 0;
        return refuse(selectChannels, selectTitle);
    }
    // The figures follow the field and unit as shown, however they were set;
    // a period out of its unit's range goes no further.
    ScanPeriodRules &period = m_p.setupRules.scanPeriod();
    // The period is recomputed only when both a unit and a period text exist, so the empty cases
    // fall through to their own messages below. rejectPeriod reports the failure itself, so refuse
    // is not used here.
    if (period.selectedUnit() != ScanPeriodRules::Unit::None && !m_p.ui.TxtScanPeriod->text().isEmpty()) {
        const SetupCalculations::PeriodCheck check = period.recomputeShown();
        if (check != SetupCalculations::PeriodCheck::Accepted) {
            period.rejectPeriod(period.selectedUnit(), check);
            return false;
        }
    }
    if (!acceptMonitorWarnings())
        return false;
    bool anySelected = false;
    // Channels are indexed 1..8, so index 0 of channelSelect is never read here.
    for (int channel = 1; channel <= 8; ++channel)
        anySelected = anySelected || s.channelSelect[channel] == SetupState::Selected;
    if (!anySelected)
        return refuse(selectChannels, selectTitle);
    if (m_p.ui.TxtScanPeriod->text().isEmpty())
        return refuse(QStringLiteral("Please enter the scan period."), QStringLiteral("Select scan period"));
    if (!m_p.ui.OptHrs->isChecked() && !m_p.ui.OptMins->isChecked() && !m_p.ui.OptSecs->isChecked())
        return refuse(QStringLiteral("Please enter the scan period unit of measure."),
                      QStringLiteral("Select unit of measure"));
    return true;
}

bool InitializeCommand::acceptMonitorWarnings()
{
    // Position 9 holds the monitor's readings, separate from channels 1..8. The qMax calls pass
    // channel 1 while no monitor channel is chosen (0), and pass a negative period as 0.
    if (m_p.setup.channelSelect[MonitorPosition] != SetupState::Selected)
        return true;
    // The monitor's place is selected: warn even before a monitor channel is chosen.
    return InitializeChecks::acceptMonitorWarnings(m_p.dialogs, qMax(1, int(m_p.setup.monitorChannel)),
                                                   quint32(qMax(0, m_p.setup.periodSeconds)));
}

void InitializeCommand::prepareUpload()
{
    const QString units = m_p.connection.header.channel[0].engUnits;
    // Any units containing "ph" in any letter case qualify, such as "pH", but only while the
    // remote display box is ticked and a handler has been set.
    if (m_p.ui.chkRemoteDisplay->isChecked() && units.contains(QStringLiteral("ph"), Qt::CaseInsensitive)
        && m_openPhSetup)
        m_openPhSetup();
    // Refreshing these values here means confirmUpload and testSetup read the current figures.
    m_p.defaults.loadWaitPeriod();
    m_p.setupRules.setNumberActiveChannels();
}

bool InitializeCommand::confirmUpload()
{
    // The text is built from the same TestSetup that upload sends, plus the factory start pointer,
    // the wait seconds and the start time.
    const QString text = InitializeChecks::confirmationText(
        testSetup(), m_p.connection.initializer.factory().startPointer, quint32(qMax(0, m_p.state.waitSeconds)),
        m_p.setup.startTime);
    return InitializeChecks::confirmUpload(m_p.dialogs, text);
}

bool InitializeCommand::checkPeriodSeconds()
{
    m_p.setupRules.scanPeriod().SubLoggingDuration();
    if (m_p.ui.OptStartNow->isChecked())
        takeStartAndStopFromDisplays();
    // The period is counted in whole seconds, so "below 0.1 s" is zero too.
    if (m_p.setup.periodSeconds > 0)
        return true;
    m_p.dialogs.Message_Box(
        QStringLiteral("Scan period cannot be zero, please re-enter scan period and time interval"),
        Dialogs::OkOnly, QStringLiteral("Scan Period invalid"));
    return false;
}

void InitializeCommand::takeStartAndStopFromDisplays()
{
    // Only texts that parse to a valid date-time replace the stored times; an unparseable label
    // keeps the earlier value.
    const QDateTime start = ClockDisplay::dateTimeFromText(m_p.ui.LblStartTime->text());
    const QDateTime stop = ClockDisplay::dateTimeFromText(m_p.ui.LblStopTime->text());
    if (start.isValid())
        m_p.setup.startTime = start;
    if (stop.isValid())
        m_p.setup.stopTime = stop;
}

TestSetup InitializeCommand::testSetup() const
{
    const SetupState &s = m_p.setup;
    TestSetup t;
    // Negative counts are clamped to 0 before the unsigned conversion, so -5 becomes 0 rather than
    // a huge number.
    t.periodSeconds = quint32(qMax(0, s.periodSeconds));
    t.waitSeconds = quint32(qMax(0, m_p.state.waitSeconds));
    t.scans = quint32(qMax(0, s.maxScans));
    t.stopTime = s.stopTime;
    // SetupState is 1-based and TestSetup is 0-based: channel 3 goes to channelSelect[2] as Active
    // or 0.
    for (int channel = 1; channel <= TestSetup::Channels; ++channel)
        t.channelSelect[channel - 1] = s.channelSelect[channel] == SetupState::Selected ? TestSetup::Active : 0;
    t.highestChannel = s.highestChannel;
    t.monitorChannel = s.monitorChannel;
    t.calInterval = quint32(qMax(0, s.calInterval));
    t.projectIdent = s.projectIdent;
    t.timeZoneOffset = m_p.state.gmtDelta;
    return t;
}

void InitializeCommand::upload()
{
    Ui::FrmStartup &ui = m_p.ui;
    // The tab control is disabled while subInitLogger runs and is enabled again whether or not it
    // succeeded. The message and the switch to the Waiting tab happen only on success.
    ui.SSTab1->setEnabled(false);
    // The initialization ends by telling the operator to reconnect the
    // logger: that text goes to the message line of the Waiting tab, which is
    // brought up, as the logger is to be reconnected and read again.
    LoggerInitializer &initializer = m_p.connection.initializer;
    initializer.setSetup(testSetup());
    initializer.subInitLogger();
    ui.SSTab1->setEnabled(true);
    if (initializer.initialized()) {
        ui.LblMessage3->setText(initializer.closingText().trimmed());
        ui.SSTab1->setCurrentIndex(MainTab::Waiting);
    }
}
