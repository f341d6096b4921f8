/*
 * Handles the Stop Logging button. With no logger connected it only says so; otherwise the stop
 * runs as a command through LoggerBusy::runCommand on the link's sequences. stopFlow confirms the
 * logger and rereads its status byte, then refuses when it is not logging. Otherwise it asks the
 * operator, disables logging, and rereads the status to refresh the view unless the link has
 * aborted.
 */
#include "console/StopLoggingCommand.h"

#include "console/DownloadCommand.h"
#include "link/LoggerBusy.h"
#include "logger/LoggerConnection.h"
#include "logger/LoggingStop.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>

StopLoggingCommand::StopLoggingCommand(QAbstractButton &button, LoggerConnection &connection, Dialogs &dialogs,
                                       QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_dialogs(dialogs)
{
    connect(&button, &QAbstractButton::clicked, this, &StopLoggingCommand::CmdStopLogging_Click);
}

void StopLoggingCommand::CmdStopLogging_Click()
{
    if (!m_connection.state.loggerConnected) {
        DownloadCommand::showNoLoggerConnected(m_dialogs);
        return;
    }
    LoggerBusy::runCommand(m_connection.link.sequences(), m_dialogs, [this] { stopFlow(); });
}

void StopLoggingCommand::stopFlow()
{
    if (!m_connection.confirmedLogger())
        return;
    // The logger's state now: a test may have ended since the header was read.
    StatusByteCommands &status = m_connection.statusByte;
    status.subSBRead();
    // After an aborted exchange, no further command is sent.
    if (m_connection.state.commAbort)
        return;
    if (!status.loggingActive()) {
        m_dialogs.Message_Box(QStringLiteral("The logger is not logging."), int(Dialogs::OkOnly) | Dialogs::Information,
                              QStringLiteral("Stop Logging"));
        return;
    }
    if (!LoggingStop::operatorAgrees(m_dialogs, QStringLiteral("Stop the Logger?")))
        return;
    status.subDisableLogging();
    // The status view follows the status byte the logger now reports.
    if (!m_connection.state.commAbort)
        status.subSBRead();
}
