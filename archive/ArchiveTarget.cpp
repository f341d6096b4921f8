#include "archive/ArchiveTarget.h"

#include <QUrl>
#include <QUrlQuery>

bool ArchiveTarget::isPostgres(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower.startsWith(QStringLiteral("postgresql://")) || lower.startsWith(QStringLiteral("postgres://"));
}

ArchiveTarget ArchiveTarget::sqliteFile(const QString &file)
{
    ArchiveTarget target;
    target.file = file;
    return target;
}

std::optional<ArchiveTarget> ArchiveTarget::parse(const QString &text, QString *error)
{
    if (!isPostgres(text)) {
        if (text.trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("no archive named");
            return std::nullopt;
        }
        return sqliteFile(text.trimmed());
    }
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QUrlQuery query(url);
    ArchiveTarget target;
    target.kind = Kind::Postgres;
    target.host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                             : url.host();
    target.port = url.port(-1);
    target.database = url.path().mid(1);
    target.user = url.userName();
    target.password = url.password();
    if (!url.isValid() || target.database.isEmpty() || target.database.contains(u'/')) {
        if (error)
            *error = QStringLiteral("\"%1\" names no PostgreSQL database: write "
                                    "postgresql://USER@HOST[:PORT]/DATABASE")
                         .arg(QUrl(text).toDisplayString(QUrl::RemovePassword));
        return std::nullopt;
    }
    return target;
}

QString ArchiveTarget::describe() const
{
    if (kind == Kind::Sqlite)
        return file;
    return QStringLiteral("PostgreSQL database %1 on %2").arg(database, host.isEmpty() ? QStringLiteral("localhost") : host);
}
