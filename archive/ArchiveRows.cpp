/*
 * Writes the scans and readings of one DownloadTable for one test and download, in stretches of
 * Stretch rows. For each stretch, write asks anyArchived whether the archive holds any of its
 * scans. A wholly new stretch goes to insertNew as two JSON-array statements. Any other stretch
 * goes to insertOneByOne, which compares each already archived reading and records differences in
 * conflicts. The database, table and keys are held by reference and must outlive the object, and
 * keys[i] names table column i.
 */
#include "archive/ArchiveRows.h"

#include "archive/ArchiveDatabase.h"
#include "logger/download/DownloadTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// Decides whether a new value equals the archived one. A null archived value matches only a
// non-finite new value. Otherwise the two must lie within 1e-9 times the larger of 1 and the old
// value's size. For example, old 1000 allows a difference of 1e-6 and old 0.5 allows 1e-9, while
// NaN never matches a number.
bool sameValue(const QVariant &archived, double value)
{
    if (archived.isNull())
        return !std::isfinite(value);
    const double old = archived.toDouble();
    return std::isfinite(value) && std::abs(old - value) <= 1e-9 * std::max(1.0, std::abs(old));
}

} // namespace

ArchiveRows::ArchiveRows(ArchiveDatabase &archive, const DownloadTable &table, const QStringList &keys, qint64 test,
                         qint64 download)
    : m_archive(archive), m_table(table), m_keys(keys), m_test(test), m_download(download)
{
    // A key comes from the file: written as a JSON string, escaped.
    for (const QString &key : keys) {
        // Serialising a one-element array and dropping the brackets leaves the quoted, escaped
        // string. For example, ch1 becomes "ch1" with its quotes, ready to paste into the readings
        // JSON.
        const QByteArray array = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
        m_jsonKeys << array.mid(1, array.size() - 2);
    }
}

ArchiveRows::~ArchiveRows() = default;

