#pragma once

#include <QDateTime>
#include <optional>

class StartupSettings;

// The operator's time zone: hours added to local time to give GMT. When the
// operator has never set one, the PC's own zone gives it, so a test is not
// stamped as GMT on a PC that is not.
class GmtDelta
{
public:
    // The stored setting, when the operator has set one.
    static std::optional<int> stored(const StartupSettings &settings);
    // The hours in force at the local time `now`: the setting, or the PC's
    // offset rounded to whole hours (the logger keeps whole hours).
    static int hours(const StartupSettings &settings, const QDateTime &now);
    // Seconds ahead of UTC of a local wall-clock reading: the setting, or the
    // PC's zone rules for that date (summer time included).
    static int utcOffsetAt(const StartupSettings &settings, const QDateTime &wallClock);
    // The PC's own offset for a wall-clock reading, seconds ahead of UTC.
    static int pcOffsetAt(const QDateTime &wallClock);
};
