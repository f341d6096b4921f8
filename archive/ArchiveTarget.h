#pragma once

#include <QString>
#include <optional>

// Where the archive lives: an SQLite file (the default, in the data folder)
// or a PostgreSQL server several stations share, named
// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE" (a host starting with
// "/" in "?host=/dir" is the folder of the server's Unix socket).
struct ArchiveTarget
{
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString file;
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;
    // How long an SQLite archive another program is writing is waited for.
    int busyTimeoutMs = 10000;

    static bool isPostgres(const QString &text);
    // The archive a setting or option names; why not, when it names none.
    static std::optional<ArchiveTarget> parse(const QString &text, QString *error);
    static ArchiveTarget sqliteFile(const QString &file);
    // For messages: the file, or the server and database (never the password).
    QString describe() const;
};