// Non-finite values become a null of type double, matching the null that insertNew writes for them
// in JSON.
QVariant ArchiveRows::nullable(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

// A negative count is bound as an integer-typed null; zero and above are bound as the number.
QVariant ArchiveRows::nullableCount(qint32 count)
{
    return count >= 0 ? QVariant(count) : QVariant(QMetaType::fromType<int>());
}

// For example, 150 rows go as rows 0-63, 64-127 and 128-149. A wholly new stretch counts all its
// rows as added, while a mixed one counts only the scans actually inserted. An empty table writes
// nothing and succeeds, and the first failure stops the loop with its message in *error.
bool ArchiveRows::write(Tally &tally, QString *error)
{
    for (qsizetype first = 0; first < m_table.rowCount(); first += Stretch) {
        const qsizetype end = std::min(first + Stretch, m_table.rowCount());
        bool any = false;
        if (!anyArchived(first, end, &any, error))
            return false;
        if (any) {
            if (!insertOneByOne(first, end, tally, error))
                return false;
        } else {
            if (!insertNew(first, end, error))
                return false;
            tally.scansAdded += end - first;
        }
    }
    return true;
}

// Whether the archive holds any scan of rows [first, end): their scan
// numbers rise, so a range asks for all of them at once.
bool ArchiveRows::anyArchived(qsizetype first, qsizetype end, bool *any, QString *error)
{
    QSqlQuery find(m_archive.db());
    find.prepare(QStringLiteral("SELECT 1 FROM scans WHERE test_id = ? AND scan_index BETWEEN ? AND ? LIMIT 1"));
    find.addBindValue(m_test);
    // LIMIT 1 ends the search at the first archived scan found.
    find.addBindValue(m_table.scan(first));
    find.addBindValue(m_table.scan(end - 1));
    if (!m_archive.exec(find, error))
        return false;
    *any = find.next();
    find.finish();
    return true;
}

// Six values in the order the readings insert takes them. The first three also key the
// archived-reading select, and all six follow download_id in a conflict row.
QVariantList ArchiveRows::readingValues(qsizetype row, int column) const
{
    return {m_test, m_table.scan(row), m_keys[column], nullableCount(m_table.count(row, column)),
            nullable(m_table.value(row, column)), int(m_table.clip(row, column))};
}

// New rows go in as one JSON text a statement: Qt hands every bound value
// to SQLite by a name that SQLite looks up along the statement's list, so
// binding each value costs more than the database's own work.
bool ArchiveRows::insertNew(qsizetype first, qsizetype end, QString *error)
{
    // One row with scan 7 at 1000 ms, time not computed, and a single column ch1 with count 3,
    // value 2.5 and clip 0 gives scans [[7,1000,0]] and readings [[7,"ch1",3,2.5,0]]. Missing
    // times and counts, and non-finite values, are written as null.
    QByteArray scans = "[";
    QByteArray readings = "[";
    // About 40 bytes per reading are reserved up front so the text need not keep regrowing.
    readings.reserve((end - first) * m_keys.size() * 40);
    for (qsizetype row = first; row < end; ++row) {
        const qint64 ms = m_table.utcMs(row);
        const QByteArray scan = QByteArray::number(m_table.scan(row));
        scans += (row > first ? ",[" : "[") + scan + ','
            + (ms == DownloadTable::NoTime ? QByteArray("null") : QByteArray::number(ms)) + ','
            + (m_table.timeComputed(row) ? "1]" : "0]");
        for (int column = 0; column < m_keys.size(); ++column) {
            const qint32 count = m_table.count(row, column);
            const double value = m_table.value(row, column);
            // The size test puts a comma before every reading except the very first of the whole
            // stretch, not the first of each row.
            readings += (readings.size() > 1 ? ",[" : "[") + scan + ',' + m_jsonKeys[column] + ','
                + (count >= 0 ? QByteArray::number(count) : QByteArray("null")) + ','
                + (std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
                                        : QByteArray("null"))
                + ','
                + QByteArray::number(int(m_table.clip(row, column))) + ']';
        }
    }
    // Scans go first because readings reference them by test and scan index. With no columns, the
    // readings statement is skipped rather than sent an empty array.
    return insertJson(m_newScans, scansFromJson(), scans + ']', error)
        && (m_keys.isEmpty() || insertJson(m_newReadings, readingsFromJson(), readings + ']', error));
}

// statement is used only on the first call, when the query is created and prepared; later calls
// reuse that query and rebind only the test and the JSON text.
bool ArchiveRows::insertJson(std::unique_ptr<QSqlQuery> &query, const QString &statement, const QByteArray &rows,
                             QString *error)
{
    if (!query) {
        query = std::make_unique<QSqlQuery>(m_archive.db());
        query->prepare(statement);
    }
    query->bindValue(0, m_test);
    query->bindValue(1, QString::fromLatin1(rows));
    return m_archive.exec(*query, error);
}

// Each statement takes the test and a JSON array of rows.
QString ArchiveRows::scansFromJson() const
{
    // The download id is written into the statement text rather than bound. It is fixed for this
    // object, so the prepared statement stays valid for every stretch. PostgreSQL casts each
    // element's text fields, while SQLite's json_each yields each element as r.value.
    const QString download = QString::number(m_download);
    if (m_archive.isPostgres())
        return QStringLiteral("INSERT INTO scans (test_id, scan_index, utc_ms, time_computed, download_id) "
                              "SELECT ?, (r->>0)::bigint, (r->>1)::bigint, (r->>2)::integer, %1 "
                              "FROM json_array_elements(CAST(? AS json)) AS e(r)")
            .arg(download);
    return QStringLiteral("INSERT INTO scans (test_id, scan_index, utc_ms, time_computed, download_id) "
                          "SELECT ?, r.value ->> 0, r.value ->> 1, r.value ->> 2, %1 FROM json_each(?) AS r")
        .arg(download);
}

QString ArchiveRows::readingsFromJson() const
{
    if (m_archive.isPostgres())
        return QStringLiteral("INSERT INTO readings (test_id, scan_index, column_key, count, value, clip) "
                              "SELECT ?, (r->>0)::bigint, r->>1, (r->>2)::integer, (r->>3)::double precision, "
                              "(r->>4)::integer FROM json_array_elements(CAST(? AS json)) AS e(r)");
    return QStringLiteral("INSERT INTO readings (test_id, scan_index, column_key, count, value, clip) "
                          "SELECT ?, r.value ->> 0, r.value ->> 1, r.value ->> 2, r.value ->> 3, r.value ->> 4 "
                          "FROM json_each(?) AS r");
}

// Each scan is inserted with its key conflict ignored, and numRowsAffected tells whether it was
// new. For a new scan every reading is new too, so none is compared. Otherwise a reading that
// inserts fills a gap, and one that conflicts is read back and compared on count null-ness and
// value, value through sameValue, and clip. A difference adds a conflict row tied to this download
// and leaves the archived reading as it was.
bool ArchiveRows::insertOneByOne(qsizetype first, qsizetype end, Tally &tally, QString *error)
{
    QSqlDatabase &db = m_archive.db();
    QSqlQuery scan(db), reading(db), archived(db), conflict(db);
    scan.prepare(QStringLiteral("INSERT INTO scans (test_id, scan_index, utc_ms, time_computed, download_id) "
                                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (test_id, scan_index) DO NOTHING"));
    reading.prepare(QStringLiteral("INSERT INTO readings (test_id, scan_index, column_key, count, value, clip) "
                                   "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (test_id, scan_index, column_key) DO NOTHING"));
    archived.prepare(QStringLiteral("SELECT count, value, clip FROM readings "
                                    "WHERE test_id = ? AND scan_index = ? AND column_key = ?"));
    conflict.prepare(QStringLiteral("INSERT INTO conflicts (download_id, test_id, scan_index, column_key, count, "
                                    "value, clip) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (qsizetype row = first; row < end; ++row) {
        const qint64 index = m_table.scan(row);
        const qint64 ms = m_table.utcMs(row);
        scan.bindValue(0, m_test);
        scan.bindValue(1, index);
        scan.bindValue(2, ms == DownloadTable::NoTime ? QVariant(QMetaType::fromType<qint64>()) : QVariant(ms));
        scan.bindValue(3, m_table.timeComputed(row) ? 1 : 0);
        scan.bindValue(4, m_download);
        if (!m_archive.exec(scan, error))
            return false;
        const bool added = scan.numRowsAffected() > 0;
        tally.scansAdded += added ? 1 : 0;
        for (int column = 0; column < m_keys.size(); ++column) {
            const QVariantList values = readingValues(row, column);
            for (int i = 0; i < values.size(); ++i)
                reading.bindValue(i, values[i]);
            if (!m_archive.exec(reading, error))
                return false;
            if (added || reading.numRowsAffected() > 0)
                continue;
            for (int i = 0; i < 3; ++i)
                archived.bindValue(i, values[i]);
            if (!m_archive.exec(archived, error) || !archived.next())
                return false;
            const qint32 count = m_table.count(row, column);
            const bool same = archived.value(0).isNull() == (count < 0)
                && (count < 0 || archived.value(0).toInt() == count)
                && sameValue(archived.value(1), m_table.value(row, column))
                && archived.value(2).toInt() == int(m_table.clip(row, column));
            // finish frees the connection before the conflict insert runs.
            archived.finish();
            if (same)
                continue;
            ++tally.conflicts;
            // A conflict row holds download_id and then the six reading values, hence the shift by
            // one.
            conflict.bindValue(0, m_download);
            for (int i = 0; i < values.size(); ++i)
                conflict.bindValue(i + 1, values[i]);
            if (!m_archive.exec(conflict, error))
                return false;
        }
    }
    return true;
}
