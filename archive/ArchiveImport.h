#pragma once

#include "logger/download/DownloadTable.h"

#include <QString>
#include <QStringList>

class ArchiveDatabase;
struct DownloadRead;

// Puts one download into the archive, in one transaction: its logger, its
// test, the test's columns, every scan and reading, its status events and a
// record of the download itself (files, SHA-256 of each, station). A scan
// the archive holds already is not added again; a reading that differs from
// the archived one is kept aside in conflicts. Nothing is written when any
// part fails, and the files are only read.
class ArchiveImport
{
public:
    struct Outcome
    {
        bool ok = false;
        QString error;
        // The same files were archived before: nothing was added.
        bool alreadyArchived = false;
        QString serialNumber;
        qint64 rowsRead = 0;
        qint64 scansAdded = 0;
        qint64 conflicts = 0;
        // The reader's note when the file was read only part way.
        QString note;
        // The file was a calibration log: rowsRead counts its entries and
        // scansAdded those the archive did not hold.
        bool calibrationLog = false;
    };

    ArchiveImport(ArchiveDatabase &archive, QString station);

    // `read` came from `files` (the file named first, its companions after).
    Outcome import(const DownloadRead &read, const QStringList &files, const QString &resumedFrom = QString());

    // The key a column is archived under: ch1-ch8, or max and min of the
    // monitor channel, whichever file form named it.
    static QString columnKey(const DownloadTable::Column &column);
    static QString sha256Of(const QString &file, QString *error);
    // The archive's row of a logger, added when new (the model kept from the first).
    static bool loggerId(ArchiveDatabase &archive, const QString &serial, const QString &model, qint64 *id,
                         QString *error);

private:
    struct Ids
    {
        qint64 logger = 0;
        qint64 test = 0;
        qint64 download = 0;
    };

    static bool findOrAdd(ArchiveDatabase &archive, const QString &insert, const QString &select,
                          const QVariantList &values, qint64 *id, QString *error);
    bool addTest(const DownloadTable &table, Ids &ids, QString *error);
    bool addColumns(const DownloadTable &table, const Ids &ids, QStringList *keys, QString *error);
    bool addRows(const DownloadTable &table, const Ids &ids, const QStringList &keys, Outcome &outcome,
                 QString *error);
    bool addEvents(const DownloadTable &table, const Ids &ids, QString *error);
    bool knownDownload(qint64 test, const QString &digests, bool *known, QString *error);

    ArchiveDatabase &m_archive;
    QString m_station;
};
