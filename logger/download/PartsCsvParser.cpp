/*
 * Reads the parts CSV form of a download into a DownloadTable. readHeader reads up to 80 lines
 * before "Start of Downloaded Data": labelled channel rows go into m_channelRows and label-value
 * pairs into m_facts. buildColumns then makes one column and one calibration per "Chans:" cell,
 * readFacts sets the facts and the UTC offset, and readData reads the rows, status lines and
 * sync-error lines until "End of Downloaded Data". A scan cut short by a memory error is tracked
 * in m_shortCounts (-1 when no row is short), and its further counts are taken from a later status
 * line or row line. Each cell's value is count × slope + offset + tare, and every fault stops the
 * read through m_read.stopAt.
 */
#include "logger/download/PartsCsvParser.h"

#include "logger/HeaderDecoder.h"
#include "logger/download/CsvLines.h"
#include "logger/download/DataWords.h"
#include "logger/download/DownloadRead.h"
#include "logger/download/ScanRows.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// The data start must be found within the first 80 lines.
constexpr int HeaderLinesAtMost = 80;
const QByteArray DataStart = "Start of Downloaded Data";
const QByteArray DataEnd = "End of Downloaded Data";
const QByteArray StatusLine = ",EVENT/ERROR:,";
const QByteArray SyncLine = ", Channel Sync/data memory R/W ERROR";

// A calibration cell holds the logger's own text, taken as the program took
// it when it read the header and worked out the values: a number held to
// the range of the logger's floating point; of a text the logger holds
// damaged ("+1.0E00+0"), the number it starts with, or 0 when it starts
// with none.
bool calibrationNumber(QByteArrayView cell, double *value)
{
    // When the cell is not a plain number, the number the damaged text starts with is used. NaN is
    // refused, and anything beyond float range is clamped, so 1e300 becomes the largest float.
    double number = 0;
    if (!CsvLines::toDouble(cell, &number))
        number = HeaderDecoder::numericValue(QString::fromUtf8(cell));
    if (std::isnan(number))
        return false;
    constexpr double largest = std::numeric_limits<float>::max();
    *value = std::clamp(number, -largest, largest);
    return true;
}

// Labels of the per-channel rows, matched exactly against a line's first non-empty cell.
const QStringList ChannelLabels = {QStringLiteral("Chans:"), QStringLiteral("Location:"),
                                   QStringLiteral("Model:"), QStringLiteral("Serial:"),
                                   QStringLiteral("Cal Due:"), QStringLiteral("TARE:"),
                                   QStringLiteral("Slope:"), QStringLiteral("Offset:"),
                                   QStringLiteral("EU's:")};


// Removes " Max" and then " Min" from the end, so "psi Max" gives "psi".
QString stripSuffix(QString text)
{
    for (const QString &suffix : {QStringLiteral(" Max"), QStringLiteral(" Min")})
        if (text.endsWith(suffix))
            text.chop(suffix.size());
    return text.simplified();
}

// "hh:mm:ss" to seconds, so "00:01:30" gives 90. Any other shape gives 0, and a part that is not a
// number counts as 0.
qint64 seconds(const QString &duration)
{
    const QStringList parts = duration.split(u':');
    if (parts.size() != 3)
        return 0;
    return parts[0].toLongLong() * 3600 + parts[1].toLongLong() * 60 + parts[2].toLongLong();
}
} // namespace

PartsCsvParser::PartsCsvParser(CsvLines &lines, DownloadRead &read)
    : m_lines(lines)
    , m_read(read)
{
}

bool PartsCsvParser::fault(const QString &why)
{
    // Records the line and the reason, and returns false so callers can write return fault(...).
    m_read.stopAt(m_lines.lineNumber(), why);
    return false;
}

void PartsCsvParser::parse()
{
    // The kind is set first, so even a refused header leaves it set.
    m_read.table.facts.kind = DownloadTable::Kind::PartsCsv;
    if (!readHeader() || !buildColumns())
        return;
    readFacts();
    readData();
    // The order matters: readFacts sets the offset that rowLine uses, and fillComputedTimes needs
    // the rows and period already read.
    computeLaterTimes();
}

