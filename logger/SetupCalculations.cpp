/*
 * Calculations behind the logger setup: checking a scan period against its unit's range and
 * fitting the scan count into memory. They also turn a cal-interval field into a number and
 * four-digit text, and derive the test duration and its D:H:M:S text. roundClamped is the shared
 * step that rounds each result into its integer range.
 */
#include "logger/SetupCalculations.h"

#include "platform/StartupSettings.h"

#include <cmath>
#include <limits>

namespace SetupCalculations {

namespace {

constexpr qint32 DefaultMemorySize = 0x8000;
constexpr qint16 DefaultBytesPerReading = 2;
constexpr qint32 MaxCalInterval = 255;

} // namespace

PeriodCheck checkPeriod(Unit unit, double value)
{
    switch (unit) {
    case Unit::Hours:
        // Hours accepts 0.1 to 18.2 and reports which end failed; minutes and seconds each have a
        // single out-of-range result.
        if (value < 0.1)
            return PeriodCheck::HoursTooSmall;
        if (value > 18.2)
            return PeriodCheck::HoursTooLarge;
        return PeriodCheck::Accepted;
    case Unit::Minutes:
        return value >= 0.1 && value <= 1092 ? PeriodCheck::Accepted : PeriodCheck::MinutesOutOfRange;
    case Unit::Secs:
        return value >= 1 && value <= 3600 ? PeriodCheck::Accepted : PeriodCheck::SecsOutOfRange;
    case Unit::None:
        break;
    }
    // A period with no unit is not checked.
    return PeriodCheck::Accepted;
}

qint64 roundClamped(double value, qint64 min, qint64 max)
{
    // NaN gives min, and values at or past either bound give that bound, so a huge quotient never
    // overflows the integer cast.
    if (std::isnan(value))
        return min;
    const double rounded = std::nearbyint(value); // to nearest, ties to even
    if (rounded <= double(min))
        return min;
    if (rounded >= double(max))
        return max;
    return qint64(rounded);
}

MemoryLayout withDefaults(MemoryLayout layout)
{
    // Zero or negative fields take the defaults (one channel, 0x8000 bytes, 2 bytes a reading), so
    // the divisions below never divide by zero.
    if (layout.highestChannel < 1)
        layout.highestChannel = 1;
    if (layout.memorySize <= 0)
        layout.memorySize = DefaultMemorySize;
    if (layout.bytesPerReading <= 0)
        layout.bytesPerReading = DefaultBytesPerReading;
    return layout;
}

qint32 maxScans(const MemoryLayout &given)
{
    const MemoryLayout m = withDefaults(given);
    // A monitor adds two readings to every scan.
    const double readings = m.highestChannel + (m.monitorOn ? 2 : 0);
    // Example: 32768 bytes, 7 channels with the monitor on (9 readings) and 2 bytes each give
    // 32768 / 9 / 2 - 1 = 1819.4, rounded to 1819 scans.
    double scans = double(roundClamped(double(m.memorySize) / readings / m.bytesPerReading - 1, 0,
                                       std::numeric_limits<qint32>::max()));
    if (m.calInterval > 0)
        scans = double(roundClamped(scans / (m.calInterval + 4) * m.calInterval - 6, 0,
                                    std::numeric_limits<qint32>::max()));
    return qint32(scans);
}

qint32 calIntervalFrom(const QString &text)
{
    double value = 0;
    if (!StartupSettings::parseNumber(text, &value))
        return 0;
    // Unparseable text gives 0, and numbers are rounded into 0..255.
    return qint32(roundClamped(value, 0, MaxCalInterval));
}

QString calIntervalText(const QString &fieldText)
{
    // Left-pads with zeros to four characters, and longer text keeps only its last four: "7" gives
    // "0007", and "12345" gives "2345".
    return (QStringLiteral("0000") + fieldText).right(4);
}

Duration loggingDuration(Unit unit, double value, qint32 maxScans, double previousDuration)
{
    Duration d{maxScans, 0, previousDuration};
    double secondsPerUnit = 1;
    switch (unit) {
    // Every scan that fits is taken and written to the logger, however long
    // the test lasts: the duration is worked out in double precision.
    case Unit::Secs:
        break;
    case Unit::Minutes:
        secondsPerUnit = 60;
        break;
    case Unit::Hours:
        secondsPerUnit = 3600;
        break;
    case Unit::None:
        return d;
    }
    // Example: 1819 scans at 1.5 minutes give 1819 * 1.5 * 60 = 163710 seconds, with a period of
    // 90 seconds.
    d.durationSeconds = double(d.maxScans) * value * secondsPerUnit;
    d.periodSeconds = qint32(roundClamped(value * secondsPerUnit, std::numeric_limits<qint32>::min(),
                                          std::numeric_limits<qint32>::max()));
    return d;
}

QString dayTimeText(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not overflow
    // when negated.
    const quint64 s = seconds < 0 ? quint64(-(seconds + 1)) + 1 : quint64(seconds);
    // Example: 90061 seconds give 1:01:01:01 (D:H:M:S).
    const quint64 rest = s % 86400;
    return sign + QString::number(s / 86400) + u':'
        + QStringLiteral("%1:%2:%3")
              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
              .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
              .arg(rest % 60, 2, 10, QLatin1Char('0'))
        + QStringLiteral(" (D:H:M:S)");
}

QString durationMessage(qint32 maxScans, qint32 periodSeconds)
{
    // The product is taken in 64 bits: period 90 with 1819 scans gives 163710 s, written
    // 1:21:28:30.
    return QString::number(maxScans) + QStringLiteral(" Max Scans - Max Duration is ")
        + dayTimeText(qint64(periodSeconds) * qint64(maxScans));
}

} // namespace SetupCalculations
