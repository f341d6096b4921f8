#pragma once

#include "archive/ArchiveTarget.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;
class QSqlQuery;

// One connection to the archive, brought to the newest schema when opened.
// Each instance has a connection of its own, so that several can be open
// at once (a window and an import, two tests).
class ArchiveDatabase
{
public:
    // The schema this program writes; older archives are migrated on open.
    static constexpr int SchemaVersion = 2;

    explicit ArchiveDatabase(ArchiveTarget target);
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase &) = delete;
    ArchiveDatabase &operator=(const ArchiveDatabase &) = delete;

    bool open(QString *error);
    QSqlDatabase &db() { return m_db; }
    const ArchiveTarget &target() const { return m_target; }
    bool isPostgres() const { return m_target.kind == ArchiveTarget::Kind::Postgres; }
    // The schema version the archive holds.
    int version();

    // Starts the transaction of one import; on failure *error says why.
    bool begin(QString *error);
    // Runs a statement; on failure *error says which and why.
    bool exec(QSqlQuery &query, QString *error);
    bool exec(const QString &statement, QString *error);
    // The reason a query failed, for the operator.
    QString failure(const QSqlQuery &query) const;

private:
    QString reason(const QSqlError &error) const;
    bool migrate(QString *error);
    bool apply(int version, QString *error);

    ArchiveTarget m_target;
    QString m_connectionName;
    QSqlDatabase m_db;
};
