/*
 * Builds a JSON picture of the archive, with loggers holding their tests and each test holding its
 * downloads, and renders that picture as plain text. The data comes from one query over all tests
 * plus one downloads query rerun for each test. contents reads every test row before the downloads
 * query first runs, then groups consecutive rows by serial number into logger objects.
 */
#include "archive/ArchiveList.h"

#include "archive/ArchiveDatabase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Millisecond UTC times become ISO 8601 text, e.g. 0 gives 1970-01-01T00:00:00Z. A SQL null stays
// JSON null, which text later shows as -.
QJsonValue utcText(const QVariant &ms)
{
    if (ms.isNull())
        return QJsonValue();
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC).toString(Qt::ISODate);
}

} // namespace

namespace ArchiveList {

std::optional<QJsonObject> contents(ArchiveDatabase &archive, QString *error)
{
    QSqlQuery tests(archive.db());
    tests.setForwardOnly(true);
    // Scan count and first and last times come from subqueries per test, so a test with no scans
    // gets 0 and null times. Ordering by serial keeps each logger's tests adjacent, which the
    // grouping below needs.
    tests.prepare(QStringLiteral(
        "SELECT l.serial, l.model, t.id, t.start_utc_ms, t.period_seconds, t.description, "
        "(SELECT COUNT(*) FROM scans s WHERE s.test_id = t.id), "
        "(SELECT MIN(utc_ms) FROM scans s WHERE s.test_id = t.id), "
        "(SELECT MAX(utc_ms) FROM scans s WHERE s.test_id = t.id) "
        "FROM tests t JOIN loggers l ON l.id = t.logger_id ORDER BY l.serial, t.start_utc_ms"));
    if (!archive.exec(tests, error))
        return std::nullopt;
    QSqlQuery downloads(archive.db());
    downloads.prepare(QStringLiteral("SELECT imported_utc_ms, station, kind, files, rows_read, scans_added, conflicts, "
                                     "resumed_from FROM downloads WHERE test_id = ? ORDER BY id"));
    // Read whole before the downloads are asked for: a PostgreSQL connection
    // runs one query at a time.
    struct Test
    {
        QString serial;
        QString model;
        QVariant id, start, period, description, scans, first, last;
    };
    QList<Test> found;
    while (tests.next())
        found << Test{tests.value(0).toString(), tests.value(1).toString(), tests.value(2), tests.value(3),
                      tests.value(4), tests.value(5), tests.value(6), tests.value(7), tests.value(8)};
    tests.finish();
    QJsonArray loggers;
    QJsonObject logger;
    QJsonArray loggerTests;
    // Appends the logger being built, with its tests, and starts a fresh tests list. It does
    // nothing before the first logger, while the object is still empty.
    const auto closeLogger = [&] {
        if (logger.isEmpty())
            return;
        logger.insert(QStringLiteral("tests"), loggerTests);
        loggers.append(logger);
        loggerTests = QJsonArray();
    };
    for (const Test &test : found) {
        // A change of serial closes the previous logger and starts the next one.
        if (logger.value(QStringLiteral("serialNumber")).toString() != test.serial) {
            closeLogger();
            logger = QJsonObject{{"serialNumber", test.serial}, {"model", test.model}};
        }
        // The single prepared downloads statement is rebound for each test and finished after each
        // run, leaving the connection free.
        downloads.bindValue(0, test.id);
        if (!archive.exec(downloads, error))
            return std::nullopt;
        QJsonArray list;
        while (downloads.next())
            list.append(QJsonObject{{"imported", utcText(downloads.value(0))},
                                    {"station", downloads.value(1).toString()},
                                    {"kind", downloads.value(2).toString()},
                                    {"files", QJsonArray::fromStringList(downloads.value(3).toString().split(u'\n'))},
                                    {"rowsRead", downloads.value(4).toLongLong()},
                                    {"scansAdded", downloads.value(5).toLongLong()},
                                    {"conflicts", downloads.value(6).toLongLong()},
                                    {"resumedFrom", downloads.value(7).toString().isEmpty()
                                                        ? QJsonValue()
                                                        : QJsonValue(downloads.value(7).toString())}});
        downloads.finish();
        loggerTests.append(QJsonObject{{"start", utcText(test.start)},
                                       {"periodSeconds", test.period.toLongLong()},
                                       {"description", test.description.toString()},
                                       {"scans", test.scans.toLongLong()},
                                       {"first", utcText(test.first)},
                                       {"last", utcText(test.last)},
                                       {"downloads", list}});
    }
    closeLogger();
    return QJsonObject{{"archive", archive.target().describe()}, {"loggers", loggers}};
}

// Takes the object that contents returns; an archive with no loggers prints only its header and
// (empty). Each test is one line such as "test started <start>, every 60 s: 120 scans, <first> to
// <last>, 2 download(s)  <description>". A missing first or last prints as -, and the
// description's runs of whitespace fold to single spaces.
QString text(const QJsonObject &contents)
{
    QString out = QStringLiteral("Archive %1\n").arg(contents.value(QStringLiteral("archive")).toString());
    const QJsonArray loggers = contents.value(QStringLiteral("loggers")).toArray();
    if (loggers.isEmpty())
        return out + QStringLiteral("  (empty)\n");
    for (const QJsonValue &l : loggers) {
        const QJsonObject logger = l.toObject();
        out += QStringLiteral("Logger %1 %2\n").arg(logger.value(QStringLiteral("serialNumber")).toString(),
                                                    logger.value(QStringLiteral("model")).toString());
        for (const QJsonValue &t : logger.value(QStringLiteral("tests")).toArray()) {
            const QJsonObject test = t.toObject();
            out += QStringLiteral("  test started %1, every %2 s: %3 scans, %4 to %5, %6 download(s)  %7\n")
                       .arg(test.value(QStringLiteral("start")).toString())
                       .arg(test.value(QStringLiteral("periodSeconds")).toInteger())
                       .arg(test.value(QStringLiteral("scans")).toInteger())
                       .arg(test.value(QStringLiteral("first")).toString(QStringLiteral("-")),
                            test.value(QStringLiteral("last")).toString(QStringLiteral("-")))
                       .arg(test.value(QStringLiteral("downloads")).toArray().size())
                       .arg(test.value(QStringLiteral("description")).toString().simplified());
        }
    }
    return out;
}

} // namespace ArchiveList