// The file leaves the rows after the first status event without a time;
// where the status byte shows the timing was kept, the viewer gives them one.
void PartsCsvParser::computeLaterTimes()
{
    // "42 Battery Low --": the byte's two digits, then what they mean.
    static const QRegularExpression hexByte(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    const QString status = m_facts.value(QStringLiteral("Status Flags set at Download:")).section(u' ', 0, 0);
    // "42 Battery Low --" gives "42", read as hex 0x42. Only a status byte whose timing was kept
    // lets times be computed.
    if (!hexByte.match(status).hasMatch() || !ScanRows::timingKept(status.toInt(nullptr, 16)))
        return;
    const qint64 filled = m_read.table.fillComputedTimes(m_read.table.facts.periodSeconds);
    if (filled > 0)
        m_read.notes << QStringLiteral("the times of %1 scans after the first status event are worked out from "
                                       "the start and the scan period")
                            .arg(filled);
}

bool PartsCsvParser::readHeader()
{
    QByteArrayView line;
    while (m_lines.lineNumber() < HeaderLinesAtMost && m_lines.next(line)) {
        if (line.startsWith(DataStart))
            return true;
        if (!headerLine(line)) {
            m_read.refuse(QStringLiteral("line %1: a quoted cell is not closed, so a spreadsheet joins the lines "
                                         "after it and every formula points at the wrong row")
                              .arg(m_lines.lineNumber()));
            return false;
        }
    }
    // The reason is chosen in order: a problem reported by the line reader, then a missing
    // "Description:" as a sign that this is no download, then the end of the file.
    if (!m_lines.problem().isEmpty())
        m_read.refuse(QStringLiteral("line %1: %2").arg(m_lines.lineNumber()).arg(m_lines.problem()));
    else if (!m_facts.contains(QStringLiteral("Description:")))
        m_read.refuse(QStringLiteral("it is not a logger download (no \"Description:\" line at its top)"));
    else
        m_read.refuse(QStringLiteral("the file ends before its data starts"));
    return false;
}

bool PartsCsvParser::headerLine(QByteArrayView line)
{
    QList<QByteArray> cells;
    if (!CsvLines::splitQuoted(line, &cells))
        return false;
    // Leading empty cells are skipped, so a label may stand in any column.
    int first = 0;
    while (first < cells.size() && cells[first].isEmpty())
        ++first;
    if (first < cells.size() && ChannelLabels.contains(QString::fromUtf8(cells[first]))) {
        QList<QByteArray> values = cells.mid(first + 1);
        // Trailing empty cells are dropped so the value count can be checked against the columns;
        // "Slope:,1,2,," gives two values. A repeated label replaces the earlier row.
        while (!values.isEmpty() && values.last().isEmpty())
            values.removeLast();
        m_channelRows.insert(QString::fromUtf8(cells[first]), values);
        return true;
    }
    // Other lines are read as key-value pairs. Only keys ending in ':' count, and the first value
    // met for a key is kept.
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2) {
        const QString key = CsvLines::writtenText(cells[i]);
        if (key.endsWith(u':') && !m_facts.contains(key))
            m_facts.insert(key, CsvLines::writtenText(cells[i + 1]));
    }
    return true;
}

