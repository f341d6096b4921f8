/*
 * Writes one logger's archived readings to a device as CSV, in two queries. The first collects the
 * columns of every test for that serial number. From them it keeps the units and location first
 * seen for each key, used for the heading, and a calibration list for each test, used for the
 * metadata. It also fixes the column order and each key's cell position. The second query streams
 * scans joined to their readings in time order, one result row per reading, and folds consecutive
 * rows of the same test and scan into one output line. The outcome returns the row count and
 * metadata naming each test, where its rows start and its calibration.
 */
#include "archive/ArchiveExport.h"

#include "archive/ArchiveDatabase.h"
#include "logger/download/TidyText.h"

#include <QDateTime>
#include <QIODevice>
#include <QJsonArray>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <map>

namespace {

struct Column
{
    QString key;
    QString units;
    QString location;
};

QString utcText(qint64 ms)
{
    // The time is kept to whole seconds with a Z suffix, e.g. 0 ms gives 1970-01-01T00:00:00Z.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QString clipText(int clip)
{
    // Only codes 1 and 2 produce text; any other value gives an empty cell.
    return clip == 1 ? QStringLiteral("low") : clip == 2 ? QStringLiteral("high") : QString();
}

QJsonValue numberOrNull(const QVariant &value)
{
    // A NULL database value becomes a JSON null rather than 0.
    return value.isNull() ? QJsonValue() : QJsonValue(value.toDouble());
}

bool wanted(const QString &key, const QList<int> &channels)
{
    // An empty list means every column, max and min included; otherwise only chN keys can match,
    // so max and min are left out.
    if (channels.isEmpty())
        return true;
    for (const int channel : channels)
        if (key == QStringLiteral("ch%1").arg(channel))
            return true;
    return false;
}

} // namespace

ArchiveExport::Outcome ArchiveExport::write(ArchiveDatabase &archive, const Request &request, QIODevice &out)
{
    Outcome outcome;
    QSqlDatabase &db = archive.db();
    QSqlQuery columns(db);
    columns.prepare(QStringLiteral("SELECT c.column_key, c.units, c.location, t.id, c.slope, c.cal_offset, "
                                   "c.sensor_serial, c.cal_due FROM columns c JOIN tests t ON t.id = c.test_id "
                                   "JOIN loggers l ON l.id = t.logger_id WHERE l.serial = ? "
                                   "ORDER BY t.start_utc_ms, c.column_key"));
    columns.addBindValue(request.serialNumber);
    if (!archive.exec(columns, &outcome.error))
        return outcome;
    std::map<QString, Column> byKey;
    // The calibration in force for each test's columns.
    std::map<qint64, QJsonArray> calibration;
    while (columns.next()) {
        const QString key = columns.value(0).toString();
        if (!wanted(key, request.channels))
            continue;
        // Columns come ordered by test start, so the heading uses the units and location of the
        // earliest test that has this column.
        if (!byKey.count(key))
            byKey[key] = Column{key, columns.value(1).toString(), columns.value(2).toString()};
        // Each test's calibration list holds its wanted columns in column_key order, as the query
        // sorts them.
        calibration[columns.value(3).toLongLong()].append(
            QJsonObject{{"column", key},
                        {"units", columns.value(1).toString()},
                        {"location", columns.value(2).toString()},
                        {"slope", numberOrNull(columns.value(4))},
                        {"offset", numberOrNull(columns.value(5))},
                        {"sensorSerial", columns.value(6).toString()},
                        {"calDue", columns.value(7).toString()}});
    }
    // finish releases the first query's results before the second query runs on the same
    // connection.
    columns.finish();
    // When nothing matches, because the serial is unknown or the channel filter excludes every
    // column, no heading is written and ok stays false.
    if (byKey.empty()) {
        outcome.error = QStringLiteral("The archive holds no readings of logger %1.").arg(request.serialNumber);
        return outcome;
    }
    // ch1..ch8 in order, then max and min.
    QList<Column> shown;
    for (auto &[key, column] : byKey)
        if (key.startsWith(QStringLiteral("ch")))
            shown << column;
    for (const char *extra : {"max", "min"})
        if (byKey.count(QString::fromLatin1(extra)))
            shown << byKey[QString::fromLatin1(extra)];
    // Maps each column key to its index in shown, which decides where its cells sit in a row.
    std::map<QString, int> position;
    for (int i = 0; i < shown.size(); ++i)
        position[shown[i].key] = i;

    // Tidy rows start with three fixed cells and give each column three cells (count, value,
    // clip); plain CSV has one time cell and then one cell per column.
    QStringList heading = request.format == Format::Tidy ? QStringList{"scan", "time", "time_computed"}
                                                         : QStringList{"time"};
    for (const Column &c : shown) {
        const QString units = c.units.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(c.units);
        if (request.format == Format::Tidy)
            heading << c.key + QStringLiteral(" count")
                    << c.key + u' ' + (c.location.isEmpty() ? QStringLiteral("value") : c.location) + units
                    << c.key + QStringLiteral(" clip");
        else
            heading << c.key + units;
    }
    // Texts from the loggers' files are written as the tidy download writes them.
    out.write(TidyText::line(heading).toUtf8());

    QString where = QStringLiteral("l.serial = ?");
    // Both bounds are inclusive. Each bound that is present adds a placeholder, and the bindings
    // below are added in the same order.
    if (request.fromUtcMs)
        where += QStringLiteral(" AND s.utc_ms >= ?");
    if (request.toUtcMs)
        where += QStringLiteral(" AND s.utc_ms <= ?");
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    rows.prepare(QStringLiteral("SELECT t.id, t.start_utc_ms, t.period_seconds, t.description, s.scan_index, s.utc_ms, "
                                "s.time_computed, r.column_key, r.count, r.value, r.clip "
                                "FROM scans s JOIN tests t ON t.id = s.test_id JOIN loggers l ON l.id = t.logger_id "
                                "LEFT JOIN readings r ON r.test_id = s.test_id AND r.scan_index = s.scan_index "
                                "WHERE %1 ORDER BY s.utc_ms, t.start_utc_ms, s.scan_index")
                     .arg(where));
    rows.addBindValue(request.serialNumber);
    if (request.fromUtcMs)
        rows.addBindValue(*request.fromUtcMs);
    if (request.toUtcMs)
        rows.addBindValue(*request.toUtcMs);
    if (!archive.exec(rows, &outcome.error))
        return outcome;

    QJsonArray tests;
    // A value of -1 means no scan has been started yet, so the first flush writes nothing.
    qint64 currentTest = -1, currentScan = -1;
    QStringList cells;
    const int width = request.format == Format::Tidy ? 3 : 1;
    const auto flush = [&] {
        if (currentScan >= 0)
            out.write(TidyText::line(cells).toUtf8());
    };
    while (rows.next()) {
        const qint64 test = rows.value(0).toLongLong();
        const qint64 scan = rows.value(4).toLongLong();
        // A change of test or scan index starts a new row, after the previous row is written. Rows
        // are numbered from 1 through the whole series, and a test's firstRow is the number of its
        // first row.
        if (test != currentTest || scan != currentScan) {
            flush();
            ++outcome.rows;
            if (test != currentTest) {
                tests.append(QJsonObject{{"start", utcText(rows.value(1).toLongLong())},
                                         {"periodSeconds", rows.value(2).toLongLong()},
                                         {"description", rows.value(3).toString()},
                                         {"firstRow", outcome.rows},
                                         {"firstScan", scan},
                                         {"calibration", calibration[test]}});
            }
            currentTest = test;
            currentScan = scan;
            const QVariant ms = rows.value(5);
            // A scan with no stored time keeps an empty time cell.
            const QString time = ms.isNull() ? QString() : utcText(ms.toLongLong());
            cells = request.format == Format::Tidy
                        ? QStringList{QString::number(outcome.rows), time, rows.value(6).toInt() ? "1" : "0"}
                        : QStringList{time};
            for (int i = 0; i < shown.size() * width; ++i)
                cells << QString();
        }
        // A result row with no reading (a null column_key from the LEFT JOIN), or one for a column
        // filtered out, finds no position and leaves the cells empty.
        const auto at = position.find(rows.value(7).toString());
        if (at == position.end())
            continue;
        // Example: in tidy form the column at position 2 fills cells 3+2*3 = 9, 10 and 11; in CSV
        // form it fills cell 1+2*1 = 3.
        const int first = (request.format == Format::Tidy ? 3 : 1) + at->second * width;
        const QVariant value = rows.value(9);
        const QString valueText = value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 10);
        if (request.format == Format::Tidy) {
            cells[first] = rows.value(8).isNull() ? QString() : rows.value(8).toString();
            cells[first + 1] = valueText;
            cells[first + 2] = clipText(rows.value(10).toInt());
        } else {
            const QString clip = clipText(rows.value(10).toInt());
            // In plain CSV, a clipped reading shows low or high in place of its value.
            cells[first] = clip.isEmpty() ? valueText : clip;
        }
    }
    // The last scan has no following row to trigger its write, so it is written here.
    flush();
    outcome.metadata = QJsonObject{{"serialNumber", request.serialNumber},
                                   {"source", QStringLiteral("archive")},
                                   {"rows", outcome.rows},
                                   {"tests", tests}};
    outcome.ok = true;
    return outcome;
}
