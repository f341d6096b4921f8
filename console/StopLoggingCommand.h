#pragma once

#include <QObject>

class Dialogs;
class LoggerConnection;
class QAbstractButton;

// "Stop Logging" on the Data Logger tab: ends the logger's test after the
// questions every stopping path asks, and shows the logger's new state.
class StopLoggingCommand : public QObject
{
    Q_OBJECT

public:
    StopLoggingCommand(QAbstractButton &button, LoggerConnection &connection, Dialogs &dialogs,
                       QObject *parent = nullptr);

    void CmdStopLogging_Click();

private:
    void stopFlow();

    LoggerConnection &m_connection;
    Dialogs &m_dialogs;
};