bool PartsCsvParser::buildColumns()
{
    const QList<QByteArray> chans = m_channelRows.value(QStringLiteral("Chans:"));
    m_columns = int(chans.size());
    // One to ten columns are accepted; channel numbers 9 and 10 are tagged max and min.
    if (m_columns == 0 || m_columns > 10) {
        m_read.refuse(QStringLiteral("its \"Chans:\" row names no columns"));
        return false;
    }
    // Slope and offset rows must match the column count exactly; the TARE row may be missing or
    // shorter.
    for (const QString &label : {QStringLiteral("Slope:"), QStringLiteral("Offset:")}) {
        if (m_channelRows.value(label).size() != m_columns) {
            m_read.refuse(QStringLiteral("its \"%1\" row does not have a number per column").arg(label));
            return false;
        }
    }
    m_cal.resize(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c) {
        Calibration &cal = m_cal[size_t(c)];
        const QByteArray tare = m_channelRows.value(QStringLiteral("TARE:")).value(c);
        if (!calibrationNumber(m_channelRows[QStringLiteral("Slope:")][c], &cal.slope)
            || !calibrationNumber(m_channelRows[QStringLiteral("Offset:")][c], &cal.offset)
            || (!tare.isEmpty() && !calibrationNumber(tare, &cal.tare))) {
            m_read.refuse(QStringLiteral("the calibration of column %1 is not a number").arg(c + 1));
            return false;
        }
        DownloadTable::Column column;
        // "chan. 3" gives 3. Text that is not a number gives 0, so that column gets the tag "ch0"
        // and channel 0.
        const int number = QString::fromUtf8(chans[c]).remove(QStringLiteral("chan.")).trimmed().toInt();
        column.channel = number >= 1 && number <= 8 ? number : 0;
        column.tag = number == 9 ? QStringLiteral("max") : number == 10 ? QStringLiteral("min")
                                                                       : QStringLiteral("ch%1").arg(number);
        column.location = CsvLines::writtenText(m_channelRows.value(QStringLiteral("Location:")).value(c)).simplified();
        column.units = stripSuffix(CsvLines::writtenText(m_channelRows.value(QStringLiteral("EU's:")).value(c)));
        column.slope = cal.slope;
        column.offset = cal.offset;
        column.sensorSerial = CsvLines::writtenText(m_channelRows.value(QStringLiteral("Serial:")).value(c)).trimmed();
        column.calDue = CsvLines::writtenText(m_channelRows.value(QStringLiteral("Cal Due:")).value(c)).trimmed();
        m_read.table.columns << column;
    }
    return true;
}

void PartsCsvParser::readFacts()
{
    DownloadTable::Facts &f = m_read.table.facts;
    f.serialNumber = m_facts.value(QStringLiteral("Serial Number:"));
    f.model = m_facts.value(QStringLiteral("Model Version:"));
    f.description = m_facts.value(QStringLiteral("Description:"));
    f.periodSeconds = seconds(m_facts.value(QStringLiteral("Period:")));
    bool ok = false;
    const int zone = m_facts.value(QStringLiteral("Initialization Time Zone:")).toInt(&ok);
    // The same rule as FixedOffsetTime: "-01" gives an offset of 3600 seconds, and out-of-range or
    // unreadable text leaves the offset unknown.
    if (ok && qAbs(zone) <= 14)
        m_offset = -zone * 3600;
    m_read.table.setUtcOffset(m_offset);
    qint64 wall = 0;
    int offset = 0;
    bool hasOffset = false;
    if (CsvLines::toWallClock(m_facts.value(QStringLiteral("Start Date:")).toLatin1(), &wall, &offset,
                              &hasOffset))
        f.testStart = m_read.table.shownTime(wall - m_offset.value_or(0) * 1000LL);
}

void PartsCsvParser::readData()
{
    QByteArrayView line;
    while (m_lines.next(line)) {
        // The last scan may be cut short by the end of the data.
        if (line.startsWith(DataEnd))
            return;
        if (!dataLine(line))
            return;
    }
    if (!m_lines.problem().isEmpty()) {
        fault(m_lines.problem());
        return;
    }
    // When the file ends with a row still short, that row is dropped and the fault points at its
    // line.
    if (m_shortCounts >= 0) {
        m_read.table.dropLastRow();
        m_read.stopAt(m_shortLine, QStringLiteral("the file ends in the middle of a row"));
        return;
    }
    // With no end marker, the fault points one line past the last line read.
    m_read.stopAt(m_lines.lineNumber() + 1, QStringLiteral("the file ends before \"End of Downloaded Data\""));
}

bool PartsCsvParser::dataLine(QByteArrayView line)
{
    if (line.isEmpty())
        return true;
    if (line.startsWith(StatusLine))
        return statusLine(line.sliced(StatusLine.size()));
    if (line.startsWith(SyncLine)) {
        // After a sync error that followed a short row, the next row line is first tried as that
        // row's continuation.
        m_syncAfterShort = m_shortCounts >= 0;
        addEvent(QStringLiteral("sync_error"), QString::fromUtf8(line.sliced(1)).trimmed());
        return true;
    }
    return rowLine(line);
}

