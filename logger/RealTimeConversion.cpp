/*
 * Converts a raw converter count for the real-time display. calibration builds two linear maps
 * from a channel record and the live block's reference voltages, and value applies the one the
 * display mode selects. text, statisticText and grouped format the result with thousands
 * separators.
 */
#include "logger/RealTimeConversion.h"

#include "logger/ChannelCalRecord.h"
#include "logger/EventCapture.h"

#include "logger/RealTimeLine.h"

#include <QRegularExpression>
#include <cmath>

double RealTimeConversion::value(int count, DisplayMode mode, const Calibration &cal)
{
    switch (mode) {
    case DisplayMode::Counts:
        return count;
    case DisplayMode::TrueMillivolts:
        // Volts from the logger's line, scaled to millivolts. With references 0 and 4096 mV, count
        // 2048 reads 2048.0.
        return (count * cal.loggerSlope + cal.loggerOffset) * 1000.0;
    case DisplayMode::EngineeringUnits:
        break;
    }
    // Engineering units, and any mode not handled above, use the channel's own line.
    return count * cal.channelSlope + cal.channelOffset;
}

QString RealTimeConversion::text(double value, DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::Counts:
        return grouped(value, 0);
    case DisplayMode::TrueMillivolts:
        return grouped(value, 1);
    case DisplayMode::EngineeringUnits:
        break;
    }
    return grouped(value, 2);
}

// Averages and deviations resolve finer than a single reading: in counts
// they keep two decimals, or the averaging would be lost.
QString RealTimeConversion::statisticText(double value, DisplayMode mode)
{
    return mode == DisplayMode::Counts ? grouped(value, 2) : text(value, mode);
}

QString RealTimeConversion::clipText(int count)
{
    if (count == RealTimeLine::MinimumCount)
        return QStringLiteral("LO-CLIP");
    if (count == RealTimeLine::MaximumCount)
        return QStringLiteral("HI-CLIP");
    return {};
}

QString RealTimeConversion::grouped(double value, int decimals)
{
    // Infinity and NaN are printed as Qt writes them, without grouping.
    if (!std::isfinite(value))
        return QString::number(value);
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // A minus sign is shown only if a nonzero digit survives rounding, so -0.004 at two decimals
    // prints 0.00, not -0.00.
    const bool negative = value < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    qsizetype point = digits.indexOf(u'.');
    if (point < 0)
        point = digits.size();
    // Commas go every three digits left of the point: 1234567.5 with one decimal becomes
    // 1,234,567.5.
    for (qsizetype i = point - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}

RealTimeConversion::Calibration RealTimeConversion::calibration(const ChannelCalRecord &record,
                                                                const LiveBlockValues &live)
{
    Calibration cal;
    cal.channelSlope = record.slope.value;
    cal.channelOffset = record.offset.value;
    const double low = live.referenceLowMilliVolts.value / 1000.0;
    // Example: references 0 and 4096 mV give 4.096 / 4096 = 0.001 V per count.
    cal.loggerSlope = (live.referenceHighMilliVolts.value / 1000.0 - low) / 4096.0;
    cal.loggerOffset = low;
    return cal;
}
