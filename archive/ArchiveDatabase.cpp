/*
 * Opens one archive connection through Qt SQL, either to a SQLite file or to a PostgreSQL server,
 * and brings its schema up to SchemaVersion before any other use. open configures the driver under
 * a connection name of this instance's own and applies the per-engine setting. migrate then runs
 * every missing schema step inside one transaction and records each step in schema_version. The
 * begin and exec helpers are also used for imports and exports; on failure they build an operator
 * message from the engine's native error code through failure and reason. The destructor closes
 * the named connection and unregisters it.
 */
#include "archive/ArchiveDatabase.h"

#include "archive/ArchiveSchema.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Connection names must be unique in the process.
QString newConnectionName()
{
    // A process-wide atomic counter, so instances made on any thread get distinct names such as
    // archive-0 and archive-1.
    static QAtomicInteger<quint64> next;
    return QStringLiteral("archive-%1").arg(next.fetchAndAddRelaxed(1));
}

// Two PostgreSQL stations migrating at once take turns.
constexpr qint64 MigrationLock = 0x4c4f474745520001;

} // namespace

ArchiveDatabase::ArchiveDatabase(ArchiveTarget target)
    : m_target(std::move(target)), m_connectionName(newConnectionName())
{
}

ArchiveDatabase::~ArchiveDatabase()
{
    if (m_db.isValid()) {
        m_db.close();
        // The handle is dropped before removeDatabase, since Qt keeps the connection, with a
        // warning, while a QSqlDatabase still refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool ArchiveDatabase::open(QString *error)
{
    if (isPostgres()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        m_db.setHostName(m_target.host);
        // A port of 0 or less leaves the driver's default port.
        if (m_target.port > 0)
            m_db.setPort(m_target.port);
        m_db.setDatabaseName(m_target.database);
        m_db.setUserName(m_target.user);
        m_db.setPassword(m_target.password);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(m_target.file);
        // Another program importing into the same file is waited for, not failed.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_target.busyTimeoutMs));
    }
    // addDatabase returns an invalid handle when the Qt driver plugin is missing, so this is
    // checked before trying to connect.
    if (!m_db.isValid()) {
        *error = QStringLiteral("The %1 database driver is not installed.")
                     .arg(isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
        return false;
    }
    if (!m_db.open()) {
        *error = QStringLiteral("Cannot open the archive %1: %2").arg(m_target.describe(), m_db.lastError().text());
        return false;
    }
    // SQLite checks references only when asked; PostgreSQL keeps its notices
    // ("already exists, skipping") to its own log.
    if (!exec(isPostgres() ? QStringLiteral("SET client_min_messages TO warning")
                           : QStringLiteral("PRAGMA foreign_keys = ON"),
              error))
        return false;
    // A successful open always ends with a successful migration, so callers get a schema at
    // SchemaVersion or an error.
    return migrate(error);
}

int ArchiveDatabase::version()
{
    QSqlQuery query(m_db);
    // On an empty table, MAX gives one row holding NULL, which toInt turns into 0; a failed query
    // also gives 0, so a fresh archive is migrated from step 1.
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool ArchiveDatabase::migrate(QString *error)
{
    if (!begin(error))
        return false;
    // SQLite needs no extra lock here because begin's BEGIN IMMEDIATE already holds the write
    // lock. On PostgreSQL, a second station waits on the advisory lock until the first commits,
    // and only then reads the version the first one wrote.
    bool ok = !isPostgres()
        || exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLock), error);
    ok = ok && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"), error);
    const int found = ok ? version() : 0;
    // An archive newer than this program is refused rather than written by code that does not know
    // its schema.
    if (ok && found > SchemaVersion) {
        *error = QStringLiteral("The archive %1 was written by a newer program (schema %2; this one knows %3).")
                     .arg(m_target.describe())
                     .arg(found)
                     .arg(SchemaVersion);
        ok = false;
    }
    // Example: found 1 with SchemaVersion 2 applies step 2 only; found 2 applies no step but still
    // commits the transaction.
    for (int v = found + 1; ok && v <= SchemaVersion; ++v)
        ok = apply(v, error);
    if (!ok) {
        // Rolling back undoes every step applied so far, so a failure leaves the archive at the
        // version it was found at.
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        *error = QStringLiteral("Cannot update the archive %1: %2").arg(m_target.describe(), m_db.lastError().text());
        return false;
    }
    return true;
}

bool ArchiveDatabase::apply(int version, QString *error)
{
    for (const QString &statement : ArchiveSchema::migration(version, isPostgres())) {
        if (!exec(statement, error))
            return false;
    }
    // The version row is written in the same transaction as the step's statements, so both are
    // committed or rolled back together.
    return exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(version), error);
}

bool ArchiveDatabase::begin(QString *error)
{
    // SQLite takes the write lock up front, waiting for another writer,
    // rather than failing half way through when it cannot upgrade a read.
    if (!isPostgres())
        return exec(QStringLiteral("BEGIN IMMEDIATE"), error);
    if (m_db.transaction())
        return true;
    *error = QStringLiteral("The archive %1 %2: %3")
                 .arg(m_target.describe(), reason(m_db.lastError()), m_db.lastError().text());
    return false;
}

bool ArchiveDatabase::exec(QSqlQuery &query, QString *error)
{
    if (query.exec())
        return true;
    *error = failure(query);
    return false;
}

bool ArchiveDatabase::exec(const QString &statement, QString *error)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    *error = failure(query);
    return false;
}

QString ArchiveDatabase::failure(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    // The reason reads as a predicate after the target's description, e.g. "The archive <target>
    // could not be reached: <driver text>".
    return QStringLiteral("The archive %1 %2: %3").arg(m_target.describe(), reason(error), error.text());
}

// What the database's own code means for the operator: SQLite's result
// codes, PostgreSQL's SQL states.
QString ArchiveDatabase::reason(const QSqlError &error) const
{
    // This is SQLite's numeric result code as text, or PostgreSQL's five-character SQL state.
    // Class 08 holds the connection failures, so startsWith catches all of them. Any other code,
    // including an empty one, falls through to "refused a change".
    const QString code = error.nativeErrorCode();
    if (isPostgres()) {
        if (code == u"53100")
            return QStringLiteral("is full (the server's disk has no room)");
        if (code == u"55P03" || code == u"40P01")
            return QStringLiteral("is held by another station; try again");
        if (code.startsWith(QStringLiteral("08")) || code == u"57P01")
            return QStringLiteral("could not be reached");
        return QStringLiteral("refused a change");
    }
    if (code == u"5" || code == u"6")
        return QStringLiteral("is held by another program (locked) and was waited for in vain; try again");
    if (code == u"13")
        return QStringLiteral("is full (the disk holding it has no room)");
    if (code == u"8" || code == u"10")
        return QStringLiteral("cannot be written (read-only or an input/output error)");
    return QStringLiteral("refused a change");
}
