#include "archive/ArchiveImport.h"

#include "archive/ArchiveDatabase.h"
#include "logger/download/DownloadRead.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

QVariant nullable(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

QVariant nullableCount(qint32 count)
{
    return count >= 0 ? QVariant(count) : QVariant(QMetaType::fromType<int>());
}

bool sameValue(const QVariant &archived, double value)
{
    if (archived.isNull())
        return !std::isfinite(value);
    const double old = archived.toDouble();
    return std::isfinite(value) && std::abs(old - value) <= 1e-9 * std::max(1.0, std::abs(old));
}

} // namespace

ArchiveImport::ArchiveImport(ArchiveDatabase &archive, QString station)
    : m_archive(archive), m_station(std::move(station))
{
}

QString ArchiveImport::columnKey(const DownloadTable::Column &column)
{
    if (column.tag == u"max" || column.tag.endsWith(QStringLiteral(" max")))
        return QStringLiteral("max");
    if (column.tag == u"min" || column.tag.endsWith(QStringLiteral(" min")))
        return QStringLiteral("min");
    return column.channel > 0 ? QStringLiteral("ch%1").arg(column.channel) : column.tag;
}

QString ArchiveImport::sha256Of(const QString &file, QString *error)
{
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(file, f.errorString());
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

ArchiveImport::Outcome ArchiveImport::import(const DownloadRead &read, const QStringList &files,
                                             const QString &resumedFrom)
{
    Outcome outcome;
    const DownloadTable &table = read.table;
    outcome.serialNumber = table.facts.serialNumber.trimmed();
    outcome.rowsRead = table.rowCount();
    outcome.note = read.message;
    if (read.refused) {
        outcome.error = read.message.isEmpty() ? read.fault : read.message;
        return outcome;
    }
    if (outcome.serialNumber.isEmpty() || !table.facts.testStart.isValid()) {
        outcome.error = QStringLiteral("%1 does not say which logger and test it is from: not archived.")
                            .arg(QFileInfo(files.value(0)).fileName());
        return outcome;
    }
    QStringList digests;
    for (const QString &file : files) {
        digests << sha256Of(file, &outcome.error);
        if (digests.last().isEmpty())
            return outcome;
    }

    QSqlDatabase &db = m_archive.db();
    if (!db.transaction()) {
        outcome.error = QStringLiteral("The archive %1 cannot take a download now: %2")
                            .arg(m_archive.target().describe(), db.lastError().text());
        return outcome;
    }
    Ids ids;
    QStringList keys;
    QString &error = outcome.error;
    bool known = false;
    bool ok = findOrAdd(QStringLiteral("INSERT INTO loggers (serial, model) VALUES (?, ?) ON CONFLICT (serial) DO NOTHING"),
                        QStringLiteral("SELECT id FROM loggers WHERE serial = ?"),
                        {outcome.serialNumber, table.facts.model.trimmed()}, &ids.logger, &error)
        && addTest(table, ids, &error) && knownDownload(ids.test, digests.join(u'\n'), &known, &error);
    if (ok && !known) {
        QSqlQuery add(db);
        add.prepare(QStringLiteral("INSERT INTO downloads (test_id, imported_utc_ms, station, kind, files, sha256, "
                                   "resumed_from, rows_read, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
        QStringList names;
        for (const QString &file : files)
            names << QFileInfo(file).fileName();
        const char *kinds[] = {"csv", "tidy", "raw"};
        for (const QVariant &v : QVariantList{ids.test, QDateTime::currentMSecsSinceEpoch(), m_station,
                                               QString::fromLatin1(kinds[int(table.facts.kind)]), names.join(u'\n'),
                                               digests.join(u'\n'), resumedFrom, outcome.rowsRead, outcome.note})
            add.addBindValue(v);
        ok = m_archive.exec(add, &error) && add.next();
        ids.download = ok ? add.value(0).toLongLong() : 0;
        add.finish();
        ok = ok && addColumns(table, ids, &keys, &error) && addRows(table, ids, keys, outcome, &error)
            && addEvents(table, ids, &error);
        if (ok) {
            QSqlQuery tally(db);
            tally.prepare(QStringLiteral("UPDATE downloads SET scans_added = ?, conflicts = ? WHERE id = ?"));
            tally.addBindValue(outcome.scansAdded);
            tally.addBindValue(outcome.conflicts);
            tally.addBindValue(ids.download);
            ok = m_archive.exec(tally, &error);
        }
    }
    if (!ok || !db.commit()) {
        if (ok)
            error = QStringLiteral("The archive %1 could not keep the download: %2")
                        .arg(m_archive.target().describe(), db.lastError().text());
        db.rollback();
        outcome.scansAdded = outcome.conflicts = 0;
        return outcome;
    }
    outcome.alreadyArchived = known;
    outcome.ok = true;
    return outcome;
}

bool ArchiveImport::findOrAdd(const QString &insert, const QString &select, const QVariantList &values,
                              qint64 *id, QString *error)
{
    QSqlQuery add(m_archive.db());
    add.prepare(insert);
    for (const QVariant &v : values)
        add.addBindValue(v);
    if (!m_archive.exec(add, error))
        return false;
    QSqlQuery find(m_archive.db());
    find.prepare(select);
    // The select names the row by the insert's leading values.
    const qsizetype keys = select.count(u'?');
    for (qsizetype i = 0; i < keys; ++i)
        find.addBindValue(values[i]);
    if (!m_archive.exec(find, error))
        return false;
    if (!find.next()) {
        *error = QStringLiteral("The archive %1 lost a row it was given.").arg(m_archive.target().describe());
        return false;
    }
    *id = find.value(0).toLongLong();
    // A PostgreSQL connection runs one query at a time: this one is done.
    find.finish();
    return true;
}

bool ArchiveImport::addTest(const DownloadTable &table, Ids &ids, QString *error)
{
    return findOrAdd(QStringLiteral("INSERT INTO tests (logger_id, start_utc_ms, period_seconds, description) "
                                    "VALUES (?, ?, ?, ?) ON CONFLICT (logger_id, start_utc_ms) DO NOTHING"),
                     QStringLiteral("SELECT id FROM tests WHERE logger_id = ? AND start_utc_ms = ?"),
                     {ids.logger, table.facts.testStart.toMSecsSinceEpoch(), table.facts.periodSeconds,
                      table.facts.description},
                     &ids.test, error);
}

bool ArchiveImport::knownDownload(qint64 test, const QString &digests, bool *known, QString *error)
{
    QSqlQuery find(m_archive.db());
    find.prepare(QStringLiteral("SELECT 1 FROM downloads WHERE test_id = ? AND sha256 = ?"));
    find.addBindValue(test);
    find.addBindValue(digests);
    if (!m_archive.exec(find, error))
        return false;
    *known = find.next();
    find.finish();
    return true;
}

bool ArchiveImport::addColumns(const DownloadTable &table, const Ids &ids, QStringList *keys, QString *error)
{
    QSqlQuery add(m_archive.db());
    add.prepare(QStringLiteral("INSERT INTO columns (test_id, column_key, channel, location, units) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (test_id, column_key) DO NOTHING"));
    for (const DownloadTable::Column &column : table.columns) {
        *keys << columnKey(column);
        add.addBindValue(ids.test);
        add.addBindValue(keys->last());
        add.addBindValue(column.channel);
        add.addBindValue(column.location);
        add.addBindValue(column.units);
        if (!m_archive.exec(add, error))
            return false;
    }
    return true;
}

bool ArchiveImport::addRows(const DownloadTable &table, const Ids &ids, const QStringList &keys, Outcome &outcome,
                            QString *error)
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
    for (qsizetype row = 0; row < table.rowCount(); ++row) {
        const qint64 index = table.scan(row);
        const qint64 ms = table.utcMs(row);
        scan.bindValue(0, ids.test);
        scan.bindValue(1, index);
        scan.bindValue(2, ms == DownloadTable::NoTime ? QVariant(QMetaType::fromType<qint64>()) : QVariant(ms));
        scan.bindValue(3, table.timeComputed(row) ? 1 : 0);
        scan.bindValue(4, ids.download);
        if (!m_archive.exec(scan, error))
            return false;
        const bool added = scan.numRowsAffected() > 0;
        outcome.scansAdded += added ? 1 : 0;
        for (int column = 0; column < keys.size(); ++column) {
            const double value = table.value(row, column);
            const qint32 count = table.count(row, column);
            const int clip = int(table.clip(row, column));
            reading.bindValue(0, ids.test);
            reading.bindValue(1, index);
            reading.bindValue(2, keys[column]);
            reading.bindValue(3, nullableCount(count));
            reading.bindValue(4, nullable(value));
            reading.bindValue(5, clip);
            if (!m_archive.exec(reading, error))
                return false;
            if (added || reading.numRowsAffected() > 0)
                continue;
            archived.bindValue(0, ids.test);
            archived.bindValue(1, index);
            archived.bindValue(2, keys[column]);
            if (!m_archive.exec(archived, error) || !archived.next())
                return false;
            const bool same = archived.value(0).isNull() == (count < 0)
                && (count < 0 || archived.value(0).toInt() == count) && sameValue(archived.value(1), value)
                && archived.value(2).toInt() == clip;
            archived.finish();
            if (same)
                continue;
            ++outcome.conflicts;
            const QVariantList values{ids.download, ids.test, index, keys[column], nullableCount(count),
                                      nullable(value), clip};
            for (int i = 0; i < values.size(); ++i)
                conflict.bindValue(i, values[i]);
            if (!m_archive.exec(conflict, error))
                return false;
        }
    }
    return true;
}

bool ArchiveImport::addEvents(const DownloadTable &table, const Ids &ids, QString *error)
{
    QSqlQuery add(m_archive.db());
    add.prepare(QStringLiteral("INSERT INTO events (test_id, after_scan, utc_ms, kind, text) VALUES (?, ?, ?, ?, ?) "
                               "ON CONFLICT (test_id, after_scan, kind, text) DO NOTHING"));
    for (const DownloadTable::Event &event : table.events) {
        add.bindValue(0, ids.test);
        add.bindValue(1, event.afterScan);
        add.bindValue(2, event.time.isValid() ? QVariant(event.time.toMSecsSinceEpoch())
                                              : QVariant(QMetaType::fromType<qint64>()));
        add.bindValue(3, event.kind);
        add.bindValue(4, event.text);
        if (!m_archive.exec(add, error))
            return false;
    }
    return true;
}
