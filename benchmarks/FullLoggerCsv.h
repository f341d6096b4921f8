#pragma once

#include <QDateTime>
#include <QString>

// The spreadsheet CSV of a logger whose 4 MiB are full of eight channels
// (262,144 scans, 2,097,152 counts), as a download writes it; the
// benchmarks read it as any download is read.
namespace FullLoggerCsv {

constexpr int Channels = 8;
constexpr int Scans = 4 * 1024 * 1024 / 2 / Channels;

// `scans` scans a second apart from `start` (UTC).
void write(const QString &path, const QString &serial, const QDateTime &start, int scans = Scans);

} // namespace FullLoggerCsv
