/*
 * Checks files exported from a logger image against the data memory itself. The constructor reads
 * the live block from the header (channel count, data pointer, start delay, monitor) along with
 * the stated start and period, then splits the memory up to the pointer into tagged scans.
 * spreadsheetProblems and tidyProblems walk a file's rows against those scans in memory order.
 * They compare headings, counts, times and engineering values, working the values from each
 * channel's slope and offset in the header. Each returns messages describing the mismatches, or an
 * empty list when nothing differs.
 */
#include "sim/MemoryOracle.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LineBytes = 16;
// The top four bits of a data word are its tag; this one marks a status event rather than a
// reading.
constexpr int StatusTag = 15;
// The wake-up scan at logging on is taken at most this many seconds before the first counted scan.
constexpr qint64 EarlyScanSeconds = 255;
// Offsets of the slope and offset lines within a channel's 0x100-byte header page.
constexpr int SlopeLine = 0x10;
constexpr int OffsetLine = 0x20;
// Channel 1's page; channel n's starts 0x100 * (n - 1) further on.
constexpr int FirstChannelPage = 0x0600;
constexpr int PresetLine = 0x0010;
constexpr int ActiveLine = 0x0020;

// Big-endian: bytes 0x01 0x02 with count 2 give 0x0102 = 258.
quint32 bytesValue(const QByteArray &bytes, int from, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(bytes.at(from + i));
    return value;
}

// A date serial: days since 1899-12-30, the fraction the time of day, read
// as the PC's wall clock.
QDateTime serialDate(const QString &text)
{
    bool ok = false;
    const double serial = text.trimmed().toDouble(&ok);
    if (!ok)
        return QDateTime();
    // Rounded to whole seconds: serial 1.5 gives 129600 s, which is 1899-12-31 12:00.
    const qint64 seconds = std::llround(serial * 86400.0);
    return QDateTime(QDate(1899, 12, 30).addDays(seconds / 86400), QTime(0, 0).addSecs(int(seconds % 86400)));
}

// Spreadsheet column letters to a 1-based number: "A" 1, "AA" 27.
int columnNumber(const QString &letters)
{
    int number = 0;
    for (QChar c : letters)
        number = number * 26 + (c.unicode() - u'A' + 1);
    return number;
}

// The spreadsheet's cells hold the logger's 32-bit floats; the tidy file
// promises ten significant digits.
bool near(double a, double b, double relative = 1e-6)
{
    // The 1e-3 floor keeps values near zero from needing exact equality: with the default
    // tolerance, a difference up to 1e-9 always passes.
    return std::fabs(a - b) <= relative * std::max({1e-3, std::fabs(a), std::fabs(b)});
}

} // namespace

// With endAddress negative the whole memory up to the pointer is read; otherwise the smaller of
// the two, so a partial read can be checked as a prefix.
MemoryOracle::MemoryOracle(const LoggerImage &image, qint64 endAddress)
    : m_image(image)
{
    // The firmware scans by its live block: the channel count and pointer
    // of line 0020, the monitor of line 0040, the start delay it was set
    // up with in line 0010 (0020 counts it down).
    m_channels = int(bytesValue(image.header, ActiveLine + 12, 1));
    // Three bytes starting at 0x0016, big-endian.
    m_waitSeconds = bytesValue(image.header, PresetLine + 6, 3);
    m_pointer = bytesValue(image.header, ActiveLine + 13, 3);
    const quint8 first = quint8(image.header.at(0x0040));
    // Bit 0x80 of byte 0x0040 marks a monitor, and its low nibble names the channel; a value above
    // 8 is treated as no monitor.
    m_monitor = (first & 0x80) ? (first & 0x0F) : 0;
    if (m_monitor > 8)
        m_monitor = 0;
    // Row times are the test's start and period as the header states them.
    m_periodSeconds = headerText(0x0410, 0, 4).toLongLong(nullptr, 16);
    m_start = serialDate(headerText(0x0430, 0, 12));
    readScans(image.data.left(int(endAddress >= 0 ? std::min(endAddress, m_pointer) : m_pointer)));
}

QString MemoryOracle::headerText(int address, int from, int length) const
{
    return QString::fromLatin1(m_image.header.mid(address + from, length));
}

