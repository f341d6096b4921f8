#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class ArchiveDatabase;

// What the archive holds: its loggers, each one's tests (start, period,
// scans, first and last time) and the downloads that brought them.
namespace ArchiveList {

std::optional<QJsonObject> contents(ArchiveDatabase &archive, QString *error);
// The same as a table for a terminal.
QString text(const QJsonObject &contents);

} // namespace ArchiveList
