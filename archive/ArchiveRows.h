#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

class ArchiveDatabase;
class DownloadTable;

// Writes a download's scans and readings into the archive, inside the
// import's transaction. A stretch of scans the archive does not hold yet
// goes in many rows to a statement; a stretch holding scans archived
// already goes scan by scan, each reading compared with the archived one
// and one that differs kept aside in conflicts, never written over it.
class ArchiveRows
{
public:
    struct Tally
    {
        qint64 scansAdded = 0;
        qint64 conflicts = 0;
    };

    ArchiveRows(ArchiveDatabase &archive, const DownloadTable &table, const QStringList &keys, qint64 test,
                qint64 download);
    ~ArchiveRows();

    bool write(Tally &tally, QString *error);

    static QVariant nullable(double value);
    static QVariant nullableCount(qint32 count);

private:
    // Scans looked for in the archive at once, and added in one statement
    // when none is there.
    static constexpr qsizetype Stretch = 64;

    bool anyArchived(qsizetype first, qsizetype end, bool *any, QString *error);
    bool insertNew(qsizetype first, qsizetype end, QString *error);
    bool insertOneByOne(qsizetype first, qsizetype end, Tally &tally, QString *error);
    bool insertJson(std::unique_ptr<QSqlQuery> &query, const QString &statement, const QByteArray &rows,
                    QString *error);
    QString scansFromJson() const;
    QString readingsFromJson() const;
    QVariantList readingValues(qsizetype row, int column) const;

    ArchiveDatabase &m_archive;
    const DownloadTable &m_table;
    const QStringList &m_keys;
    qint64 m_test;
    qint64 m_download;
    QList<QByteArray> m_jsonKeys;
    // The statements for new rows, prepared once.
    std::unique_ptr<QSqlQuery> m_newScans;
    std::unique_ptr<QSqlQuery> m_newReadings;
};
