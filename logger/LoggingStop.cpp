/*
 * Asks the operator before anything disturbs a logger that is logging. stopped reads the logger's
 * status byte and prompts only when logging is active, then switches logging off and reports
 * whether the link survived. operatorAgrees asks its two questions in turn and never touches the
 * logger itself.
 */
#include "logger/LoggingStop.h"

#include "logger/LoggerConnection.h"
#include "platform/Dialogs.h"

bool LoggingStop::stopped(LoggerConnection &connection, Dialogs &dialogs, const QString &action)
{
    StatusByteCommands &status = connection.statusByte;
    // An idle logger needs no question, so the caller goes ahead at once.
    if (!status.loggingActive())
        return true;
    const QString CrLf = QStringLiteral("\r\n");
    if (dialogs.Message_Box(QStringLiteral("Logging is enabled.") + CrLf + action
                                + QStringLiteral(" would corrupt the running test.") + CrLf + CrLf
                                + QStringLiteral("Do you want to turn off logging now?"),
                            int(Dialogs::OkCancel) | Dialogs::Question | Dialogs::DefaultButton2,
                            QStringLiteral("Stop Logging?"))
        != Dialogs::Ok)
        return false;
    // Logging is switched off through the status byte. If the link aborts during that write, the
    // logger's state is unknown, so the caller is told to write nothing.
    status.subDisableLogging();
    return !connection.state.commAbort;
}

bool LoggingStop::operatorAgrees(Dialogs &dialogs, const QString &confirmTitle)
{
    const QString Cr = QStringLiteral("\r");
    const QString CrLf = QStringLiteral("\r\n");
    const int answer = dialogs.Message_Box(
        QStringLiteral("Logging is enabled.") + CrLf + QStringLiteral("Logging must be turned off before continuing.")
            + Cr + QStringLiteral("You must re-initialize the logger to continue logging!") + Cr
            + QStringLiteral("Download data if necessary!") + CrLf + CrLf
            + QStringLiteral("Do you want to turn off logging now?"),
        Dialogs::OkCancel, QStringLiteral("Stop Logging?"));
    // Only an explicit Cancel ends here. Any other answer leads to the beep and the confirming
    // Yes/No question.
    if (answer == Dialogs::Cancel)
        return false;
    dialogs.beep();
    return dialogs.Message_Box(QStringLiteral("Do you really want to stop the logger?"),
                               int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2, confirmTitle)
        == Dialogs::Yes;
}
