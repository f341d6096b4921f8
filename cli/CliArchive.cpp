/*
 * Carries out the archive command of the command-line tool and archives a download just written.
 * run finds the archive from --archive or the stored setting and opens it. It then dispatches on
 * the first argument: import, export, and anything else lists. Problems go to stderr with the
 * tool's prefix and map to ExitCode values, and JSON goes through CliOutput when asked for.
 */
#include "cli/CliArchive.h"

#include "app/DemoLogger.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveExport.h"
#include "archive/ArchiveFiles.h"
#include "archive/ArchiveList.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/ExitCode.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

namespace {

void complain(const QString &text)
{
    std::fprintf(stderr, "datalogger-cli: %s\n", qPrintable(text));
}

// A calibration log and a download get different JSON shapes; empty note or error text becomes
// JSON null.
QJsonObject outcomeJson(const QString &file, const ArchiveImport::Outcome &outcome)
{
    if (outcome.calibrationLog)
        return QJsonObject{{"file", file},
                           {"kind", QStringLiteral("calibration log")},
                           {"imported", outcome.ok},
                           {"entriesRead", outcome.rowsRead},
                           {"entriesAdded", outcome.scansAdded},
                           {"error", outcome.error.isEmpty() ? QJsonValue() : QJsonValue(outcome.error)}};
    return QJsonObject{{"file", file},
                       {"kind", QStringLiteral("download")},
                       {"imported", outcome.ok},
                       {"alreadyArchived", outcome.alreadyArchived},
                       {"logger", outcome.serialNumber},
                       {"rowsRead", outcome.rowsRead},
                       {"scansAdded", outcome.scansAdded},
                       {"conflicts", outcome.conflicts},
                       {"note", outcome.note.isEmpty() ? QJsonValue() : QJsonValue(outcome.note)},
                       {"error", outcome.error.isEmpty() ? QJsonValue() : QJsonValue(outcome.error)}};
}

int importFiles(const CliOptions &options, ArchiveDatabase &archive, CliDialogs &dialogs)
{
    QJsonArray results;
    bool allOk = true;
    // The arguments after the action word are files. Each is imported even after one fails, and
    // any failure makes the exit code ArchiveFailed.
    for (const QString &file : options.arguments.mid(1)) {
        const ArchiveImport::Outcome outcome =
            ArchiveFiles::importFile(archive, file, dialogs, ArchiveFiles::stationName());
        allOk = allOk && outcome.ok;
        results.append(outcomeJson(file, outcome));
        // Without --json, each file's summary goes to stdout when imported and to stderr when not;
        // with --json, one object is printed at the end.
        if (!options.json)
            std::fprintf(outcome.ok ? stdout : stderr, "%s\n", qPrintable(ArchiveFiles::summary(file, outcome)));
    }
    const int code = allOk ? ExitCode::Done : ExitCode::ArchiveFailed;
    if (options.json)
        CliOutput::printJson(QJsonObject{{"command", QStringLiteral("archive import")},
                                         {"archive", archive.target().describe()},
                                         {"done", allOk},
                                         {"files", results},
                                         {"exitCode", code}});
    return code;
}

int exportSeries(const CliOptions &options, ArchiveDatabase &archive)
{
    ArchiveExport::Request request;
    request.serialNumber = options.logger;
    request.fromUtcMs = options.fromUtcMs;
    request.toUtcMs = options.toUtcMs;
    request.channels = options.channels;
    // Any format other than "csv" exports tidy.
    request.format = options.format == u"csv" ? ArchiveExport::Format::Csv : ArchiveExport::Format::Tidy;
    ArchiveExport::Outcome outcome;
    // With no --out, the series goes to standard output.
    if (options.out.isEmpty()) {
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        outcome = ArchiveExport::write(archive, request, out);
    } else {
        // Written whole or not at all: a failed export leaves no half file.
        QSaveFile out(options.out);
        // Failing to open or commit the output file returns Usage. An export that fails is never
        // committed, so any file already at that path is left as it was.
        if (!out.open(QIODevice::WriteOnly)) {
            complain(QStringLiteral("cannot write %1: %2").arg(options.out, out.errorString()));
            return ExitCode::Usage;
        }
        outcome = ArchiveExport::write(archive, request, out);
        if (outcome.ok && !out.commit()) {
            complain(QStringLiteral("cannot write %1: %2").arg(options.out, out.errorString()));
            return ExitCode::Usage;
        }
        // The metadata beside the tidy series, as beside a tidy download.
        if (outcome.ok && request.format == ArchiveExport::Format::Tidy) {
            // The metadata name drops ".tidy.csv" and adds ".json", so "run.tidy.csv" gives
            // "run.json" and "run.csv" gives "run.csv.json". A metadata file that cannot be opened
            // is skipped without a message.
            QSaveFile metadata(QString(options.out).replace(QStringLiteral(".tidy.csv"), QString()) + QStringLiteral(".json"));
            if (metadata.open(QIODevice::WriteOnly)) {
                metadata.write(QJsonDocument(outcome.metadata).toJson());
                metadata.commit();
            }
        }
    }
    if (!outcome.ok) {
        complain(outcome.error);
        return ExitCode::ArchiveFailed;
    }
    // The row count is reported only for file output, and not with --quiet.
    if (!options.quiet && !options.out.isEmpty())
        std::fprintf(stderr, "datalogger-cli: %lld scans of logger %s written to %s\n", outcome.rows,
                     qPrintable(options.logger), qPrintable(options.out));
    return ExitCode::Done;
}

int list(const CliOptions &options, ArchiveDatabase &archive)
{
    QString error;
    const std::optional<QJsonObject> contents = ArchiveList::contents(archive, &error);
    // A failed listing returns ArchiveFailed with its reason on stderr.
    if (!contents) {
        complain(error);
        return ExitCode::ArchiveFailed;
    }
    if (options.json)
        CliOutput::printJson(*contents);
    else
        std::fputs(qPrintable(ArchiveList::text(*contents)), stdout);
    return ExitCode::Done;
}

} // namespace

