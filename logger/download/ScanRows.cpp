/*
 * Turns a download's data words, one at a time through addWord, into CSV rows and scan records. A
 * scan starts with column 0's word, takes the next active columns in order, and ends at the
 * monitor minimum column or the last channel, where the formula cells are appended. Status words
 * and memory errors are added to the pending row text and passed to the sink as events. The
 * pending row is written by flush when the next scan starts. Scan times come from the start date,
 * the period and the wait, and a low battery is reported once.
 */
#include "logger/download/ScanRows.h"

#include <QTimeZone>
#include <limits>

#include "logger/download/CsvHeaderBlock.h"
#include "logger/download/CsvText.h"

#include <algorithm>
#include <cmath>

namespace {
const QString LineBreak = QStringLiteral("\r\n");
// Scan index -1 is timed at most 255 seconds before the start, and longer waits add a scan -2 (see
// firstIndexFor and scanTime).
constexpr qint64 EarlyScanSeconds = 255;
// Memory errors this close to the end of the data are not reported.
constexpr qint64 QuietSyncBytes = 80;
// Battery readings in the last line are not judged.
constexpr qint64 QuietBatteryBytes = 16;
} // namespace

ScanRows::ScanRows(const Setup &setup, Sink sink)
    : m_setup(setup)
    , m_sink(std::move(sink))
    , m_activeColumns(setup.columns.activeList())
    , m_index(setup.firstIndex - 1)
    , m_startMs(setup.startDate.isValid() ? setup.startDate.toMSecsSinceEpoch() : 0)
{
}

qint64 ScanRows::firstIndexFor(quint32 waitSeconds)
{
    // Example: a wait of 600 s gives -2, with scan -2 at start − 600 s and scan -1 at start − 255
    // s. A wait of 100 s gives -1, at start − 100 s.
    return waitSeconds > quint32(EarlyScanSeconds) ? -2 : -1;
}

int ScanRows::batteryThresholdFor(double limitVolts, float offset, float slope)
{
    // Example: a limit of 6.0 V with offset 0.5 and slope 0.01 gives 550 counts.
    const double counts = (limitVolts - double(offset)) / double(slope);
    // Clamped before rounding: a double past the range of the integer is
    // undefined to convert. A slope of 0 gives no threshold a count can reach.
    if (!std::isfinite(counts))
        return -32768;
    return int(qRound64(std::clamp(counts, -32768.0, 32767.0)));
}

QDateTime ScanRows::scanTime(qint64 index) const
{
    if (!m_setup.startDate.isValid())
        return {};
    const qint64 wait = m_setup.waitSeconds;
    const qint64 seconds = index >= 0 ? index * qint64(m_setup.periodSeconds)
                           : index == -1 ? -qMin(wait, EarlyScanSeconds)
                                         : -wait;
    return localTime(m_startMs + 1000 * seconds);
}

// The instant in the start's time spec (the PC's local time), as addSecs
// would give it, without a look-up in the zone database for every row: the
// offset is asked again only when a row leaves the span it holds for.
QDateTime ScanRows::localTime(qint64 ms) const
{
    if (m_setup.startDate.timeSpec() != Qt::LocalTime)
        return QDateTime::fromMSecsSinceEpoch(ms, m_setup.startDate.timeZone());
    // The cached offset holds from the last transition up to the next one. previousTransition is
    // asked at ms + 1, so a transition at exactly ms counts as already past.
    if (ms < m_offsetFromMs || ms >= m_offsetUntilMs) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        m_offsetSeconds = zone.offsetFromUtc(at);
        const QTimeZone::OffsetData before = zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone.nextTransition(at);
        m_offsetFromMs = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_offsetUntilMs = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, m_offsetSeconds);
}

ScanRows::Outcome ScanRows::addWord(const DataWord &word, qint64 lineAddress, qint64 endAddress)
{
    const WordMeaning meaning =
        DataWords::meaning(word.tag, m_setup.activeChannels, m_setup.columns.hasMonitor());
    if (meaning.kind == WordMeaning::Status) {
        addStatusLine();
        return Outcome::Go;
    }
    if (meaning.kind == WordMeaning::Invalid) {
        // An invalid word within 80 bytes of the end is dropped without a message.
        if (endAddress - lineAddress <= QuietSyncBytes)
            return Outcome::Go;
        const bool retry = m_sink.syncError(lineAddress, endAddress, m_row);
        const QString message = QStringLiteral("Channel Sync/data memory R/W ERROR in scan %1 of %2 Scans.")
                                    .arg(lineAddress)
                                    .arg(endAddress);
        m_row += LineBreak + QStringLiteral(", ") + message + LineBreak;
        tellEvent(EventRecord::Kind::SyncError, message);
        // The sink decides whether reading goes on. A false answer cancels the reading.
        return retry ? Outcome::Go : Outcome::SyncCancel;
    }
    const int column = meaning.column;
    // Words of inactive columns are skipped and leave the scan's order untouched.
    if (!m_setup.columns.active[column])
        return Outcome::Go;
    if (column == 0) {
        if (startScan(word.count) == Outcome::WriteFailed)
            return Outcome::WriteFailed;
    } else if (continuesScan(column)) {
        addCount(column, word.count);
        ++m_nextColumn;
    } else {
        // A reading out of its scan's order (a damaged tag, or a scan whose
        // first reading is missing) would shift the row's columns.
        return Outcome::Go;
    }
    checkBattery(column, word.count, lineAddress, endAddress);
    if (scanEndsAt(column))
        endScan();
    return Outcome::Go;
}