double MemoryOracle::slope(int channel) const
{
    return headerText(FirstChannelPage + (channel - 1) * 0x100 + SlopeLine, 4, 12).trimmed().toDouble();
}

double MemoryOracle::offset(int channel) const
{
    return headerText(FirstChannelPage + (channel - 1) * 0x100 + OffsetLine, 4, 12).trimmed().toDouble();
}

QString MemoryOracle::location(int channel) const
{
    return headerText(FirstChannelPage + (channel - 1) * 0x100 + OffsetLine, 0, 4);
}

// Counted scans start at 1 at m_start. Scan 0 is the late wake-up scan and negative scans the
// early one: with a 300 s wait and a 60 s period, scan -1 is at start-300, scan 0 at start-255 and
// scan 3 at start+120.
QDateTime MemoryOracle::scanTime(qint64 scanNumber) const
{
    if (scanNumber >= 1)
        return m_start.addSecs((scanNumber - 1) * m_periodSeconds);
    if (scanNumber == 0)
        return m_start.addSecs(-std::min(m_waitSeconds, EarlyScanSeconds));
    return m_start.addSecs(-m_waitSeconds);
}

// The firmware tags channel n's reading n - 1, the monitor's maximum and
// minimum next, and a status event 15; a scan begins at tag 0. A word out of
// its scan's order is no reading of it.
void MemoryOracle::readScans(const QByteArray &data)
{
    // With 4 channels and a monitor the tags run 0..5 (4 is the maximum, 5 the minimum); without a
    // monitor they end at 3.
    const int last = m_monitor ? m_channels + 1 : m_channels - 1;
    Scan scan;
    int expected = -1;
    // A scan is stored only once its tag 0 was read. Resetting expected means a second call adds
    // nothing, and words after a finished scan are ignored until the next tag 0.
    const auto keep = [&] {
        if (expected > 0)
            m_scans.append(scan);
        expected = -1;
    };
    // A trailing odd byte is not read.
    for (int at = 0; at + 1 < data.size(); at += 2) {
        const int word = int(bytesValue(data, at, 2));
        const int tag = word >> 12;
        if (tag == StatusTag)
            continue;
        // A tag 0 closes any scan in progress, which is kept incomplete, and starts one whose
        // counts are all -1, meaning not read.
        if (tag == 0) {
            keep();
            scan = Scan();
            scan.counts.fill(-1);
            expected = 0;
        }
        // After tags 0 and 1, a tag 3 is skipped and the scan keeps waiting for tag 2.
        if (tag != expected || tag > last)
            continue;
        const int position = tag < m_channels ? tag : (tag == m_channels ? MonitorMax : MonitorMin);
        scan.counts[size_t(position)] = word & 0x0FFF;
        ++expected;
        if (tag == last) {
            scan.complete = true;
            keep();
        }
    }
    // Keeps the final scan, even if the data ends partway through it.
    keep();
}

// Splits one CSV line. Quotes toggle quoting and are dropped, a doubled quote inside quotes is a
// literal quote, and commas inside quotes stay in the cell: a,"b,""c""" gives a and b,"c". An
// empty line gives one empty cell.
QStringList MemoryOracle::cells(const QString &line)
{
    QStringList result;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            cell += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            result << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    result << cell;
    return result;
}

// "Chan 9" and "Chan 10" head the monitor's maximum and minimum; their
// engineering values use the monitor channel's calibration.
int MemoryOracle::channelOfColumn(int position) const
{
    // Both monitor positions map to the monitor channel, or to 0 when there is none.
    return position < MonitorMax ? position + 1 : m_monitor;
}