namespace CliArchive {

std::optional<ArchiveTarget> target(const CliOptions &options, const QString &dataFolder, QString *error)
{
    // --archive wins; otherwise the stored "Archive" setting, empty when unset, is resolved
    // against the data folder.
    if (!options.archive.isEmpty())
        return ArchiveTarget::parse(options.archive, error);
    std::unique_ptr<SettingsStore> settings = DemoLogger::openSettings(options.demo);
    return ArchiveFiles::target(StartupSettings(*settings).get(QStringLiteral("Archive"), QString()), dataFolder, error);
}

int run(const CliOptions &options, CliDialogs &dialogs)
{
    std::unique_ptr<SettingsStore> settings = DemoLogger::openSettings(options.demo);
    QString error;
    const std::optional<ArchiveTarget> where =
        target(options, CliSession::dataFolderFor(options.demo, *settings), &error);
    // An archive that cannot be named is a usage error; one that cannot be opened is
    // ArchiveFailed.
    if (!where) {
        complain(error);
        return ExitCode::Usage;
    }
    ArchiveDatabase archive(*where);
    if (!archive.open(&error)) {
        complain(error);
        return ExitCode::ArchiveFailed;
    }
    // With no arguments the action is empty, which lists.
    const QString action = options.arguments.value(0);
    if (action == u"import")
        return importFiles(options, archive, dialogs);
    if (action == u"export")
        return exportSeries(options, archive);
    return list(options, archive);
}

QJsonObject archiveDownload(const CliOptions &options, const QString &dataFolder, const QString &file,
                            CliDialogs &dialogs)
{
    std::unique_ptr<SettingsStore> settings = DemoLogger::openSettings(options.demo);
    // ArchiveOn defaults to 1 and is read within the range 0 to 1.
    const bool on = StartupSettings(*settings).getInt(QStringLiteral("ArchiveOn"), 1, 0, 1) == 1;
    // --no-archive always skips. The setting turned off skips only when no --archive is given.
    if (options.noArchive || (!on && options.archive.isEmpty()))
        return QJsonObject{{"imported", false}, {"skipped", true}};
    QString error;
    const std::optional<ArchiveTarget> where = target(options, dataFolder, &error);
    ArchiveImport::Outcome outcome;
    // A failure to find or open the target becomes the outcome's error, so the JSON reports it
    // like a failed import.
    if (where) {
        ArchiveDatabase archive(*where);
        if (archive.open(&error))
            outcome = ArchiveFiles::importFile(archive, file, dialogs, ArchiveFiles::stationName());
        else
            outcome.error = error;
    } else {
        outcome.error = error;
    }
    // A failed archive is only reported; the caller still gets the outcome as JSON.
    if (!outcome.ok)
        complain(QStringLiteral("the download was not archived (its files are kept): %1").arg(outcome.error));
    return outcomeJson(file, outcome);
}

} // namespace CliArchive
