/*
 * Resolves the operator's GMT offset: a stored hour setting wins, and otherwise the PC's own zone
 * at the given wall-clock time decides.
 */
#include "platform/GmtDelta.h"

#include "platform/StartupSettings.h"

#include <cmath>

namespace {
const QString Key = QStringLiteral("GMTDelta");
constexpr int Largest = 24;
// Unset lies outside -24..24, so stored() treats that result as no setting.
constexpr int Unset = Largest + 1;
} // namespace

std::optional<int> GmtDelta::stored(const StartupSettings &settings)
{
    const int hours = settings.getInt(Key, Unset, -Largest, Largest);
    return hours == Unset ? std::nullopt : std::optional<int>(hours);
}

int GmtDelta::hours(const StartupSettings &settings, const QDateTime &now)
{
    if (const std::optional<int> set = stored(settings))
        return *set;
    // The signs differ: the setting is hours added to local time to reach GMT, but the PC gives
    // seconds ahead of UTC, so +3600 s becomes -1.
    return -int(std::lround(pcOffsetAt(now) / 3600.0));
}

int GmtDelta::utcOffsetAt(const StartupSettings &settings, const QDateTime &wallClock)
{
    if (const std::optional<int> set = stored(settings))
        return -*set * 3600;
    return pcOffsetAt(wallClock);
}

int GmtDelta::pcOffsetAt(const QDateTime &wallClock)
{
    if (!wallClock.isValid())
        return QDateTime::currentDateTime().offsetFromUtc();
    return QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime).offsetFromUtc();
}
