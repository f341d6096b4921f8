#pragma once

#include "archive/ArchiveImport.h"
#include "archive/ArchiveTarget.h"

#include <QString>
#include <QStringList>
#include <optional>

class ArchiveDatabase;
class Dialogs;

// A download's files as the archive takes them: the spreadsheet CSV, the
// tidy CSV with its events table and metadata, or the RAW file (rebuilt
// first), read as far as they are valid; or the calibration log.
namespace ArchiveFiles {

// The archive a data folder keeps by default.
QString defaultArchive(const QString &dataFolder);
// The archive an option or setting names; the data folder's default when
// it names none.
std::optional<ArchiveTarget> target(const QString &named, const QString &dataFolder, QString *error);
// The file named and the companions it is read with.
QStringList filesOf(const QString &path);
// Reads and imports one download, or the entries of a calibration log;
// `dialogs` answers the rebuild's questions.
ArchiveImport::Outcome importFile(ArchiveDatabase &archive, const QString &path, Dialogs &dialogs,
                                  const QString &station);
// What became of a file, in one line for the operator.
QString summary(const QString &file, const ArchiveImport::Outcome &outcome);
// This PC, as the downloads table names the station that imported.
QString stationName();

} // namespace ArchiveFiles
