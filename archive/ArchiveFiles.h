#pragma once

#include "archive/ArchiveImport.h"

#include <QString>
#include <QStringList>

class ArchiveDatabase;
class Dialogs;

// A download's files as the archive takes them: the spreadsheet CSV, the
// tidy CSV with its events table and metadata, or the RAW file (rebuilt
// first), read as far as they are valid.
namespace ArchiveFiles {

// The archive a data folder keeps by default.
QString defaultArchive(const QString &dataFolder);
// The file named and the companions it is read with.
QStringList filesOf(const QString &path);
// Reads and imports one download; `dialogs` answers the rebuild's questions.
ArchiveImport::Outcome importFile(ArchiveDatabase &archive, const QString &path, Dialogs &dialogs,
                                  const QString &station);
// This PC, as the downloads table names the station that imported.
QString stationName();

} // namespace ArchiveFiles
