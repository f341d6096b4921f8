/*
 * Holds one download's rows in flat vectors: scans, UTC times and computed flags per row, and
 * values, clips and counts per cell in row-major order at row × columns.size() + column. columns
 * must be complete before the first row, because the index and every resize use its size. A reader
 * calls orderProblem before addRow, then setCell for each cell, and dropLastRow when a row turns
 * out bad. The tallies m_untimed and m_computedCount are updated by addRow, dropLastRow and
 * fillComputedTimes, so allTimed and computedCount need no scan of the rows.
 */
#include "logger/download/DownloadTable.h"

#include <cmath>

// A tag of "ch1", a location of "Inlet" and units of "degC" give "ch1 Inlet (degC)". Each empty
// part is left out with its separator.
QString DownloadTable::Column::caption() const
{
    QString text = tag;
    if (!location.isEmpty())
        text += u' ' + location;
    if (!units.isEmpty())
        text += QStringLiteral(" (") + units + u')';
    return text;
}

void DownloadTable::addRow(qint64 scan, qint64 utcMs, bool computed)
{
    // A row with no time is never counted as computed, so the untimed and computed tallies never
    // overlap.
    computed = computed && utcMs != NoTime;
    m_scans.push_back(scan);
    m_utcMs.push_back(utcMs);
    m_computed.push_back(computed ? 1 : 0);
    m_computedCount += computed ? 1 : 0;
    if (utcMs == NoTime)
        ++m_untimed;
    // Each new cell starts as NaN with NoClip and NoCount, until setCell fills it.
    m_values.resize(m_values.size() + size_t(columns.size()), std::nan(""));
    m_clips.resize(m_clips.size() + size_t(columns.size()), NoClip);
    m_counts.resize(m_counts.size() + size_t(columns.size()), NoCount);
}

QString DownloadTable::orderProblem(qint64 scan, qint64 utcMs) const
{
    if (m_scans.empty())
        return {};
    // Scans must rise strictly, so an equal scan is refused too.
    if (scan <= m_scans.back())
        return QStringLiteral("scan %1 does not follow scan %2").arg(scan).arg(m_scans.back());
    if (utcMs == NoTime)
        return {};
    // Only the latest timed row is compared; untimed rows are skipped, and a row with no time may
    // follow any row.
    for (auto previous = m_utcMs.rbegin(); previous != m_utcMs.rend(); ++previous) {
        if (*previous == NoTime)
            continue;
        if (*previous > utcMs)
            return QStringLiteral("the time of scan %1 goes back").arg(scan);
        break;
    }
    return {};
}

void DownloadTable::setCell(qsizetype row, int column, double value, Clip clip, qint64 count)
{
    // A clipped cell stores NaN whatever value is passed. A count outside 0 to the qint32 maximum
    // is stored as NoCount.
    m_values[index(row, column)] = clip == NoClip ? value : std::nan("");
    m_clips[index(row, column)] = clip;
    m_counts[index(row, column)] = count >= 0 && count <= std::numeric_limits<qint32>::max() ? qint32(count) : NoCount;
}

void DownloadTable::dropLastRow()
{
    if (m_scans.empty())
        return;
    if (m_utcMs.back() == NoTime)
        --m_untimed;
    // Each computed flag is 0 or 1, so subtracting the flag undoes exactly what addRow added.
    m_computedCount -= m_computed.back();
    m_scans.pop_back();
    m_utcMs.pop_back();
    m_computed.pop_back();
    m_values.resize(m_values.size() - size_t(columns.size()));
    m_clips.resize(m_clips.size() - size_t(columns.size()));
    m_counts.resize(m_counts.size() - size_t(columns.size()));
}

// The anchor is the last row with a logged time; rows whose time was computed are never anchors.
// With the anchor at scan 10 and a period of 60 s, an untimed scan 13 gets the anchor's time plus
// 180000 ms. Rows before the first logged time stay untimed.
qint64 DownloadTable::fillComputedTimes(qint64 periodSeconds)
{
    if (periodSeconds <= 0)
        return 0;
    qint64 filled = 0;
    std::optional<size_t> last;
    for (size_t row = 0; row < m_scans.size(); ++row) {
        if (m_utcMs[row] != NoTime) {
            if (!m_computed[row])
                last = row;
            continue;
        }
        if (!last)
            continue;
        m_utcMs[row] = m_utcMs[*last] + (m_scans[row] - m_scans[*last]) * periodSeconds * 1000;
        m_computed[row] = 1;
        ++filled;
    }
    m_untimed -= filled;
    m_computedCount += filled;
    return filled;
}

QDateTime DownloadTable::time(qsizetype row) const
{
    const qint64 ms = utcMs(row);
    return ms == NoTime ? QDateTime() : shownTime(ms);
}

QDateTime DownloadTable::shownTime(qint64 utcMs) const
{
    // With no known offset, times are shown in UTC.
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, m_utcOffset.value_or(0));
}
