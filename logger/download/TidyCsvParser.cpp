/*
 * Reads a tidy download back into the DownloadRead's table. parse() checks the heading and makes
 * one column per count, value and clip triple, then adds each non-empty line through row(), which
 * splits the cells, checks the scan number, time and clip text, and stores the cells. A bad
 * heading or an empty file refuses the whole file. A later bad line stops the read at that line
 * through fault(), and the rows before it stay. parseEvents() and parseMetadata() read the side
 * files. The metadata's calibration waits in m_channels until heading() has made the columns.
 */
#include "logger/download/TidyCsvParser.h"

#include "logger/HeaderDecoder.h"
#include "logger/download/CsvLines.h"
#include "logger/download/DownloadRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {
// Version 2 added the time_computed column and the zones' agreement.
constexpr int FormatVersion = 2;

// "ch3" and "ch3 max" give 3; any other tag, such as "ch9" or "ch3 avg", gives 0.
int channelOf(const QString &tag)
{
    static const QRegularExpression pattern(QStringLiteral("^ch([1-8])( max| min)?$"));
    const QRegularExpressionMatch match = pattern.match(tag);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Empty, "low" and "high" are the only clip cells accepted. Anything else sets *ok to false, and
// the NoClip it returns is not to be used.
DownloadTable::Clip clipOf(QByteArrayView cell, bool *ok)
{
    *ok = true;
    if (cell.isEmpty())
        return DownloadTable::NoClip;
    if (cell == QByteArrayView("low"))
        return DownloadTable::LowClip;
    if (cell == QByteArrayView("high"))
        return DownloadTable::HighClip;
    *ok = false;
    return DownloadTable::NoClip;
}
} // namespace

TidyCsvParser::TidyCsvParser(CsvLines &rows, DownloadRead &read)
    : m_rows(rows)
    , m_read(read)
{
}

// Always returns false, so a check can end with return fault(...). The read stops at the rows'
// current line number.
bool TidyCsvParser::fault(const QString &why)
{
    m_read.stopAt(m_rows.lineNumber(), why);
    return false;
}

void TidyCsvParser::parse()
{
    m_read.table.facts.kind = DownloadTable::Kind::TidyCsv;
    QByteArrayView line;
    if (!m_rows.next(line)) {
        m_read.refuse(m_rows.problem().isEmpty() ? QStringLiteral("the file is empty")
                                                 : QStringLiteral("line 1: ") + m_rows.problem());
        return;
    }
    if (!heading(line))
        return;
    // Blank lines are skipped. The first bad row ends the loop, and the rows before it stay in the
    // table.
    while (m_rows.next(line)) {
        if (!line.isEmpty() && !row(line))
            return;
    }
    if (!m_rows.problem().isEmpty())
        fault(m_rows.problem());
}

bool TidyCsvParser::cells(QByteArrayView line)
{
    // Unquoted lines are split in place as views. Quoted lines need unquoted copies, so m_cells
    // then points into m_unquoted, which must not change while the row is read.
    if (!line.contains('"')) {
        CsvLines::split(line, &m_cells);
        return true;
    }
    if (!CsvLines::splitQuoted(line, &m_unquoted))
        return fault(QStringLiteral("a quote is left open"));
    m_cells.clear();
    for (const QByteArray &cell : m_unquoted)
        m_cells.append(cell);
    return true;
}

bool TidyCsvParser::heading(QByteArrayView line)
{
    QList<QByteArray> names;
    const bool split = CsvLines::splitQuoted(line, &names);
    // Files written before scans could have a computed time lack that column.
    m_lead = split && names.size() > 2 && names[2] == "time_computed" ? 3 : 2;
    // Needs scan, time, the optional time_computed and whole triples. For example, 8 names with
    // time_computed leave (8 - 3) % 3 = 2 and are refused.
    if (!split || names.size() < m_lead + 3 || names[0] != "scan" || names[1] != "time"
        || (names.size() - m_lead) % 3) {
        m_read.refuse(QStringLiteral("its first line is not the heading of a tidy download"));
        return false;
    }
    for (qsizetype i = m_lead; i < names.size(); i += 3) {
        const QString count = QString::fromUtf8(names[i]);
        const QString value = QString::fromUtf8(names[i + 1]);
        // " count" is six characters, so "ch1 count" gives the tag "ch1". The qMin keeps a name
        // shorter than six from going wrong.
        const QString tag = count.chopped(qMin<qsizetype>(count.size(), 6));
        // All three names must share the tag, e.g. "ch1 count", "ch1 Inlet (degC)" and "ch1 clip".
        if (!count.endsWith(QStringLiteral(" count")) || tag.isEmpty()
            || !value.startsWith(tag + u' ') || names[i + 2] != (tag + QStringLiteral(" clip")).toUtf8()) {
            m_read.refuse(
                QStringLiteral("the names of its column %1 do not belong together").arg((i - m_lead) / 3 + 1));
            return false;
        }
        DownloadTable::Column column;
        column.tag = tag;
        column.channel = channelOf(tag);
        // Units are taken from the last parentheses. "Inlet (degC)" gives location "Inlet" and
        // units "degC"; a bare "value" means no location.
        QString rest = value.mid(tag.size() + 1).trimmed();
        const qsizetype open = rest.lastIndexOf(QStringLiteral("("));
        if (rest.endsWith(u')') && open >= 0) {
            column.units = rest.mid(open + 1).chopped(1).trimmed();
            rest = rest.left(open).trimmed();
        }
        column.location = rest == QStringLiteral("value") ? QString() : rest;
        m_read.table.columns << column;
    }
    m_columns = int(m_read.table.columns.size());
    // Calibration reaches the columns here only if parseMetadata() has already filled m_channels.
    readCalibration(m_channels);
    return true;
}