void ScanRows::addStatusLine()
{
    // A line break first puts the event on a line of its own after the pending row.
    if (!m_row.isEmpty())
        m_row += LineBreak;
    const QString status = m_sink.statusLine();
    m_row += QStringLiteral(",EVENT/ERROR:,") + status;
    tellEvent(EventRecord::Kind::Status, status);
}

void ScanRows::tellEvent(EventRecord::Kind kind, const QString &text)
{
    if (!m_sink.event)
        return;
    EventRecord event;
    event.kind = kind;
    event.text = text;
    // Scan number and time are attached only once a scan has started, since m_index begins below
    // firstIndex.
    if (m_index >= m_setup.firstIndex) {
        event.afterScan = m_scan.number;
        event.time = m_scan.time;
    }
    m_sink.event(event);
}

void ScanRows::scanFinished()
{
    if (!m_scanOpen)
        return;
    m_scanOpen = false;
    if (m_sink.scanDone)
        m_sink.scanDone(m_scan);
}

ScanRows::Outcome ScanRows::startScan(int count)
{
    scanFinished();
    // When the scan about to start is firstEventScan, the status line joins the previous row
    // before the flush, so it is written between that row and the new one.
    if (m_index == m_setup.firstEventScan - 1)
        addStatusLine();
    if (flush() == Outcome::WriteFailed)
        return Outcome::WriteFailed;
    ++m_index;
    if (m_index == m_setup.firstEventScan) {
        m_firstEventReached = true;
        m_firstEventIndex = m_index;
    }
    const qint64 scanNumber = m_index + 1;
    // Scans after eventScanNumber (1-based) get an empty time cell. Their record still gets a
    // computed time when timingKeptAfterEvent is set, marked by timeComputed.
    const bool timed = m_setup.eventScanNumber <= 0 || scanNumber <= m_setup.eventScanNumber;
    // The row being built will be the next line written, and the formula cells refer to it by this
    // number.
    m_rowNumber = m_sink.linesWritten() + 1;
    m_scan.number = scanNumber;
    m_scan.index = m_index;
    m_scan.time = timed || m_setup.timingKeptAfterEvent ? scanTime(m_index) : QDateTime();
    m_scan.timeComputed = !timed && m_scan.time.isValid();
    m_scan.counts.fill(-1);
    m_scanOpen = true;
    m_row = QString::number(scanNumber) + u',' + CsvHeaderBlock::dateTimeText(timed ? m_scan.time : QDateTime())
        + u',';
    addCount(0, count);
    m_nextColumn = 1;
    return Outcome::Go;
}

bool ScanRows::continuesScan(int column) const
{
    // m_nextColumn is 0 before any scan and -1 after endScan, so a reading without an open scan is
    // rejected.
    return m_nextColumn > 0 && m_nextColumn < m_activeColumns.size()
        && m_activeColumns[m_nextColumn] == column;
}

void ScanRows::addCount(int column, int count)
{
    m_row += QString::number(count) + u',';
    // m_counts keeps the last count of each column for the formula cells, while m_scan.counts is
    // reset to -1 for each scan.
    m_counts[column] = count;
    m_scan.counts[column] = count;
}

bool ScanRows::scanEndsAt(int column) const
{
    // With the monitor columns a scan ends at MonitorMin. Otherwise it ends at the last channel.
    if (m_setup.columns.hasMonitor())
        return column == DownloadColumns::MonitorMin;
    return column == m_setup.activeChannels - 1;
}

// The engineering-unit cells stand in the header block's columns: the k-th
// active column's count in column C + k, its value in column N + 4 + k.
void ScanRows::endScan()
{
    m_nextColumn = -1;
    const int n = int(m_activeColumns.size());
    // The extra comma leaves one empty cell. With three active columns, the counts stand in
    // columns 3 to 5 (counted from 1), column 6 stays empty, and the values fill 7 to 9.
    m_row += u',';
    for (int k = 0; k < n; ++k) {
        const int column = m_activeColumns[k];
        m_row += CsvText::engineeringCell(m_counts[column], 3 + k, n + 4 + k, m_rowNumber,
                                          m_setup.slopeRow)
            + u',';
    }
    scanFinished();
}

void ScanRows::checkBattery(int column, int count, qint64 lineAddress, qint64 endAddress)
{
    // Only the first low reading is reported, and readings within the last 16 bytes are passed
    // over.
    if (column != m_setup.batteryChannel || count >= m_setup.batteryThreshold
        || endAddress - lineAddress <= QuietBatteryBytes || m_lowBatterySeen)
        return;
    m_lowBatterySeen = true;
    m_sink.lowBattery(m_index);
}

ScanRows::Outcome ScanRows::flush()
{
    scanFinished();
    if (m_row.isEmpty())
        return Outcome::Go;
    // The pending row is cleared whether or not the write succeeds.
    const QString row = std::exchange(m_row, QString());
    return m_sink.write(row) ? Outcome::Go : Outcome::WriteFailed;
}
