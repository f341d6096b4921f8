#include "archive/ArchiveFiles.h"

#include "logger/download/DownloadRebuild.h"
#include "logger/download/DownloadTableReader.h"
#include "logger/download/TidyExport.h"
#include "logger/download/TidyFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace ArchiveFiles {

QString defaultArchive(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("archive.sqlite"));
}

QStringList filesOf(const QString &path)
{
    QStringList files{path};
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
    DownloadTableReader reader;
    reader.setRawRebuild([&dialogs](const QString &raw, DownloadTableReader::TidyTexts *texts, QString *error) {
        return DownloadRebuild::tidyTexts(raw, dialogs, &texts->rows, &texts->events, &texts->metadata, error);
    });
    const DownloadRead read = reader.read(path);
    return ArchiveImport(archive, station).import(read, filesOf(path));
}

QString stationName()
{
    return QSysInfo::machineHostName();
}

} // namespace ArchiveFiles