QStringList MemoryOracle::spreadsheetProblems(const QStringList &lines, bool whole) const
{
    qsizetype heading = 0;
    // Lines before the data heading (the file's preamble) are skipped.
    while (heading < lines.size() && !lines[heading].startsWith(QStringLiteral("Scan#,Date_Time,")))
        ++heading;
    if (heading == lines.size())
        return {QStringLiteral("the spreadsheet file has no data heading")};
    QList<int> positions;
    // Count columns run from the third cell until the first title not starting "Chan "; "Chan 3"
    // is position 2.
    for (const QString &title : cells(lines[heading]).mid(2)) {
        if (!title.startsWith(QStringLiteral("Chan ")))
            break;
        positions << title.mid(5).toInt() - 1;
    }
    // Locations follow the counts after one more cell: with 5 count columns they start at cell 8.
    const QStringList locations = cells(lines[heading]).mid(3 + positions.size());
    QStringList found;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const int channel = channelOfColumn(positions[k]);
        const QString suffix = positions[k] == MonitorMax ? QStringLiteral(" Max")
            : positions[k] == MonitorMin                  ? QStringLiteral(" Min")
                                                          : QString();
        // A monitor column with no monitor (channel 0) is not checked against a location.
        if (channel >= 1 && locations.value(k).trimmed() != (location(channel) + suffix).trimmed())
            found << QStringLiteral("engineering column %1 is headed \"%2\", channel %3 is at \"%4\"")
                         .arg(k + 1)
                         .arg(locations.value(k), QString::number(channel), location(channel));
    }
    // The channels the logger's own selection (line 0040) marks, among those
    // it tags; a deselected channel's readings are left out.
    const QList<int> wanted = [this] {
        QList<int> list;
        for (int p = 0; p < m_channels; ++p)
            if (quint8(m_image.header.at(0x0040 + p)) & 0x40)
                list << p;
        if (m_monitor)
            list << MonitorMax << MonitorMin;
        return list;
    }();
    // Order matters as well as size: 4 channels with bit 0x40 set for 0, 1 and 3, plus a monitor,
    // must give columns [0, 1, 3, max, min].
    if (positions != wanted)
        found << QStringLiteral("the file has %1 count columns, the logger stores %2 readings a scan")
                     .arg(positions.size()).arg(wanted.size());
    qsizetype scan = 0;
    // Data rows start two lines below the heading. Rows without a numeric first cell are skipped,
    // and each numbered row is matched to the next stored scan in order, not by its scan number.
    // Reading stops after five problems.
    for (qsizetype i = heading + 2; i < lines.size() && found.size() < 5; ++i) {
        const QStringList row = cells(lines[i]);
        bool number = false;
        const qint64 scanNumber = row.value(0).toLongLong(&number);
        if (!number)
            continue;
        if (scan >= m_scans.size())
            break; // a scan the memory holds only in part
        const QString problem = rowProblem(lines, int(i), row, positions, m_scans[scan], scanNumber);
        if (!problem.isEmpty())
            found << QStringLiteral("row %1 (scan %2): %3").arg(i + 1).arg(scanNumber).arg(problem);
        ++scan;
    }
    // Extra rows beyond the stored scans end the loop without a report; only missing rows are
    // reported, and only for a whole file.
    if (whole && scan < m_scans.size())
        found << QStringLiteral("the file has %1 rows, the memory %2 scans").arg(scan).arg(m_scans.size());
    return found;
}

