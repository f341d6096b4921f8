// datalogger-cli: the logger's commands without windows, for scripts and
// unattended stations. See the README for the commands, the JSON output and
// the exit codes.
#include "cli/CliArchive.h"
#include "cli/CliConvert.h"
#include "cli/CliDialogs.h"
#include "cli/CliDownload.h"
#include "cli/CliHeaderFile.h"
#include "cli/CliInit.h"
#include "cli/CliMaintenance.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliPorts.h"
#include "cli/CliProgress.h"
#include "cli/CliRealtime.h"
#include "cli/CliSession.h"
#include "cli/ExitCode.h"
#include "cli/StatusReport.h"
#include "logger/LoggerConnection.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Lists the serial ports without opening a session or any port. In JSON mode the list is wrapped
// under "ports", so the output is always one object.
int ports(const CliOptions &options)
{
    const QJsonArray list = CliPorts::list();
    if (options.json)
        CliOutput::printJson(QJsonObject{{"ports", list}});
    else
        std::fputs(qPrintable(CliPorts::text(list)), stdout);
    return ExitCode::Done;
}

int status(CliSession &session, const CliOptions &options)
{
    // The status byte read once more now the live block is in, as the window
    // reads it after a connection: its alert then names the scan of the event.
    LoggerConnection &c = session.connection();
    // Run through the session so the read is the link's one sequence; the report below then uses
    // the refreshed status byte.
    session.run([&c] { c.statusByte.subSBRead(); });
    const QJsonObject report = StatusReport::build(session.connection(), session.device(), session.settings());
    if (options.json)
        CliOutput::printJson(report);
    else
        std::fputs(qPrintable(StatusReport::text(report)), stdout);
    return ExitCode::Done;
}

int runOnLogger(const CliOptions &options, CliDialogs &dialogs)
{
    // convert and archive work on files and the archive only, so they are sent off before a
    // session exists and never touch a port.
    if (options.command == u"convert")
        return CliConvert::run(options, dialogs);
    if (options.command == u"archive")
        return CliArchive::run(options, dialogs);
    // Progress goes to stderr so stdout keeps only the command's result; --quiet switches it off.
    CliProgress progress(stderr, !options.quiet);
    CliSession session(options, dialogs, progress);
    const int connected = session.connect();
    // When connecting fails, JSON mode still prints one object: done is false, and it gives the
    // exit code and the same reason already printed on stderr.
    if (connected != ExitCode::Done) {
        if (options.json)
            CliOutput::printJson(QJsonObject{{"command", options.command},
                                             {"done", false},
                                             {"exitCode", connected},
                                             {"error", session.error()}});
        return connected;
    }
    if (options.command == u"status")
        return status(session, options);
    if (options.command == u"download")
        return CliDownload::run(session, options, dialogs, progress);
    if (options.command == u"init")
        return CliInit::run(session, options, dialogs);
    if (options.command == u"header")
        return CliHeaderFile::run(session, options, dialogs);
    if (options.command == u"stop" || options.command == u"reset" || options.command == u"low-power")
        return CliMaintenance::run(session, options, dialogs);
    // Every command name not matched above falls through to CliRealtime.
    return CliRealtime::run(session, options);
}

int runCommand(const CliOptions &options)
{
    if (options.command == u"ports")
        return ports(options);
    if (options.command == u"header") {
        // The header file is checked before any port is opened. A non-negative result is the exit
        // code to end with, and a negative one means go on.
        const int refused = CliHeaderFile::checkFile(options);
        if (refused >= 0)
            return refused;
    }
    CliDialogs dialogs(options.yes);
    const int code = runOnLogger(options, dialogs);
    // The hint is printed only when the refusal came from a question the dialogs answered No or
    // Cancel, and --yes was not given.
    if (code == ExitCode::Refused && dialogs.refused() && !options.yes)
        std::fputs("datalogger-cli: a question was answered the safe way (No, Cancel); --yes accepts the "
                   "questions\n",
                   stderr);
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KORVAN Data Logger Software"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DATALOGGER_VERSION));
    // Parsing sees the arguments only after QCoreApplication has taken its own out of them.
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments());
    if (options.exitNow) {
        // A message with exit code 0 goes to stdout, and any other to stderr, before any command
        // runs.
        std::fputs(qPrintable(options.message), options.exitCode ? stderr : stdout);
        return options.exitCode;
    }
    return runCommand(options);
}