// A status word met inside a scan: the scan's further counts are written on
// the status line, after the status text, in either form a line after a
// memory error takes.
bool PartsCsvParser::statusLine(QByteArrayView text)
{
    // Two tails at the line's end are tried as the scan's further counts. The first is the
    // finished form: the rest of the counts, an empty cell, all engineering cells and a final
    // empty cell; with 4 columns and 1 count so far, that is 3+4+2 = 9 cells. The second is the
    // broken-again form: the counts found before the empty last cell, plus that cell. A tail must
    // leave at least one cell before it for the status text.
    if (m_shortCounts >= 0) {
        CsvLines::split(text, &m_cells);
        const qsizetype size = m_cells.size();
        const int rest = m_columns - m_shortCounts;
        // The counts just before the line's last, empty cell, when the scan broke off again.
        int counts = 0;
        // Counts integers back from the second-to-last cell, and only while the last cell is
        // empty.
        for (qint64 count = 0; counts < rest && size - 2 - counts > 0 && m_cells.last().isEmpty()
             && CsvLines::toInt(m_cells[size - 2 - counts], &count);)
            ++counts;
        for (const qsizetype tail : {qsizetype(rest + m_columns + 2), qsizetype(counts + 1)}) {
            if (tail < 2 || size <= tail)
                continue;
            const QList<QByteArrayView> further = m_cells.mid(size - tail);
            if (continueRow(further)) {
                // Cuts the text at the comma before the tail, so the event keeps only the status
                // text.
                text = text.first(further.first().data() - text.data() - 1);
                break;
            }
            // A tail that did not match is not an error, but a fault raised while filling it ends
            // the read.
            if (m_read.stopped())
                return false;
        }
    }
    addEvent(QStringLiteral("status"), QString::fromUtf8(text).trimmed());
    return true;
}

void PartsCsvParser::addEvent(const QString &kind, const QString &text)
{
    DownloadTable &t = m_read.table;
    DownloadTable::Event event;
    event.kind = kind;
    event.text = text;
    if (t.rowCount() > 0) {
        event.afterScan = t.scan(t.rowCount() - 1);
        event.time = t.time(t.rowCount() - 1);
    }
    t.events << event;
}

bool PartsCsvParser::rowLine(QByteArrayView line)
{
    DownloadTable &t = m_read.table;
    CsvLines::split(line, &m_cells);
    const QList<QByteArrayView> &cells = m_cells;
    // After a sync error, this row line is first tried as the short row's continuation.
    if (std::exchange(m_syncAfterShort, false)) {
        if (continueRow(cells))
            return true;
        if (m_read.stopped())
            return false;
        // The scan the memory error broke stays short.
        m_shortCounts = -1;
    }
    // A scan that lost readings in the logger's memory is written short and
    // the next scan follows on its own line: the short row keeps gaps.
    m_shortCounts = -1;
    qint64 scan = 0;
    // A row needs an integer scan and at least 3 cells.
    if (!CsvLines::toInt(cells[0], &scan) || cells.size() < 3)
        return fault(QStringLiteral("\"%1\" is not a row of data").arg(QString::fromUtf8(line.first(qMin<qsizetype>(40, line.size())))));
    qint64 ms = DownloadTable::NoTime;
    // An empty time cell leaves the row untimed, as the file does after the first status event.
    if (!cells[1].isEmpty()) {
        int offset = 0;
        bool hasOffset = false;
        if (!CsvLines::toWallClock(cells[1], &ms, &offset, &hasOffset))
            return fault(QStringLiteral("\"%1\" is not a date and time").arg(QString::fromUtf8(cells[1])));
        // Subtracting the logger's offset turns the wall clock into UTC.
        ms -= m_offset.value_or(0) * 1000LL;
    }
    if (const QString why = t.orderProblem(scan, ms); !why.isEmpty())
        return fault(why);
    t.addRow(scan, ms);
    // A full row holds the scan, the time, N counts, an empty cell and N engineering cells, 2N+3
    // in all. Otherwise the counts are the non-empty cells after the time; with N=4,
    // "5,t,100,200,," gives 2.
    const bool full = cells.size() >= 2 * m_columns + 3;
    int counts = m_columns;
    if (!full) {
        counts = 0;
        while (counts < m_columns && 2 + counts < cells.size() && !cells[2 + counts].isEmpty())
            ++counts;
    }
    // A bad count removes the row just added, so no half-filled row stays.
    if (!fillCounts(t.rowCount() - 1, cells, 2, 0, counts)) {
        t.dropLastRow();
        return false;
    }
    // The short row's line is kept for the fault raised when the file ends before the row is
    // complete.
    if (!full) {
        m_shortCounts = counts;
        m_shortLine = m_lines.lineNumber();
    }
    return true;
}

