/*
 * Holds each archive schema version as a list of SQL statements. migration returns version 1's
 * table creation, shaped by whether the target is PostgreSQL or SQLite, or version 2's added
 * columns, and an empty list for any other number. Version 1 differs between the two databases
 * only in the text substituted into it, and version 2 is the same for both.
 */
#include "archive/ArchiveSchema.h"

namespace ArchiveSchema {

namespace {

// Readings reference their scan by test_id and scan_index, so a scan row must exist before its
// readings. scans_by_time indexes a test's scans by time.
QStringList version1(bool postgres)
{
    // The one difference between the two: how a row gets its own number.
    const QString id = postgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    // SQLite keeps the many rows in their key's order, one tree a table
    // instead of a table and its key's index.
    const QString clustered = postgres ? QString() : QStringLiteral(" WITHOUT ROWID");
    // The unique and primary keys back the import's ON CONFLICT targets: loggers by serial, tests
    // by logger and start, and columns, scans and readings by their primary keys. Events are keyed
    // by scan, kind and text. conflicts has no unique key, so each differing reading of each
    // download adds its own row. WITHOUT ROWID applies to scans and readings only.
    return {
        QStringLiteral("CREATE TABLE loggers (%1, serial TEXT NOT NULL UNIQUE, model TEXT)").arg(id),
        QStringLiteral("CREATE TABLE tests (%1, logger_id BIGINT NOT NULL REFERENCES loggers(id), "
                       "start_utc_ms BIGINT NOT NULL, period_seconds BIGINT NOT NULL, description TEXT, "
                       "UNIQUE (logger_id, start_utc_ms))")
            .arg(id),
        // A test's columns: ch1-ch8, and max and min of its monitor channel.
        QStringLiteral("CREATE TABLE columns (test_id BIGINT NOT NULL REFERENCES tests(id), "
                       "column_key TEXT NOT NULL, channel INTEGER NOT NULL, location TEXT, units TEXT, "
                       "PRIMARY KEY (test_id, column_key))"),
        QStringLiteral("CREATE TABLE downloads (%1, test_id BIGINT NOT NULL REFERENCES tests(id), "
                       "imported_utc_ms BIGINT NOT NULL, station TEXT, kind TEXT, files TEXT, sha256 TEXT, "
                       "resumed_from TEXT, rows_read BIGINT, scans_added BIGINT, conflicts BIGINT, note TEXT)")
            .arg(id),
        QStringLiteral("CREATE TABLE scans (test_id BIGINT NOT NULL REFERENCES tests(id), "
                       "scan_index BIGINT NOT NULL, utc_ms BIGINT, time_computed INTEGER NOT NULL, "
                       "download_id BIGINT NOT NULL REFERENCES downloads(id), PRIMARY KEY (test_id, scan_index))%1").arg(clustered),
        QStringLiteral("CREATE INDEX scans_by_time ON scans (test_id, utc_ms)"),
        QStringLiteral("CREATE TABLE readings (test_id BIGINT NOT NULL, scan_index BIGINT NOT NULL, "
                       "column_key TEXT NOT NULL, count INTEGER, value DOUBLE PRECISION, clip INTEGER NOT NULL, "
                       "PRIMARY KEY (test_id, scan_index, column_key), "
                       "FOREIGN KEY (test_id, scan_index) REFERENCES scans (test_id, scan_index))%1").arg(clustered),
        QStringLiteral("CREATE TABLE events (test_id BIGINT NOT NULL REFERENCES tests(id), "
                       "after_scan BIGINT NOT NULL, utc_ms BIGINT, kind TEXT NOT NULL, text TEXT NOT NULL, "
                       "UNIQUE (test_id, after_scan, kind, text))"),
        QStringLiteral("CREATE TABLE conflicts (%1, download_id BIGINT NOT NULL REFERENCES downloads(id), "
                       "test_id BIGINT NOT NULL, scan_index BIGINT NOT NULL, column_key TEXT NOT NULL, "
                       "count INTEGER, value DOUBLE PRECISION, clip INTEGER NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE calibration_log (%1, logger_id BIGINT NOT NULL REFERENCES loggers(id), "
                       "channel INTEGER NOT NULL, utc_ms BIGINT, entry TEXT NOT NULL, "
                       "UNIQUE (logger_id, channel, utc_ms, entry))")
            .arg(id),
    };
}

// The calibration each column of a test was worked out with, and the
// calibration log's new figures as fields of their own.
QStringList version2()
{
    // ADD COLUMN leaves these fields null in rows made before it. The statements read the same in
    // both dialects, so no flag is needed, and addColumns writes slope, cal_offset, sensor_serial
    // and cal_due.
    return {
        QStringLiteral("ALTER TABLE columns ADD COLUMN slope DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE columns ADD COLUMN cal_offset DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE columns ADD COLUMN sensor_serial TEXT"),
        QStringLiteral("ALTER TABLE columns ADD COLUMN cal_due TEXT"),
        QStringLiteral("ALTER TABLE calibration_log ADD COLUMN sensor_serial TEXT"),
        QStringLiteral("ALTER TABLE calibration_log ADD COLUMN units TEXT"),
        QStringLiteral("ALTER TABLE calibration_log ADD COLUMN slope DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE calibration_log ADD COLUMN cal_offset DOUBLE PRECISION"),
        QStringLiteral("ALTER TABLE calibration_log ADD COLUMN cal_due TEXT"),
    };
}

} // namespace

// Only version 1 depends on the dialect; any version other than 1 or 2 yields an empty list.
QStringList migration(int version, bool postgres)
{
    switch (version) {
    case 1:
        return version1(postgres);
    case 2:
        return version2();
    default:
        return {};
    }
}

} // namespace ArchiveSchema
