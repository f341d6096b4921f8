/*
 * Runs the download command on a connected logger. It points the download's hooks at the chosen
 * folder and options, ties progress and Ctrl+C to the download, and inside the session runs the
 * checks and then the read. Deed confirmations on the dialogs stand in for the operator's
 * acknowledgement and cancel. After the session, the ending decides the exit code. A complete
 * download is passed to the archive, and the files that exist under the base name are reported as
 * JSON or as text lines.
 */
#include "cli/CliDownload.h"

#include "cli/CliArchive.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliProgress.h"
#include "cli/CliSession.h"
#include "cli/CliOutput.h"
#include "cli/ExitCode.h"
#include "cli/InterruptWatcher.h"
#include "logger/LoggerConnection.h"
#include "logger/download/DownloadChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

namespace {

const QString CancelTitle = QStringLiteral("Cancel Download Alert");
const QString AcknowledgeTitle = QStringLiteral("Data Download");

// Gives each ending the word used in the JSON and text output; an empty string comes back only for
// a value outside the listed ones.
QString endingName(DataDownload::Ending ending)
{
    switch (ending) {
    case DataDownload::Ending::NotStarted: return QStringLiteral("not-started");
    case DataDownload::Ending::Complete: return QStringLiteral("complete");
    case DataDownload::Ending::Cancelled: return QStringLiteral("cancelled");
    case DataDownload::Ending::Aborted: return QStringLiteral("aborted");
    case DataDownload::Ending::SyncCancelled: return QStringLiteral("sync-cancelled");
    case DataDownload::Ending::WriteFailed: return QStringLiteral("write-failed");
    }
    return QString();
}

// Only a complete download is Done and only one that never started is Refused; every other ending,
// cancelled or failed, is DownloadEnded.
int exitCodeOf(DataDownload::Ending ending)
{
    switch (ending) {
    case DataDownload::Ending::Complete: return ExitCode::Done;
    case DataDownload::Ending::NotStarted: return ExitCode::Refused;
    default: return ExitCode::DownloadEnded;
    }
}

// A file that does not exist appears as JSON null rather than as a path.
QJsonValue fileValue(const QString &path)
{
    return QFileInfo::exists(path) ? QJsonValue(path) : QJsonValue();
}

bool checksAccepted(LoggerConnection &c, CliDialogs &dialogs)
{
    // Asking for the download is the acknowledgement its box waits for.
    dialogs.confirmByDeed(AcknowledgeTitle);
    // The checks run in order and stop at the first refusal: a confirmed logger, then the header
    // version, any previous download, and the acknowledgement box.
    return c.confirmedLogger() && DownloadChecks::acceptHeaderVersion(dialogs, c.header)
        && DownloadChecks::acceptPreviousDownload(dialogs, c.header)
        && DownloadChecks::acknowledgeDownload(dialogs);
}

} // namespace

