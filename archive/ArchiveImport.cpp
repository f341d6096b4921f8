/*
 * Archives one read download inside a single transaction. import checks the read and hashes every
 * file, then finds or adds the logger and the test. If a download with the same digests is already
 * recorded for that test, it stops there. Otherwise it adds the download row, the test's columns,
 * its scans and readings and its events, then writes the scan and conflict tallies back onto the
 * download row. Each step reports failure as a false result with a message in outcome.error, which
 * makes import roll back and zero the tallies.
 */
#include "archive/ArchiveImport.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveRows.h"
#include "logger/download/DownloadRead.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The advisory locks of tests being imported, apart from the migration's.
constexpr qint64 TestLockBase = 0x4c4f474754000000;

} // namespace

ArchiveImport::ArchiveImport(ArchiveDatabase &archive, QString station)
    : m_archive(archive), m_station(std::move(station))
{
}

// A tag of max or min, or one ending in " max" or " min", wins over the channel number. A column
// on channel 3 tagged "Ch3 max" is keyed max, a channel 3 column with any other tag is keyed ch3,
// and a column with no channel number above zero keeps its tag as its key.
QString ArchiveImport::columnKey(const DownloadTable::Column &column)
{
    if (column.tag == u"max" || column.tag.endsWith(QStringLiteral(" max")))
        return QStringLiteral("max");
    if (column.tag == u"min" || column.tag.endsWith(QStringLiteral(" min")))
        return QStringLiteral("min");
    return column.channel > 0 ? QStringLiteral("ch%1").arg(column.channel) : column.tag;
}