bool TidyCsvParser::time(QByteArrayView cell, qint64 *utcMs)
{
    *utcMs = DownloadTable::NoTime;
    if (cell.isEmpty())
        return true;
    qint64 wall = 0;
    int offset = 0;
    bool hasOffset = false;
    // The eleventh character must be the 'T' between the date and the time.
    if (!CsvLines::toWallClock(cell, &wall, &offset, &hasOffset) || cell[10] != 'T')
        return fault(QStringLiteral("\"%1\" is not a date and time").arg(QString::fromUtf8(cell)));
    // The first non-empty time decides. If it carries no offset, a later cell's offset never sets
    // the table's.
    if (!m_offsetSeen && hasOffset)
        m_read.table.setUtcOffset(offset);
    m_offsetSeen = true;
    *utcMs = wall - offset * 1000LL;
    return true;
}

bool TidyCsvParser::row(QByteArrayView line)
{
    if (!cells(line))
        return false;
    const QList<QByteArrayView> &c = m_cells;
    // Every row must have exactly the heading's count, e.g. 2 + 3 × 4 = 14 cells for an older file
    // with four columns.
    if (c.size() != m_lead + 3 * m_columns)
        return fault(
            QStringLiteral("the row has %1 cells, the heading %2").arg(c.size()).arg(m_lead + 3 * m_columns));
    DownloadTable &t = m_read.table;
    qint64 scan = 0;
    qint64 ms = 0;
    if (!CsvLines::toInt(c[0], &scan))
        return fault(QStringLiteral("\"%1\" is not a scan number").arg(QString::fromUtf8(c[0])));
    if (!time(c[1], &ms))
        return false;
    // In older files without time_computed, no time counts as computed.
    const bool computed = m_lead == 3 && c[2] == "1";
    if (m_lead == 3 && c[2] != "1" && c[2] != "0")
        return fault(QStringLiteral("\"%1\" is not 0 or 1").arg(QString::fromUtf8(c[2])));
    // The ordering check runs before the row is added, so a row refused here leaves nothing
    // behind.
    if (const QString why = t.orderProblem(scan, ms); !why.isEmpty())
        return fault(why);
    // The row goes in before its cells are checked, so a bad cell must drop it again to leave the
    // table as it was.
    t.addRow(scan, ms, computed);
    const qsizetype added = t.rowCount() - 1;
    for (int k = 0; k < m_columns; ++k) {
        const int first = m_lead + 3 * k;
        const QByteArrayView count = c[first];
        const QByteArrayView value = c[first + 1];
        bool ok = true;
        const DownloadTable::Clip clip = clipOf(c[first + 2], &ok);
        qint64 n = 0;
        double v = 0;
        const QByteArrayView clipCell = c[first + 2];
        const bool badCount = !count.isEmpty() && !CsvLines::toInt(count, &n);
        const bool badValue = !value.isEmpty() && !CsvLines::toDouble(value, &v);
        if (!ok || badCount || badValue) {
            const QByteArrayView bad = !ok ? clipCell : badCount ? count : value;
            t.dropLastRow();
            return fault(QStringLiteral("\"%1\" is not a count, value or clip").arg(QString::fromUtf8(bad)));
        }
        // A column whose three cells are all empty stays unset. An empty value beside a count or
        // clip is stored as NaN, and an empty count is stored as NoCount.
        if (clip != DownloadTable::NoClip || !value.isEmpty() || !count.isEmpty())
            t.setCell(added, k, value.isEmpty() ? std::nan("") : v, clip,
                      count.isEmpty() ? DownloadTable::NoCount : n);
    }
    return true;
}

