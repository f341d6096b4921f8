#include "archive/CalibrationLogImport.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveImport.h"
#include "logger/WholeFile.h"
#include "logger/download/CsvLines.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr qint64 MaxLogBytes = 64LL * 1024 * 1024;
const QByteArray Heading = "\"Date and time\",\"Logger serial\",\"Channel\"";

// Columns of a log line: time, logger, channel, then old and new of model,
// sensor serial, units, slope, offset and due date.
enum Cell { Time = 0, Logger = 1, Channel = 2, NewSensorSerial = 6, NewUnits = 8, NewSlope = 10,
            NewOffset = 12, NewDue = 14, Cells = 15 };

QVariant numberOrNull(const QByteArray &cell)
{
    double value = 0;
    if (CsvLines::toDouble(cell, &value))
        return value;
    return QVariant(QMetaType::fromType<double>());
}

} // namespace

struct CalibrationLogImport::Line
{
    QString text;
    QString logger;
    int channel = 0;
    qint64 utcMs = 0;
    QList<QByteArray> cells;
};

bool CalibrationLogImport::isCalibrationLog(const QByteArray &start)
{
    return start.startsWith(Heading);
}

CalibrationLogImport::Outcome CalibrationLogImport::import(ArchiveDatabase &archive, const QString &path)
{
    Outcome outcome;
    const std::optional<QByteArray> bytes = WholeFile::read(path, MaxLogBytes, &outcome.error);
    if (!bytes)
        return outcome;
    const QString name = QFileInfo(path).fileName();
    if (!isCalibrationLog(*bytes)) {
        outcome.error = QStringLiteral("%1 is no calibration log: not archived.").arg(name);
        return outcome;
    }
    QList<Line> lines;
    const QList<QByteArray> texts = bytes->split('\n');
    for (qsizetype i = 1; i < texts.size(); ++i) {
        QByteArray text = texts[i];
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.trimmed().isEmpty())
            continue;
        Line line;
        if (!parse(text, &line)) {
            outcome.error = QStringLiteral("Line %1 of %2 is no calibration log entry: nothing was archived.")
                                .arg(i + 1)
                                .arg(name);
            return outcome;
        }
        lines << line;
    }
    outcome.linesRead = lines.size();
    QSqlDatabase &db = archive.db();
    if (!archive.begin(&outcome.error))
        return outcome;
    for (const Line &line : lines) {
        if (!add(archive, line, outcome)) {
            db.rollback();
            outcome.added = 0;
            return outcome;
        }
    }
    if (!db.commit()) {
        outcome.error = QStringLiteral("The archive %1 could not keep the calibration log.").arg(archive.target().describe());
        db.rollback();
        outcome.added = 0;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

bool CalibrationLogImport::parse(const QByteArray &text, Line *line)
{
    if (!CsvLines::splitQuoted(text, &line->cells) || line->cells.size() != Cells)
        return false;
    qint64 wall = 0;
    int offset = 0;
    bool hasOffset = false;
    qint64 channel = 0;
    if (!CsvLines::toWallClock(line->cells[Time], &wall, &offset, &hasOffset) || !hasOffset
        || !CsvLines::toInt(line->cells[Channel], &channel) || channel < 1 || channel > 8)
        return false;
    line->utcMs = wall - offset * 1000LL;
    line->channel = int(channel);
    line->logger = CsvLines::writtenText(line->cells[Logger]);
    line->text = QString::fromUtf8(text);
    return !line->logger.isEmpty();
}

bool CalibrationLogImport::add(ArchiveDatabase &archive, const Line &line, Outcome &outcome)
{
    qint64 loggerId = 0;
    if (!ArchiveImport::loggerId(archive, line.logger, QString(), &loggerId, &outcome.error))
        return false;
    QSqlQuery entry(archive.db());
    entry.prepare(QStringLiteral("INSERT INTO calibration_log (logger_id, channel, utc_ms, entry, sensor_serial, "
                                 "units, slope, cal_offset, cal_due) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (logger_id, channel, utc_ms, entry) DO NOTHING"));
    for (const QVariant &value :
         QVariantList{loggerId, line.channel, line.utcMs, line.text, CsvLines::writtenText(line.cells[NewSensorSerial]),
                      CsvLines::writtenText(line.cells[NewUnits]), numberOrNull(line.cells[NewSlope]),
                      numberOrNull(line.cells[NewOffset]), CsvLines::writtenText(line.cells[NewDue])})
        entry.addBindValue(value);
    if (!archive.exec(entry, &outcome.error))
        return false;
    outcome.added += entry.numRowsAffected() > 0 ? 1 : 0;
    return true;
}