// Feeds the whole file through the hash. On an open or read failure it writes the reason to *error
// and returns an empty string, which import takes as its signal to stop. On success the result is
// 64 lowercase hex digits.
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
    // A refused read is reported with the reader's message, or with its fault when the message is
    // empty, before anything touches the database.
    if (read.refused) {
        outcome.error = read.message.isEmpty() ? read.fault : read.message;
        return outcome;
    }
    // Without a serial number and a valid test start, the logger and test rows cannot be keyed, so
    // the download is turned away. The first file's name stands for the whole set in the message.
    if (outcome.serialNumber.isEmpty() || !table.facts.testStart.isValid()) {
        outcome.error = QStringLiteral("%1 does not say which logger and test it is from: not archived.")
                            .arg(QFileInfo(files.value(0)).fileName());
        return outcome;
    }
    // Digests keep the order of files and are later joined with newlines, so the same files given
    // in another order do not match an earlier download.
    QStringList digests;
    for (const QString &file : files) {
        digests << sha256Of(file, &outcome.error);
        if (digests.last().isEmpty())
            return outcome;
    }

    QSqlDatabase &db = m_archive.db();
    // Everything from here runs in one transaction, and any later failure leads to the rollback
    // below.
    if (!m_archive.begin(&outcome.error))
        return outcome;
    Ids ids;
    QStringList keys;
    // error aliases outcome.error, so each helper's message lands in the outcome directly.
    QString &error = outcome.error;
    bool known = false;
    // The && chain runs each step only after the one before it succeeded. known stays false unless
    // knownDownload finds a download of this test with the same joined digests.
    bool ok = loggerId(m_archive, outcome.serialNumber, table.facts.model.trimmed(), &ids.logger, &error)
        && addTest(table, ids, &error) && knownDownload(ids.test, digests.join(u'\n'), &known, &error);
    if (ok && !known) {
        QSqlQuery add(db);
        add.prepare(QStringLiteral("INSERT INTO downloads (test_id, imported_utc_ms, station, kind, files, sha256, "
                                   "resumed_from, rows_read, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
        QStringList names;
        for (const QString &file : files)
            names << QFileInfo(file).fileName();
        // The integer value of facts.kind picks the name: 0 gives csv, 1 tidy and 2 raw.
        const char *kinds[] = {"csv", "tidy", "raw"};
        // Values are bound in the statement's column order. A resumedFrom passed by the caller
        // takes precedence over the one the file recorded.
        for (const QVariant &v : QVariantList{ids.test, QDateTime::currentMSecsSinceEpoch(), m_station,
                                               QString::fromLatin1(kinds[int(table.facts.kind)]), names.join(u'\n'),
                                               digests.join(u'\n'),
                                               resumedFrom.isEmpty() ? table.facts.resumedFrom : resumedFrom,
                                               outcome.rowsRead, outcome.note})
            add.addBindValue(v);
        // RETURNING id yields the new download's id as the only result row. finish releases the
        // query before the next statements run on the connection.
        ok = m_archive.exec(add, &error) && add.next();
        ids.download = ok ? add.value(0).toLongLong() : 0;
        add.finish();
        // addColumns must run first: it fills keys, and addRows uses that order to match readings
        // to columns.
        ok = ok && addColumns(table, ids, &keys, &error) && addRows(table, ids, keys, outcome, &error)
            && addEvents(table, ids, &error);
        if (ok) {
            // The tallies are known only after the rows went in, so they are written onto the
            // download row afterwards.
            QSqlQuery tally(db);
            tally.prepare(QStringLiteral("UPDATE downloads SET scans_added = ?, conflicts = ? WHERE id = ?"));
            tally.addBindValue(outcome.scansAdded);
            tally.addBindValue(outcome.conflicts);
            tally.addBindValue(ids.download);
            ok = m_archive.exec(tally, &error);
        }
    }
    // When a step failed, its message is already in error, so only a failed commit needs a message
    // of its own. The tallies are zeroed because nothing was kept.
    if (!ok || !db.commit()) {
        if (ok)
            error = QStringLiteral("The archive %1 could not keep the download: %2")
                        .arg(m_archive.target().describe(), db.lastError().text());
        db.rollback();
        outcome.scansAdded = outcome.conflicts = 0;
        return outcome;
    }
    // A known download still commits, yet nothing was added: its test and logger rows already
    // existed, since the matching download refers to them.
    outcome.alreadyArchived = known;
    outcome.ok = true;
    return outcome;
}

bool ArchiveImport::loggerId(ArchiveDatabase &archive, const QString &serial, const QString &model, qint64 *id,
                             QString *error)
{
    return findOrAdd(archive,
                     QStringLiteral("INSERT INTO loggers (serial, model) VALUES (?, ?) ON CONFLICT (serial) DO NOTHING"),
                     QStringLiteral("SELECT id FROM loggers WHERE serial = ?"), {serial, model}, id, error);
}

// Inserts with a statement that ignores a conflicting key, then selects the row's id whether it
// was just added or was already there. Precondition: the select's ? placeholders name the first
// values in order. For example, loggerId binds serial and model to the insert but only serial to
// the select.
bool ArchiveImport::findOrAdd(ArchiveDatabase &archive, const QString &insert, const QString &select,
                              const QVariantList &values, qint64 *id, QString *error)
{
    QSqlQuery add(archive.db());
    add.prepare(insert);
    for (const QVariant &v : values)
        add.addBindValue(v);
    if (!archive.exec(add, error))
        return false;
    QSqlQuery find(archive.db());
    find.prepare(select);
    // The select names the row by the insert's leading values.
    const qsizetype keys = select.count(u'?');
    for (qsizetype i = 0; i < keys; ++i)
        find.addBindValue(values[i]);
    if (!archive.exec(find, error))
        return false;
    // The insert succeeded yet the row cannot be found; this is reported as an error rather than
    // returning a zero id.
    if (!find.next()) {
        *error = QStringLiteral("The archive %1 lost a row it was given.").arg(archive.target().describe());
        return false;
    }
    *id = find.value(0).toLongLong();
    // A PostgreSQL connection runs one query at a time: this one is done.
    find.finish();
    return true;
}

// A test is keyed by its logger and start time, so its period and description come only from the
// download that first adds it.
bool ArchiveImport::addTest(const DownloadTable &table, Ids &ids, QString *error)
{
    return findOrAdd(m_archive, QStringLiteral("INSERT INTO tests (logger_id, start_utc_ms, period_seconds, description) "
                                    "VALUES (?, ?, ?, ?) ON CONFLICT (logger_id, start_utc_ms) DO NOTHING"),
                     QStringLiteral("SELECT id FROM tests WHERE logger_id = ? AND start_utc_ms = ?"),
                     {ids.logger, table.facts.testStart.toMSecsSinceEpoch(), table.facts.periodSeconds,
                      table.facts.description},
                     &ids.test, error);
}

// Matches the newline-joined digest list exactly. *known is set only when the query runs.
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

// Keys are collected in table.columns order, and each is checked for duplicates before its insert.
// Two columns that map to one key, such as two max tags, fail the whole import. A column the test
// already has keeps its first metadata, because the conflict is ignored.
bool ArchiveImport::addColumns(const DownloadTable &table, const Ids &ids, QStringList *keys, QString *error)
{
    QSqlQuery add(m_archive.db());
    add.prepare(QStringLiteral("INSERT INTO columns (test_id, column_key, channel, location, units, slope, "
                               "cal_offset, sensor_serial, cal_due) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "ON CONFLICT (test_id, column_key) DO NOTHING"));
    for (const DownloadTable::Column &column : table.columns) {
        if (keys->contains(columnKey(column))) {
            *error = QStringLiteral("The file has two columns of %1: not archived.").arg(columnKey(column));
            return false;
        }
        *keys << columnKey(column);
        add.addBindValue(ids.test);
        add.addBindValue(keys->last());
        add.addBindValue(column.channel);
        add.addBindValue(column.location);
        add.addBindValue(column.units);
        add.addBindValue(ArchiveRows::nullable(column.slope));
        add.addBindValue(ArchiveRows::nullable(column.offset));
        add.addBindValue(column.sensorSerial);
        add.addBindValue(column.calDue);
        if (!m_archive.exec(add, error))
            return false;
    }
    return true;
}

// The lock key is TestLockBase plus the test id, so each test gets its own lock.
// pg_advisory_xact_lock holds it until the transaction commits or rolls back. With SQLite no lock
// is taken here.
bool ArchiveImport::addRows(const DownloadTable &table, const Ids &ids, const QStringList &keys, Outcome &outcome,
                            QString *error)
{
    // Stations importing the same test at once take turns, so that what
    // one finds archived is not added by the other meanwhile.
    if (m_archive.isPostgres()
        && !m_archive.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(TestLockBase + ids.test), error))
        return false;
    // ArchiveRows counts the scans added and the readings kept as conflicts; these are copied into
    // the outcome only on success.
    ArchiveRows::Tally tally;
    if (!ArchiveRows(m_archive, table, keys, ids.test, ids.download).write(tally, error))
        return false;
    outcome.scansAdded = tally.scansAdded;
    outcome.conflicts = tally.conflicts;
    return true;
}

// One prepared statement is rebound by position for each event, and an invalid time is bound as a
// typed null. An event with the same scan, kind and text as one the test already holds is skipped
// by the unique key.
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
