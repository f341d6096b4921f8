/*
 * Runs one of three maintenance actions on the logger inside a session: force stop for stop, reset
 * for reset, and low power for any other command name. The exit code and the JSON or text report
 * follow from the dialogs' refusal and the link abort flag.
 */
#include "cli/CliMaintenance.h"

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/ExitCode.h"
#include "logger/LoggerConnection.h"

#include <QJsonObject>

int CliMaintenance::run(CliSession &session, const CliOptions &options, CliDialogs &dialogs)
{
    LoggerConnection &c = session.connection();
    MaintenanceButtons &buttons = c.buttons;
    // Cleared first, so a link abort read afterwards belongs to this action.
    c.state.commAbort = false;
    session.run([&] {
        if (options.command == u"stop")
            buttons.cmdForceStop();
        else if (options.command == u"reset")
            buttons.cmdResetLogger();
        else
            buttons.cmdLoPower();
    });
    // A safe answer to any box outranks a link abort.
    const int code = dialogs.refused()     ? ExitCode::Refused
                     : c.state.commAbort ? ExitCode::LinkFailure
                                         : ExitCode::Done;
    if (options.json)
        CliOutput::printJson(QJsonObject{{"command", options.command},
                                         {"done", code == ExitCode::Done},
                                         {"exitCode", code},
                                         {"boxes", dialogs.boxes()}});
    else if (code == ExitCode::Done)
        CliOutput::printLine(options.command + QStringLiteral(": done"));
    return code;
}