int CliDownload::run(CliSession &session, const CliOptions &options, CliDialogs &dialogs,
                     CliProgress &progress)
{
    LoggerConnection &c = session.connection();
    // A relative --out is made absolute, so the folder handed to the hooks and the reported paths
    // are full paths.
    const QString folder = QDir(options.out.isEmpty() ? session.dataFolder() : options.out).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "datalogger-cli: cannot create the folder %s\n", qPrintable(folder));
        return ExitCode::Usage;
    }
    DataDownload::Hooks hooks = c.downloadHooks();
    hooks.fileOptions = [folder, &options] {
        return DownloadFiles::Options{folder, true, options.raw, options.tidy};
    };
    hooks.downloadNotes = [&options] { return options.notes; };
    hooks.resumeMode = [&options] {
        return options.resume ? DataDownload::ResumeMode::Require : DataDownload::ResumeMode::Never;
    };
    hooks.statusLine = [&session] { return session.statusLine(); };
    hooks.alertText = [&session] { return session.alertText(); };
    c.download.setHooks(hooks);
    // The download's save dialog is answered with the name it proposes, not with a path set by an
    // option.
    dialogs.setAcceptProposedFile(true);

    bool recorded = false;
    // The download object outlives this command: its listeners go with the
    // locals they write to.
    QObject context;
    QObject::connect(&c.download, &DataDownload::progressRange, &context,
                     [&progress](qint64 maximum) { progress.start(QStringLiteral("Downloading"), maximum); });
    QObject::connect(&c.download, &DataDownload::progressChanged, &context,
                     [&progress](qint64 value, qint64) { progress.update(value); });
    // Read after the session, to tell a run stopped by Ctrl+C apart from one refused by a check.
    bool interrupted = false;
    InterruptWatcher watcher([&] {
        interrupted = true;
        // Ctrl+C is the operator's own confirmation of the cancel, and ends
        // the wait for a line at once: a silent logger keeps nobody waiting.
        dialogs.confirmByDeed(CancelTitle);
        c.state.cancelDownload = true;
        c.state.interrupted = true;
        c.link.sequences().abandonRunning();
    });

    QObject::connect(&c.download, &DataDownload::downloadRecorded, &context, [&recorded] { recorded = true; });
    bool started = false;
    session.run([&] {
        if (!checksAccepted(c, dialogs) || interrupted)
            return;
        started = true;
        // The cancel flag is cleared before the read, so an earlier setting cannot end it at once.
        // It is cleared again after the read, so it does not carry into later work on the
        // connection.
        c.state.cancelDownload = false;
        c.download.subReadData();
        c.state.cancelDownload = false;
    });
    progress.finish();
    if (!started) {
        // A run that never started is Refused when the operator interrupted or a box got its safe
        // answer; otherwise it counts as a link failure, such as a logger that was not confirmed.
        const int code = interrupted || dialogs.refused() ? ExitCode::Refused : ExitCode::LinkFailure;
        if (options.json)
            CliOutput::printJson(QJsonObject{{"command", QStringLiteral("download")},
                                             {"done", false},
                                             {"ending", endingName(DataDownload::Ending::NotStarted)},
                                             {"exitCode", code},
                                             {"boxes", dialogs.boxes()}});
        return code;
    }

    const DataDownload::Ending ending = c.download.ending();
    const bool complete = ending == DataDownload::Ending::Complete;
    // The files of a download that did not complete carry the aborted suffix, so every path
    // reported below is built from this base.
    const QString base = c.download.baseName() + (complete ? QString() : DownloadFiles::AbortedSuffix);
    // A complete download goes into the archive from its tidy file (counts,
    // computed times, events), else from its CSV.
    QJsonObject archived{{"imported", false}};
    // Archiving happens only for a complete download; otherwise the archive entry stays imported
    // false.
    if (complete) {
        const QString tidy = base + TidyFiles::TidyExtension;
        archived = CliArchive::archiveDownload(options, session.dataFolder(),
                                               QFileInfo(tidy).isFile() ? tidy : base + QStringLiteral(".CSV"), dialogs);
    }
    QJsonObject result{
        {"command", QStringLiteral("download")},
        {"done", complete},
        {"ending", endingName(ending)},
        {"csv", fileValue(base + QStringLiteral(".CSV"))},
        {"raw", fileValue(base + QStringLiteral(".RAW"))},
        {"tidy", fileValue(base + TidyFiles::TidyExtension)},
        {"events", fileValue(base + TidyFiles::EventsExtension)},
        {"metadata", fileValue(base + TidyExport::MetadataExtension)},
        {"recorded", recorded},
        {"resumed", !c.download.resumedFrom().isEmpty()},
        {"resumedFrom", fileValue(c.download.resumedFrom())},
        {"interrupted", interrupted},
        // The rate the line was read at: 115200 when the switch reached the logger.
        {"baud", c.link.state().portSettings.section(u',', 0, 0).toInt()},
        {"exitCode", exitCodeOf(ending)},
        {"boxes", dialogs.boxes()},
        {"archive", archived},
    };
    if (options.json) {
        CliOutput::printJson(result);
    } else if (ending != DataDownload::Ending::NotStarted) {
        std::printf("%s: %s\n", qPrintable(endingName(ending)),
                    qPrintable(result["csv"].toString(result["raw"].toString())));
        // One path a line: a download's base may end in a blank.
        if (result["tidy"].isString())
            std::printf("tidy: %s\n", qPrintable(result["tidy"].toString()));
        if (result["resumedFrom"].isString())
            std::printf("resumed from: %s\n", qPrintable(result["resumedFrom"].toString()));
    }
    // The exit code follows the ending alone; the archive outcome does not change it.
    return exitCodeOf(ending);
}
