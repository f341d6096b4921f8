/*
 * Entry points for archiving files: choosing the archive, importing one file, and describing the
 * result in one line. importFile reads the first 64 bytes to send calibration logs to their own
 * importer, whose outcome is translated into an ArchiveImport outcome. Any other file goes through
 * DownloadTableReader, which rebuilds raw files through DownloadRebuild using the caller's
 * dialogs. The result then goes to ArchiveImport together with the file's companions. summary
 * turns either kind of outcome into one line for the operator.
 */
#include "archive/ArchiveFiles.h"

#include "archive/CalibrationLogImport.h"
#include "logger/download/DownloadRebuild.h"
#include "logger/download/DownloadTableReader.h"
#include "logger/download/TidyExport.h"
#include "logger/download/TidyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace ArchiveFiles {

namespace {

ArchiveImport::Outcome calibrationLog(ArchiveDatabase &archive, const QString &path)
{
    const CalibrationLogImport::Outcome log = CalibrationLogImport::import(archive, path);
    ArchiveImport::Outcome outcome;
    outcome.calibrationLog = true;
    outcome.ok = log.ok;
    outcome.error = log.error;
    outcome.rowsRead = log.linesRead;
    outcome.scansAdded = log.added;
    // A log that read lines but added none counts as already archived; a log with no lines at all
    // does not.
    outcome.alreadyArchived = log.ok && log.linesRead > 0 && log.added == 0;
    return outcome;
}

} // namespace

QString defaultArchive(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("archive.sqlite"));
}

std::optional<ArchiveTarget> target(const QString &named, const QString &dataFolder, QString *error)
{
    // A blank or whitespace-only name falls back to archive.sqlite in the data folder; any other
    // name is parsed after trimming, and parse reports problems through error.
    if (named.trimmed().isEmpty())
        return ArchiveTarget::sqliteFile(defaultArchive(dataFolder));
    return ArchiveTarget::parse(named.trimmed(), error);
}

QStringList filesOf(const QString &path)
{
    QStringList files{path};
    // Only a tidy file has companions; its events and metadata files share its base name and are
    // listed only if they exist as files.
    if (!path.endsWith(TidyFiles::TidyExtension, Qt::CaseInsensitive))
        return files;
    const QString base = path.chopped(TidyFiles::TidyExtension.size());
    for (const QString &companion : {base + TidyFiles::EventsExtension, base + TidyExport::MetadataExtension})
        if (QFileInfo(companion).isFile())
            files << companion;
    return files;
}

ArchiveImport::Outcome importFile(ArchiveDatabase &archive, const QString &path, Dialogs &dialogs,
                                  const QString &station)
{
    if (!QFileInfo(path).isFile()) {
        ArchiveImport::Outcome missing;
        missing.error = QStringLiteral("No such file: %1").arg(path);
        return missing;
    }
    QFile file(path);
    // A file that cannot be opened skips the calibration-log check and goes on to the download
    // reader.
    if (file.open(QIODevice::ReadOnly) && CalibrationLogImport::isCalibrationLog(file.read(64)))
        return calibrationLog(archive, path);
    file.close();
    DownloadTableReader reader;
    reader.setRawRebuild([&dialogs](const QString &raw, DownloadTableReader::TidyTexts *texts, QString *error) {
        return DownloadRebuild::tidyTexts(raw, dialogs, &texts->rows, &texts->events, &texts->metadata, error);
    });
    const DownloadRead read = reader.read(path);
    return ArchiveImport(archive, station).import(read, filesOf(path));
}

QString summary(const QString &file, const ArchiveImport::Outcome &outcome)
{
    // The checks run in this order, so a calibration log with nothing new gets the
    // already-archived line rather than its entry counts.
    if (!outcome.ok)
        return QStringLiteral("%1: not archived: %2").arg(file, outcome.error);
    if (outcome.alreadyArchived)
        return QStringLiteral("%1: already in the archive").arg(file);
    if (outcome.calibrationLog)
        return QStringLiteral("%1: calibration log, %2 entries read, %3 new")
            .arg(file)
            .arg(outcome.rowsRead)
            .arg(outcome.scansAdded);
    QString text = QStringLiteral("%1: logger %2, %3 scans read, %4 new")
                       .arg(file, outcome.serialNumber)
                       .arg(outcome.rowsRead)
                       .arg(outcome.scansAdded);
    if (outcome.conflicts > 0)
        text += QStringLiteral(", %1 readings differ from the archive's and are kept aside").arg(outcome.conflicts);
    if (!outcome.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(outcome.note);
    return text;
}

QString stationName()
{
    return QSysInfo::machineHostName();
}

} // namespace ArchiveFiles
