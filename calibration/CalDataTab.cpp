/*
 * Drives the "Cal Data" tab: the constructor wires the grid's double-click and the two buttons,
 * then fills the grid from the connection's header. A double-click highlights a channel row, hands
 * its number to the calibration window and runs Perform Calibration, which asks for the logger
 * confirmation, the calibration password and, for a logging logger, a stop before showing the
 * window modally. Save to logger asks for the password and a yes, composes all channels' lines
 * before sending any, writes them with per-channel progress, logs the channels written, then
 * rereads the header and refills the grid. The calibration window arrives later through
 * setCalWindow.
 */
#include "calibration/CalDataTab.h"

#include "calibration/AllChannelsWriter.h"
#include "calibration/CalDataGrid.h"
#include "calibration/ChannelBlockWriter.h"
#include "console/AccessControl.h"
#include "console/MainTab.h"
#include "console/MainWindowState.h"
#include "link/LoggerBusy.h"
#include "wire/WireFormats.h"
#include "logger/LoggerConnection.h"
#include "logger/LoggingStop.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// The line break used inside message-box texts.
const QString Cr = QStringLiteral("\r");

} // namespace

CalDataTab::CalDataTab(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_p(parts)
{
    Controls &ui = m_p.ui;
    // Only the row matters: it is the channel number, as row 0 holds the headings.
    connect(&ui.grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { MFGCal_DblClick(row); });
    connect(&ui.perfCal, &QAbstractButton::clicked, this, &CalDataTab::CmdPerfCal_Click);
    connect(&ui.saveToLogger, &QAbstractButton::clicked, this, &CalDataTab::cmdSaveToLogger_Click);
    // The grid's corner button selects every cell.
    for (QAbstractButton *corner : ui.grid.findChildren<QAbstractButton *>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    // Without the calibration window there is nothing to perform.
    ui.perfCal.setEnabled(false);
    // The channel label and progress bar appear only while Save to logger writes.
    showChannelProgress(false);
    CalDataGrid::fill(ui.grid, m_p.connection.header);
}

void CalDataTab::setCalWindow(CalWindowHooks hooks)
{
    m_calWindow = std::move(hooks);
    // present() alone decides whether Perform Calibration can be clicked.
    m_p.ui.perfCal.setEnabled(m_calWindow.present());
}

void CalDataTab::tabSelected()
{
    // Releases the row a double-click highlighted; calGridRow itself keeps its value.
    CalDataGrid::highlight(m_p.ui.grid, m_p.state.calGridRow, false);
    subShowCalData();
}

void CalDataTab::subShowCalData()
{
    m_p.dialogs.setBusy(true);
    CalDataGrid::fill(m_p.ui.grid, m_p.connection.header);
    m_p.dialogs.setBusy(false);
    // The grid is filled even when no logger is connected; the view then moves to the DataLogger
    // tab.
    if (!m_p.connection.state.loggerConnected)
        m_p.ui.tabs.setCurrentIndex(MainTab::DataLogger);
}

// The serial-number confirmation every calibration command runs first.
bool CalDataTab::confirmedLogger()
{
    bool confirmed = false;
    // True only when runCommand succeeds and the confirmation run inside it returned true.
    return LoggerBusy::runCommand(m_p.connection.link.sequences(), m_p.dialogs,
                                [this, &confirmed] { confirmed = m_p.connection.confirmedLogger(); })
        && confirmed;
}

void CalDataTab::MFGCal_DblClick(int row)
{
    if (!confirmedLogger())
        return;
    // Rows outside 1 to LastChannelRow, the heading row included, do nothing once the logger is
    // confirmed.
    if (row < 1 || row > CalDataGrid::LastChannelRow)
        return;
    QTableWidget &grid = m_p.ui.grid;
    CalDataGrid::highlight(grid, m_p.state.calGridRow, false);
    CalDataGrid::highlight(grid, row, true);
    // Stored so the next double-click or tab selection can release this row.
    m_p.state.calGridRow = qint16(row);
    grid.setCurrentCell(row, 0);
    grid.viewport()->update();
    if (!m_calWindow.present())
        return;
    // The row number goes to the window as the channel number.
    m_calWindow.setChannelBox(QString::number(row));
    CmdPerfCal_Click();
}

void CalDataTab::CmdPerfCal_Click()
{
    if (!confirmedLogger())
        return;
    if (!m_p.state.passwordOK) {
        // Accepted now: the command starts again from the confirmation.
        if (m_p.access.askCalibrationPassword())
            CmdPerfCal_Click();
        // A refused password ends the command here.
        return;
    }
    // Only a logger whose status byte reports logging must be stopped; a refusal abandons the
    // command.
    if (m_p.connection.statusByte.loggingActive() && !stopLoggingAccepted())
        return;
    if (m_calWindow.present())
        m_calWindow.showModal();
}

// Calibrating a logging logger would mix two calibrations in one test: the
// operator stops it first, or nothing happens.
bool CalDataTab::stopLoggingAccepted()
{
    if (!LoggingStop::operatorAgrees(m_p.dialogs, QStringLiteral("Stop for Calibration?")))
        return false;
    bool stopped = false;
    LoggerBusy::runCommand(m_p.connection.link.sequences(), m_p.dialogs, [this, &stopped] {
        m_p.connection.statusByte.subDisableLogging();
        // False when the link aborted during the disable, so the calibration window stays closed.
        stopped = !m_p.connection.state.commAbort;
        // The decoded state follows the logger, for the calibration window's checks.
        if (stopped)
            m_p.connection.statusByte.subSBRead();
    });
    return stopped;
}

void CalDataTab::cmdSaveToLogger_Click()
{
    // As in CmdPerfCal_Click, an accepted password reruns the command from the top; no logger
    // confirmation is asked here.
    if (!m_p.state.passwordOK) {
        if (m_p.access.askCalibrationPassword())
            cmdSaveToLogger_Click();
        return;
    }
    if (m_p.dialogs.Message_Box(QStringLiteral("Are you sure you want to write to the logger?"),
                                int(Dialogs::YesNo) | Dialogs::Question, QStringLiteral("Write All Data"))
        != Dialogs::Yes)
        return;
    // The whole save runs as one command on the link's sequences.
    LoggerBusy::runCommand(m_p.connection.link.sequences(), m_p.dialogs, [this] { saveAllChannels(); });
}

void CalDataTab::saveAllChannels()
{
    LoggerConnection &connection = m_p.connection;
    // Every line is made before the first is sent: a value that cannot be
    // written leaves the logger as it was.
    const auto plan = AllChannelsWriter::compose(connection.header, m_p.loop.now().date());
    // A plan that cannot be composed ends the save before any line is sent or any progress shown.
    if (!plan) {
        ChannelBlockWriter::showUnwritableValues(m_p.dialogs);
        return;
    }
    showChannelProgress(true);
    m_p.dialogs.setBusy(true);
    Controls &ui = m_p.ui;
    AllChannelsWriter writer(connection.transport, connection.state);
    // The first callback marks a new channel, its index counted from 0 (index 0 shows "Ch1:") and
    // restarts the bar; the second moves the bar within that channel.
    const AllChannelsWriter::Result result = writer.write(
        connection.header, *plan,
        {[&ui](int index) {
             ui.chanNum.setText(QStringLiteral("Ch") + QString::number(index + 1) + QStringLiteral(":"));
             ui.progress.setValue(0);
         },
         [&ui](int value) { ui.progress.setValue(value); }});
    m_p.dialogs.setBusy(false);
    // The channels written whole are in the logger, whatever happened next.
    appendToLog(result.written);
    // After a failed line the method returns before hiding the progress controls and before
    // rereading the header.
    if (result.failedAddress) {
        ChannelBlockWriter::showFailedLine(m_p.dialogs, connection.state, *result.failedAddress);
        return;
    }
    // Read back so the grid shows what the logger now holds.
    connection.headerReader.subReadHeader();
    showChannelProgress(false);
    subShowCalData();
}

void CalDataTab::appendToLog(const QList<CalibrationLog::Entry> &entries)
{
    // The logger written, as read from it: a serial number recalled from a
    // calibration file names another logger.
    const LoggerHeader &header = m_p.connection.header;
    const QString serial = header.serialInLogger.isEmpty() ? header.serialNumber : header.serialInLogger;
    QString error;
    // append succeeds on an empty list without touching the file, hence the check on entries
    // before the callback.
    if (CalibrationLog::append(m_p.state.defaultPath, serial, entries, m_p.loop.now(), &error)) {
        // The callback is optional and called only when set.
        if (m_logAppended && !entries.isEmpty())
            m_logAppended(QDir(m_p.state.defaultPath).filePath(CalibrationLog::fileName()));
        return;
    }
    // Reached only when the append fails; the error text from append follows the file name.
    m_p.dialogs.Message_Box(
        QStringLiteral("The calibration was written to the logger, but it could not be added to the "
                       "calibration log ")
            + CalibrationLog::fileName() + QStringLiteral(":") + Cr + error,
        int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Calibration Log"));
}

void CalDataTab::showChannelProgress(bool shown)
{
    m_p.ui.chanNum.setVisible(shown);
    // The label and bar are shown and hidden together.
    m_p.ui.progress.setVisible(shown);
}
