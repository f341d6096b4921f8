#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class ArchiveDatabase;
class QIODevice;

// One logger's archived readings as one series across its downloads and
// tests, in time order, each scan once: as a tidy download (a row a scan:
// count, value and clip per column; the viewer and the tools read it), or
// as plain CSV of the values. Scans are numbered through the series; the
// metadata names each test and the rows it fills, so the logger's own scan
// numbers can be had back.
class ArchiveExport
{
public:
    enum class Format { Tidy, Csv };

    struct Request
    {
        QString serialNumber;
        std::optional<qint64> fromUtcMs;
        std::optional<qint64> toUtcMs;
        // ch1-ch8 to include; all (with the monitor's max and min) when empty.
        QList<int> channels;
        Format format = Format::Tidy;
    };

    struct Outcome
    {
        bool ok = false;
        QString error;
        qint64 rows = 0;
        QJsonObject metadata;
    };

    static Outcome write(ArchiveDatabase &archive, const Request &request, QIODevice &out);
};
