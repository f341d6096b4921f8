/*
 * Turns logger clock readings and computed row times into ISO 8601 text with the logger's fixed
 * UTC offset, or with no offset when that is unknown. Both constructors store the offset and the
 * start date twice: as a plain wall-clock reading and as an instant. scanText adds the seconds
 * that elapsed since the start to the start's reading, so a daylight-saving change in the PC's
 * zone never shifts row times. The static helpers convert the zone text and format offsets without
 * an instance.
 */
#include "logger/download/FixedOffsetTime.h"

namespace {
const QString WallClockFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
constexpr int LargestOffsetHours = 14;

// The date and time a clock shows, taken as a plain reading (no zone rules).
QDateTime reading(const QDateTime &time)
{
    // Labels the same date and time fields as UTC, so later arithmetic on them follows no zone
    // rules.
    return QDateTime(time.date(), time.time(), Qt::UTC);
}
} // namespace

// An invalid start gives an invalid m_start and an m_startMs of 0, and scanText then returns
// empty.
FixedOffsetTime::FixedOffsetTime(const QString &initTimeZone, const QDateTime &startDate)
    : m_offset(utcOffsetSeconds(initTimeZone))
    , m_start(reading(startDate))
    , m_startMs(startDate.isValid() ? startDate.toMSecsSinceEpoch() : 0)
{
}

FixedOffsetTime::FixedOffsetTime(std::optional<int> utcOffsetSeconds, const QDateTime &startDate)
    : m_offset(utcOffsetSeconds)
    , m_start(reading(startDate))
    , m_startMs(startDate.isValid() ? startDate.toMSecsSinceEpoch() : 0)
{
}

std::optional<int> FixedOffsetTime::utcOffsetSeconds(const QString &initTimeZone)
{
    bool ok = false;
    // " -01 " gives -1 hours and then 3600 seconds. Text that is not a whole number, or hours
    // beyond ±14, gives no offset.
    const int hours = initTimeZone.trimmed().toInt(&ok);
    if (!ok || std::abs(hours) > LargestOffsetHours)
        return std::nullopt;
    // GMT minus local time: the offset ahead of UTC is its negative.
    return -hours * 3600;
}

QString FixedOffsetTime::offsetText(int seconds)
{
    // -5400 seconds gives 90 minutes and then "-01:30". Seconds under a minute are dropped.
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(QChar(seconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString FixedOffsetTime::offsetText() const
{
    return m_offset ? offsetText(*m_offset) : QString();
}

QString FixedOffsetTime::withOffset(const QDateTime &wallClock) const
{
    return wallClock.toString(WallClockFormat) + offsetText();
}

QString FixedOffsetTime::scanText(const QDateTime &rowTime) const
{
    if (!rowTime.isValid() || !m_start.isValid())
        return QString();
    // The elapsed milliseconds are divided into whole seconds, truncating. A start at 08:00:00 and
    // a row 90.5 s later give "08:01:30" plus the offset.
    return withOffset(m_start.addSecs((rowTime.toMSecsSinceEpoch() - m_startMs) / 1000));
}

QString FixedOffsetTime::readingText(const QDateTime &time) const
{
    return time.isValid() ? withOffset(reading(time)) : QString();
}

QString FixedOffsetTime::isoText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    // Unlike the logger's times, a PC moment carries its own offset from its zone.
    return moment.toString(WallClockFormat) + offsetText(moment.offsetFromUtc());
}
