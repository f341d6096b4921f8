/*
 * Saves the logger's header to a file, or loads a header file into the logger. checkFile returns
 * -1 when the file suits the action and an exit code otherwise. run builds HeaderFileCommands over
 * the connection and the dialogs, gives the file dialog the absolute path, and maps the result and
 * the link flags to an exit code.
 */
#include "cli/CliHeaderFile.h"

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/InterruptWatcher.h"
#include "logger/HeaderFileCommands.h"
#include "logger/LoggerConnection.h"
#include "platform/qt/QtEventLoop.h"

#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

namespace {

// The action word is the first argument; parse accepts only save and load, so any word other than
// save means load.
bool saving(const CliOptions &options)
{
    return options.arguments.value(0) == u"save";
}

} // namespace

int CliHeaderFile::checkFile(const CliOptions &options)
{
    const QFileInfo file(options.arguments.value(1));
    if (saving(options)) {
        // An existing target is replaced only with --yes.
        if (file.exists() && !options.yes) {
            std::fprintf(stderr, "datalogger-cli: %s exists; --yes replaces it\n", qPrintable(file.filePath()));
            return ExitCode::Refused;
        }
        return -1;
    }
    if (!file.isFile() || !file.isReadable()) {
        std::fprintf(stderr, "datalogger-cli: cannot read the header file %s\n", qPrintable(file.filePath()));
        return ExitCode::Usage;
    }
    return -1;
}

int CliHeaderFile::run(CliSession &session, const CliOptions &options, CliDialogs &dialogs)
{
    LoggerConnection &c = session.connection();
    HeaderFileCommands commands({c, dialogs, [&session] { return session.dataFolder(); },
                                 [&session] { return session.loop().now(); }});
    const QString path = QFileInfo(options.arguments.value(1)).absoluteFilePath();
    // The commands ask for the file through the dialogs, which answer with this path; a relative
    // argument is made absolute first.
    dialogs.setFilePath(path);
    bool done = false;
    // Ctrl+C stops a load between two header lines, never inside one.
    InterruptWatcher watcher([&c] { c.state.interrupted = true; });
    // Cleared before the run, so the flag read afterwards reflects this command only.
    c.state.commAbort = false;
    session.run([&] { done = saving(options) ? commands.saveHeaderFile() : commands.loadHeaderFile(); });
    // Success comes first; otherwise Ctrl+C, then a link abort, and else a refusal, such as a safe
    // answer to a question or a failed file dialog.
    const int code = done                   ? ExitCode::Done
                     : c.state.interrupted ? ExitCode::Interrupted
                     : c.state.commAbort   ? ExitCode::LinkFailure
                                           : ExitCode::Refused;
    if (code == ExitCode::Refused)
        std::fprintf(stderr, "datalogger-cli: header %s %s: nothing was %s\n", qPrintable(options.arguments.value(0)),
                     qPrintable(options.arguments.value(1)), saving(options) ? "saved" : "written to the logger");
    if (options.json)
        CliOutput::printJson(QJsonObject{{"command", QStringLiteral("header")},
                                         {"action", options.arguments.value(0)},
                                         {"file", path},
                                         {"done", done},
                                         {"exitCode", code},
                                         {"boxes", dialogs.boxes()}});
    else if (done)
        CliOutput::printLine(saving(options) ? QStringLiteral("Saved the logger's header to ") + path
                                             : QStringLiteral("Loaded ") + path + QStringLiteral(" into the logger"));
    return code;
}