// After a memory error in the middle of a scan the scan's further counts
// stand on the line after the error: all the rest, an empty cell and the
// whole row's engineering cells when the scan went on to its end; or only
// some counts and the line's end when the scan broke off again.
bool PartsCsvParser::continueRow(const QList<QByteArrayView> &cells)
{
    const int rest = m_columns - m_shortCounts;
    int counts = 0;
    for (qint64 count = 0; counts < rest && counts < cells.size() && CsvLines::toInt(cells[counts], &count);)
        ++counts;
    // Finished: all remaining counts, an empty cell at index rest, then N engineering cells, with
    // one optional trailing empty cell.
    const bool finished = counts == rest && cells.size() >= rest + m_columns + 1
        && cells.size() <= rest + m_columns + 2 && cells[rest].isEmpty();
    // Broken again: some counts followed by exactly one empty cell, and nothing else.
    const bool brokenAgain = counts > 0 && cells.size() == counts + 1 && cells[counts].isEmpty();
    if (!finished && !brokenAgain)
        return false;
    const int from = m_shortCounts;
    if (!fillCounts(m_read.table.rowCount() - 1, cells, 0, from, counts)) {
        m_read.table.dropLastRow();
        return false;
    }
    // A row that broke off again stays short, now holding from + counts counts.
    m_shortCounts = finished ? -1 : from + counts;
    return true;
}

// `count` counts from cell `first` on, for the columns from `column` on;
// their engineering cells follow the counts of the whole row and an empty cell.
bool PartsCsvParser::fillCounts(qsizetype row, const QList<QByteArrayView> &cells, int first, int column, int count)
{
    // Column c's engineering cell is at engineering + c. In a full row (first 2, column 0) that is
    // N+3+c. In a continuation from column f (first 0) it is N+1+c, so with N=4 and f=1, column
    // 1's cell is at 5.
    const int engineering = first - column + m_columns + 1;
    // Engineering cells are checked only when the line reaches the last filled column's cell.
    const bool withCells = cells.size() >= engineering + column + count;
    for (int i = 0; i < count; ++i) {
        const int c = column + i;
        qint64 value = 0;
        const QByteArrayView cell = cells[first + i];
        if (!CsvLines::toInt(cell, &value) || value < 0 || value > DataWords::HighClip)
            return fault(QStringLiteral("\"%1\" is not a count").arg(QString::fromUtf8(cell)));
        // A count of 0 is a low clip and HighClip or above is a high clip, unless the engineering
        // cell below says otherwise.
        DownloadTable::Clip clip = value == 0 ? DownloadTable::LowClip
            : value >= DataWords::HighClip    ? DownloadTable::HighClip
                                              : DownloadTable::NoClip;
        if (withCells) {
            const QByteArrayView text = cells[engineering + c];
            double number = 0;
            // "Low Clip" and "High Clip" set the clip, while a formula or a number clears it; any
            // other text is a fault.
            if (text == QByteArrayView("Low Clip"))
                clip = DownloadTable::LowClip;
            else if (text == QByteArrayView("High Clip"))
                clip = DownloadTable::HighClip;
            else if (text.startsWith('=') || CsvLines::toDouble(text, &number))
                clip = DownloadTable::NoClip;
            else
                return fault(QStringLiteral("\"%1\" is not a value").arg(QString::fromUtf8(text)));
        }
        const Calibration &cal = m_cal[size_t(c)];
        // setCell stores NaN for a clipped cell, so this value counts only when the cell is
        // unclipped.
        m_read.table.setCell(row, c, double(value) * cal.slope + cal.offset + cal.tare, clip, value);
    }
    return true;
}