void TidyCsvParser::parseEvents(CsvLines &events, const QString &name)
{
    QByteArrayView line;
    QList<QByteArray> c;
    auto note = [&](const QString &why) {
        m_read.notes << QStringLiteral("%1 line %2: %3").arg(name).arg(events.lineNumber()).arg(why);
    };
    // The heading must match exactly. A faulty events table only adds a note; it never refuses the
    // download.
    if (!events.next(line) || line != QByteArrayView("after_scan,time,kind,text"))
        return note(QStringLiteral("not the heading of an events table"));
    while (events.next(line)) {
        qint64 after = 0;
        if (line.isEmpty())
            continue;
        // The first malformed line ends the reading; the events already read stay.
        if (!CsvLines::splitQuoted(line, &c) || c.size() != 4 || !CsvLines::toInt(c[0], &after))
            return note(QStringLiteral("not an event"));
        DownloadTable::Event event;
        event.afterScan = after;
        // An unreadable time gives an invalid QDateTime, not a fault.
        event.time = QDateTime::fromString(QString::fromUtf8(c[1]), Qt::ISODate);
        event.kind = QString::fromUtf8(c[2]);
        event.text = QString::fromUtf8(c[3]);
        m_read.table.events << event;
    }
    if (!events.problem().isEmpty())
        note(events.problem());
}

bool TidyCsvParser::parseMetadata(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonObject top = QJsonDocument::fromJson(json, &error).object();
    // Malformed JSON only adds a note, and the read goes on without these facts. Only a wrong
    // format name or version refuses.
    if (error.error != QJsonParseError::NoError) {
        m_read.notes << QStringLiteral("the metadata is not valid JSON (%1)").arg(error.errorString());
        return true;
    }
    if (top.value(QStringLiteral("format")).toString() != QStringLiteral("datalogger-download")) {
        m_read.refuse(QStringLiteral("its metadata belongs to no download"));
        return false;
    }
    const int version = top.value(QStringLiteral("formatVersion")).toInt();
    // A missing formatVersion reads as 0 and is refused.
    if (version < 1 || version > FormatVersion) {
        m_read.refuse(QStringLiteral("its metadata is of format version %1; this program reads versions 1 to %2")
                          .arg(version)
                          .arg(FormatVersion));
        return false;
    }
    const QJsonObject logger = top.value(QStringLiteral("logger")).toObject();
    const QJsonObject test = top.value(QStringLiteral("test")).toObject();
    DownloadTable::Facts &f = m_read.table.facts;
    f.serialNumber = logger.value(QStringLiteral("serialNumber")).toString().trimmed();
    f.model = logger.value(QStringLiteral("model")).toString().trimmed();
    f.description = test.value(QStringLiteral("description")).toString().trimmed();
    f.testStart = QDateTime::fromString(test.value(QStringLiteral("startDate")).toString(), Qt::ISODate);
    // A missing period reads as 0.
    f.periodSeconds = qint64(test.value(QStringLiteral("scanPeriodSeconds")).toDouble());
    // The start's offset is used only when the table has none yet, so an offset already taken from
    // a row's time is kept.
    if (f.testStart.isValid() && !m_read.table.utcOffset())
        m_read.table.setUtcOffset(f.testStart.offsetFromUtc());
    f.resumedFrom = top.value(QStringLiteral("download"))
                        .toObject()
                        .value(QStringLiteral("resumedFrom"))
                        .toObject()
                        .value(QStringLiteral("file"))
                        .toString();
    // Applied to the columns once the heading has named them.
    m_channels = top.value(QStringLiteral("channels")).toArray();
    return true;
}

// The calibration each column was worked out with, as the logger held it.
void TidyCsvParser::readCalibration(const QJsonArray &channels)
{
    // Entries are matched to columns by tag, and unmatched tags are ignored. A blank slope or
    // offset keeps the column's value, while serial and calDue are overwritten even when blank.
    for (const QJsonValue &entry : channels) {
        const QJsonObject channel = entry.toObject();
        const QString tag = channel.value(QStringLiteral("tag")).toString();
        for (DownloadTable::Column &column : m_read.table.columns) {
            if (column.tag != tag)
                continue;
            const QString slope = channel.value(QStringLiteral("slope")).toString();
            const QString offset = channel.value(QStringLiteral("offset")).toString();
            if (!slope.trimmed().isEmpty())
                column.slope = HeaderDecoder::numericValue(slope);
            if (!offset.trimmed().isEmpty())
                column.offset = HeaderDecoder::numericValue(offset);
            column.sensorSerial = channel.value(QStringLiteral("serial")).toString().trimmed();
            column.calDue = channel.value(QStringLiteral("calDue")).toString().trimmed();
        }
    }
}
