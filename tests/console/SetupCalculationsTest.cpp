/*
 * Pins the pure setup arithmetic behind the Setup tab. Each test feeds a table of inputs to one
 * SetupCalculations function and streams a label on failure, so a broken row can be told apart.
 * The rows cover the period range check per unit, the scan count from the memory layout, parsing
 * of the calibration interval, the logging duration and its day-time text.
 */
#include "logger/SetupCalculations.h"

#include <gtest/gtest.h>
#include <limits>

using namespace SetupCalculations;

TEST(SetupCalculations, ScanPeriodRangesPerUnit)
{
    struct Case
    {
        Unit unit;
        double value;
        PeriodCheck expected;
    };
    // 1e300 and its negative show that values far out of range land in the refused branch of their
    // unit instead of overflowing into an accepted one.
    const double huge = 1e300;
    const Case cases[] = {
        {Unit::Hours, 18.2, PeriodCheck::Accepted},
        {Unit::Hours, 18.21, PeriodCheck::HoursTooLarge},
        {Unit::Hours, 0.1, PeriodCheck::Accepted},
        {Unit::Hours, 0.09, PeriodCheck::HoursTooSmall},
        {Unit::Hours, 0, PeriodCheck::HoursTooSmall},
        {Unit::Hours, -1, PeriodCheck::HoursTooSmall},
        {Unit::Hours, huge, PeriodCheck::HoursTooLarge},
        {Unit::Minutes, 0.1, PeriodCheck::Accepted},
        {Unit::Minutes, 1092, PeriodCheck::Accepted},
        {Unit::Minutes, 1092.5, PeriodCheck::MinutesOutOfRange},
        {Unit::Minutes, 0.09, PeriodCheck::MinutesOutOfRange},
        {Unit::Minutes, -5, PeriodCheck::MinutesOutOfRange},
        {Unit::Minutes, huge, PeriodCheck::MinutesOutOfRange},
        {Unit::Secs, 1, PeriodCheck::Accepted},
        {Unit::Secs, 3600, PeriodCheck::Accepted},
        {Unit::Secs, 3601, PeriodCheck::SecsOutOfRange},
        {Unit::Secs, 0.5, PeriodCheck::SecsOutOfRange},
        {Unit::Secs, 0, PeriodCheck::SecsOutOfRange},
        {Unit::Secs, -huge, PeriodCheck::SecsOutOfRange},
    };
    // The unit is streamed as int so the failing row can be named.
    for (const Case &c : cases)
        EXPECT_EQ(checkPeriod(c.unit, c.value), c.expected) << int(c.unit) << " " << c.value;
}

TEST(SetupCalculations, MaxScansFromMemoryChannelsMonitorAndCalibrationScans)
{
    struct Case
    {
        const char *what;
        MemoryLayout layout;
        qint32 expected;
    };
    // Worked rows: 32768 / (4 × 2) − 1 = 4095. With a monitor, six readings give 32768 / 12 − 1 =
    // 2729.67, which becomes 2730. 7 / 2 − 1 = 2.5 gives 2 and 9 / 2 − 1 = 3.5 gives 4, so halves
    // round to even. The largest qint32 gives 1073741822.5, which becomes 1073741822.
    const Case cases[] = {
        {"channels 1-4, no monitor", {32768, 4, 2, false, 0}, 4095},
        {"channels 1-4 and a monitor", {32768, 4, 2, true, 0}, 2730},
        {"highest channel 3 divides by 3", {32768, 3, 2, false, 0}, 5460},
        {"calibration scans every 10", {32768, 4, 2, false, 10}, 2919},
        {"no memory size: 32768", {0, 4, 2, false, 0}, 4095},
        {"negative memory size: 32768", {-5, 4, 2, false, 0}, 4095},
        {"no channel: channel 1", {32768, 0, 2, false, 0}, 16383},
        {"no bytes per reading: 2", {32768, 4, 0, false, 0}, 4095},
        {"halves round to even, down", {7, 1, 2, false, 0}, 2},
        {"halves round to even, up", {9, 1, 2, false, 0}, 4},
        {"a few bytes fit no scan", {1, 1, 2, false, 0}, 0},
        {"calibration scans never make it negative", {8, 1, 2, false, 255}, 0},
        {"the largest memory", {std::numeric_limits<qint32>::max(), 1, 2, false, 0}, 1073741822},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maxScans(c.layout), c.expected) << c.what;
}

