#pragma once

#include "archive/ArchiveTarget.h"

#include <QJsonObject>
#include <QString>
#include <optional>

struct CliOptions;
class CliDialogs;

// "archive import|export|list": the archive of downloads, without a logger.
namespace CliArchive {

int run(const CliOptions &options, CliDialogs &dialogs);
// The archive a run uses: --archive, else the configured one, else the
// data folder's; why none, when the setting or option names none.
std::optional<ArchiveTarget> target(const CliOptions &options, const QString &dataFolder, QString *error);
// A download just written goes into the archive unless --no-archive or the
// setting says otherwise; a line on stderr (and the JSON's "archive") tells
// how it went.
QJsonObject archiveDownload(const CliOptions &options, const QString &dataFolder, const QString &file,
                            CliDialogs &dialogs);

} // namespace CliArchive