// Returns the row's first problem, or an empty string. line is the 0-based index into grid, so the
// row is numbered line + 1.
QString MemoryOracle::rowProblem(const QStringList &grid, int line, const QStringList &row,
                                 const QList<int> &positions, const Scan &scan, qint64 scanNumber) const
{
    const QString time = row.value(1);
    // An empty time cell is accepted.
    if (!time.isEmpty() && time != scanTime(scanNumber).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
        return QStringLiteral("time %1, the test's start and period give %2")
            .arg(time, scanTime(scanNumber).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    static const QRegularExpression formula(
        QStringLiteral("^=([A-Z]+)(\\d+)\\*([A-Z]+)\\$(\\d+)\\+([A-Z]+)\\$(\\d+)\\+([A-Z]+)\\$(\\d+)$"));
    const auto cellAt = [&grid](const QString &letters, const QString &number) {
        return cells(grid.value(number.toInt() - 1)).value(columnNumber(letters) - 1).toDouble();
    };
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const int count = scan.counts[size_t(positions[k])];
        const QString counted = count < 0 ? QString() : QString::number(count);
        // Counts compare as text: a reading absent from memory (-1) must be an empty cell.
        if (row.value(2 + k) != counted)
            return QStringLiteral("column %1 counts %2, the memory holds %3").arg(k + 1).arg(row.value(2 + k)).arg(count);
        // Engineering cells are checked only for complete scans.
        if (!scan.complete)
            continue;
        const QString value = row.value(3 + positions.size() + k);
        if (count == 0 || count >= 4095) {
            if (value != (count == 0 ? QStringLiteral("Low Clip") : QStringLiteral("High Clip")))
                return QStringLiteral("column %1 of a clipped count reads %2").arg(k + 1).arg(value);
            continue;
        }
        const QRegularExpressionMatch m = formula.match(value);
        if (!m.hasMatch())
            return QStringLiteral("engineering cell %1 is \"%2\"").arg(k + 1).arg(value);
        // Index 11 is row 12, so a formula such as =C12*D$2+E$3+F$4 must refer to C12.
        if (m.captured(2).toInt() != line + 1)
            return QStringLiteral("engineering cell %1 refers to row %2").arg(k + 1).arg(m.captured(2));
        // Works the formula from the cells it names, with rows 1-based and columns from their
        // letters, and compares it with the header's slope and offset.
        const double worked = cellAt(m.captured(1), m.captured(2)) * cellAt(m.captured(3), m.captured(4))
            + cellAt(m.captured(5), m.captured(6)) + cellAt(m.captured(7), m.captured(8));
        const int channel = channelOfColumn(positions[k]);
        const double want = count * slope(channel) + offset(channel);
        if (!near(worked, want))
            return QStringLiteral("engineering cell %1 works out to %2, count %3 of channel %4 gives %5")
                .arg(k + 1).arg(worked).arg(count).arg(channel).arg(want);
    }
    return QString();
}

QStringList MemoryOracle::tidyProblems(const QStringList &lines, bool whole) const
{
    if (lines.isEmpty())
        return {QStringLiteral("the tidy file is empty")};
    const QStringList heading = cells(lines.first());
    // scan, time and (in newer files) time_computed come before the columns.
    const qsizetype lead = heading.value(2) == QStringLiteral("time_computed") ? 3 : 2;
    QList<int> positions;
    // A trailing group of fewer than three cells is not read.
    for (qsizetype c = lead; c + 2 < heading.size(); c += 3) {
        // Only single-digit channels match: "ch3 count", or "ch1 max count" for a monitor column.
        static const QRegularExpression tag(QStringLiteral("^ch(\\d) (max |min )?count$"));
        const QRegularExpressionMatch m = tag.match(heading[c]);
        if (!m.hasMatch())
            return {QStringLiteral("tidy column %1 is headed \"%2\"").arg(c + 1).arg(heading[c])};
        const int channel = m.captured(1).toInt();
        if (m.captured(2).isEmpty())
            positions << channel - 1;
        else
            positions << (m.captured(2) == QStringLiteral("max ") ? MonitorMax : MonitorMin);
    }
    QStringList found;
    qsizetype scan = 0;
    // Blank lines are skipped. Rows match stored scans in order, and reading stops once five or
    // more problems are found, though one row can add several.
    for (qsizetype i = 1; i < lines.size() && found.size() < 5; ++i) {
        if (lines[i].isEmpty())
            continue;
        if (scan >= m_scans.size())
            break;
        const QStringList row = cells(lines[i]);
        for (qsizetype k = 0; k < positions.size(); ++k) {
            const int count = m_scans[scan].counts[size_t(positions[k])];
            const int channel = channelOfColumn(positions[k]);
            const QString value = row.value(lead + 1 + 3 * k);
            // An unread count (-1) also counts as clipped, so its value cell must be empty.
            const bool clipped = count <= 0 || count >= 4095;
            // When the count differs, the value check for that column is skipped.
            if (row.value(lead + 3 * k) != (count < 0 ? QString() : QString::number(count)))
                found << QStringLiteral("tidy row %1 column %2 counts %3, the memory holds %4")
                             .arg(i + 1).arg(k + 1).arg(row.value(lead + 3 * k)).arg(count);
            else if (clipped ? !value.isEmpty() : !near(value.toDouble(), count * slope(channel) + offset(channel), 1e-9))
                found << QStringLiteral("tidy row %1 column %2 reads %3, count %4 of channel %5 gives %6")
                             .arg(i + 1).arg(k + 1).arg(value).arg(count).arg(channel)
                             .arg(count * slope(channel) + offset(channel));
        }
        ++scan;
    }
    if (whole && scan < m_scans.size())
        found << QStringLiteral("the tidy file has %1 rows, the memory %2 scans").arg(scan).arg(m_scans.size());
    return found;
}