TEST(SetupCalculations, CalibrationIntervalFieldIsRoundedAndKeptWithin0To255)
{
    // The text is read as a number, rounded half to even and clamped to 0..255: "10.5" gives 10,
    // "11.5" gives 12, and "256" and "1e300" give 255. Blank, "abc", "1,5" and "nan" give 0, and
    // surrounding spaces are accepted.
    const std::pair<const char *, qint32> cases[] = {
        {"10", 10}, {"", 0}, {"0", 0}, {"-5", 0}, {"abc", 0}, {"1,5", 0}, {"10.5", 10},
        {"11.5", 12}, {"255", 255}, {"256", 255}, {"1e300", 255}, {" 7 ", 7}, {"nan", 0},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(calIntervalFrom(text), expected) << text;
    // The interval text is the clamped number zero-padded to four digits.
    EXPECT_EQ(calIntervalText("10"), "0010");
    EXPECT_EQ(calIntervalText("255"), "0255");
    EXPECT_EQ(calIntervalText("0"), "0000");
}

TEST(SetupCalculations, LoggingDurationPerUnitWithItsCapOnMaxScans)
{
    struct Case
    {
        const char *what;
        Unit unit;
        double value;
        qint32 scans;
        Duration expected;
    };
    // Each expectation is {maxScans, periodSeconds, durationSeconds}. The period is rounded half
    // to even, but the duration uses the unrounded value: 2.5 s gives period 2, yet 100 × 2.5 =
    // 250. 0.1 min gives 6 s, and 18.2 h or 1092 min give 65520 s. 3932000 × 65520 = 257624640000,
    // beyond 32 bits.
    const Case cases[] = {
        {"seconds", Unit::Secs, 60, 4095, {4095, 60, 245700}},
        {"fractional seconds round half to even", Unit::Secs, 2.5, 100, {100, 2, 250}},
        {"seconds, many scans", Unit::Secs, 1, 86000001, {86000001, 1, 86000001}},
        {"minutes", Unit::Minutes, 1, 4095, {4095, 60, 245700}},
        {"a tenth of a minute", Unit::Minutes, 0.1, 10, {10, 6, 60}},
        {"minutes, many scans", Unit::Minutes, 1092, 3932000, {3932000, 65520, 257624640000.0}},
        {"hours", Unit::Hours, 18.2, 100, {100, 65520, 6552000}},
        {"hours, every scan that fits", Unit::Hours, 1, 65535, {65535, 3600, 235926000}},
        {"no unit: duration kept, no period", Unit::None, 5, 100, {100, 0, 1234}},
    };
    for (const Case &c : cases) {
        // In these rows 1234 comes back as the duration only for Unit::None, where the period is
        // 0.
        const Duration d = loggingDuration(c.unit, c.value, c.scans, 1234);
        EXPECT_EQ(d.maxScans, c.expected.maxScans) << c.what;
        EXPECT_EQ(d.periodSeconds, c.expected.periodSeconds) << c.what;
        EXPECT_DOUBLE_EQ(d.durationSeconds, c.expected.durationSeconds) << c.what;
    }
}

TEST(SetupCalculations, DayTimeForm)
{
    // 90061 = 86400 + 3600 + 60 + 1, giving 1:01:01:01. Days never wrap into a larger unit, so
    // 86,400,000 s shows as 1000 days.
    const std::pair<qint64, const char *> cases[] = {
        {3600, "0:01:00:00 (D:H:M:S)"},
        {90061, "1:01:01:01 (D:H:M:S)"},
        {0, "0:00:00:00 (D:H:M:S)"},
        {86399, "0:23:59:59 (D:H:M:S)"},
        {86400LL * 1000, "1000:00:00:00 (D:H:M:S)"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(dayTimeText(seconds), text) << seconds;
}

TEST(SetupCalculations, DurationMessageShowsTheTrueFigureBeyond32Bits)
{
    // 16383 × 60 = 982980 s, which is 11 days (950400 s) plus 32580 s, or 9 h 3 min.
    EXPECT_EQ(durationMessage(16383, 60), "16383 Max Scans - Max Duration is 11:09:03:00 (D:H:M:S)");
    // 65,499 scans of 18.2 hours: 4,291,494,480 seconds, past what 32 bits hold.
    EXPECT_EQ(durationMessage(65499, 65520),
              "65499 Max Scans - Max Duration is 49670:01:48:00 (D:H:M:S)");
    EXPECT_EQ(durationMessage(0, 60), "0 Max Scans - Max Duration is 0:00:00:00 (D:H:M:S)");
}
