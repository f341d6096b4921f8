/*
 * Checks the pure rules behind the pH remote display window. Box texts become optional 16-bit
 * counts, and the two counts are checked for range before order. Each failed check maps to a
 * titled message. Accepted counts, or a channel's own calibration, become a slope-and-offset line.
 * The line's slope and offset digits are split four at a time over four header lines, and each
 * line keeps its first 12 characters.
 */
#include "calibration/PhRemoteDisplay.h"

#include "logger/ChannelCalRecord.h"
#include "wire/WireFormats.h"

#include <gtest/gtest.h>

using Check = PhRemoteDisplay::Check;

// A box's count: its numeric value, halves to even, never wrapped into 16 bits.
TEST(PhRemoteDisplayCount, BoxTextsGiveTheirRoundedCount)
{
    // Each box text is paired with the count it must give. nullopt marks a value beyond qint16;
    // such values are never wrapped. "1000.5" gives 1000 and "1001.5" gives 1002, so halves go to
    // the even neighbour. "12abc" gives 12 and "1,5" gives 1, so only the leading numeric part is
    // read. Empty or non-numeric text gives 0.
    const struct
    {
        const char *text;
        std::optional<qint16> count;
    } cases[] = {
        {"", 0},           {"1000", 1000},    {"  2000", 2000},   {"1000.5", 1000},
        {"1001.5", 1002},  {"0.5", 0},        {"-0.4", 0},        {"4095.4", 4095},
        {"4095.5", 4096},  {"12abc", 12},     {"abc", 0},         {"1,5", 1},
        {"3e3", 3000},     {"-32768", -32768}, {"32767", 32767},  {"32768", std::nullopt},
        {"1e39", std::nullopt}, {"-1e10", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhRemoteDisplay::count(QString::fromLatin1(c.text)), c.count) << c.text;
    // Two hundred nines is far beyond 16 bits, so the count is absent rather than truncated.
    EXPECT_EQ(PhRemoteDisplay::count(QString(200, u'9')), std::nullopt) << "200 nines";
}

// Range is judged before order. The accepted range shown by these cases is 0 to 4095, and equal
// counts count as reversed.
TEST(PhRemoteDisplayCheck, RangeThenOrder)
{
    const struct
    {
        std::optional<qint16> a4, a7;
        // {5000, 5000} is both out of range and not ascending, yet gives Ph4OutOfRange, so the pH
        // 4 range test comes first.
        Check check;
    } cases[] = {
        {1000, 2000, Check::Ok},
        {0, 4095, Check::Ok},
        {0, 3000, Check::Ok},
        {-1, 2000, Check::Ph4OutOfRange},
        {4096, 2000, Check::Ph4OutOfRange},
        {std::nullopt, 2000, Check::Ph4OutOfRange},
        {1000, 5000, Check::Ph7OutOfRange},
        {1000, std::nullopt, Check::Ph7OutOfRange},
        {5000, 5000, Check::Ph4OutOfRange},
        {2000, 2000, Check::Reversed},
        {2000, 1000, Check::Reversed},
    };
    for (const auto &c : cases) {
        // -99999 is printed in place of an absent count, so a failing case still shows both
        // inputs.
        EXPECT_EQ(PhRemoteDisplay::check(c.a4, c.a7), c.check)
            << (c.a4 ? *c.a4 : -99999) << " / " << (c.a7 ? *c.a7 : -99999);
    }
}

TEST(PhRemoteDisplayCheck, MessagesCarryTheirTitlesAndTexts)
{
    const struct
    {
        Check check;
        const char *title;
        const char *text;
    } cases[] = {
        {Check::Ph4OutOfRange, "pH4 ADC's wrong.", "Values for ADC counts for pH = 4 must be between 0 and 4096"},
        {Check::Ph7OutOfRange, "pH7 ADC's wrong.", "Values for ADC counts for pH = 7 must be between 0 and 4096"},
        {Check::Reversed, "pH4-7 ADC's reversed.", "Values for ADC counts for pH = 7 and pH 4 are reversed."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PhRemoteDisplay::message(c.check).title, c.title);
        EXPECT_EQ(PhRemoteDisplay::message(c.check).text, c.text);
    }
    EXPECT_EQ(PhRemoteDisplay::emptyBoxMessage().title, "Ph Data not entered");
    EXPECT_EQ(PhRemoteDisplay::emptyBoxMessage().text,
              "Use Default Perferct sensor is NOT checked, and No data is entered in Boxes.");
    EXPECT_EQ(PhRemoteDisplay::scanPeriodMessage().title, "RemDisp ScanInt");
    EXPECT_EQ(PhRemoteDisplay::scanPeriodMessage().text,
              "Remote Display function will not operate properly\r\nat scan intervals of less than 10 "
              "seconds.\r\n\r\nPlease Correct the specified Scan Interval if required.");
}

// The line passes through pH 4.01 at A4 and 7.00 at A7, kept as floats, and
// goes to the four lines as hexadecimal floating-point digits.
TEST(PhRemoteDisplayLine, CountsGiveTheLineAndItsDigits)
{
    // Case 1000/2000 gives slope 2.99 / (2000 - 1000) = 0.00299 and offset 4.01 - 1000 x 0.00299 =
    // 1.02. Case 1500/3000 gives slope 2.99 / 1500. Its offset, 4.01 - 1500 x 2.99 / 1500, rounds
    // in float to 1.0200002, which yields the same offset digits as the first case.
    const struct
    {
        qint16 a4, a7;
        float slope, offset;
        const char *slopeDigits;
        const char *offsetDigits;
    } cases[] = {
        {1000, 2000, 0.00299f, 1.02f, "424C8B43", "011A1CAC"},
        // An empty pH 4 box counts as 0: the offset is pH 4.01 itself.
        {0, 3000, float(2.99 / 3000), 4.01f, "43FF258B", "0166A7EF"},
        {1500, 3000, float(2.99 / 1500), 1.0200002f, "42330781", "011A1CAC"},
    };
    for (const auto &c : cases) {
        const PhRemoteDisplay::Line line = PhRemoteDisplay::fromCounts(c.a4, c.a7);
        // The slope must match exactly, but the offset only within float tolerance, since it is
        // derived after the slope.
        EXPECT_EQ(line.slope, c.slope) << c.a4 << "/" << c.a7;
        EXPECT_FLOAT_EQ(line.offset, c.offset) << c.a4 << "/" << c.a7;
        // Whatever the rounding, the line must still pass through pH 4.01 at A4 and pH 7.00 at A7.
        EXPECT_NEAR(line.offset + line.slope * c.a4, 4.01, 1e-5);
        EXPECT_NEAR(line.offset + line.slope * c.a7, 7.00, 1e-5);
        const auto lines = PhRemoteDisplay::lines(line);
        const QString slope = QString::fromLatin1(c.slopeDigits);
        const QString offset = QString::fromLatin1(c.offsetDigits);
        // The first four slope digits go to 0x0640 and the last four to 0x0650. The offset is
        // split the same way over 0x0660 and 0x0670.
        EXPECT_EQ(lines[0].address, 0x0640);
        EXPECT_EQ(lines[0].digits, slope.left(4));
        EXPECT_EQ(lines[1].address, 0x0650);
        EXPECT_EQ(lines[1].digits, slope.mid(4));
        EXPECT_EQ(lines[2].address, 0x0660);
        EXPECT_EQ(lines[2].digits, offset.left(4));
        EXPECT_EQ(lines[3].address, 0x0670);
        EXPECT_EQ(lines[3].digits, offset.mid(4));
    }
}

TEST(PhRemoteDisplayLine, PerfectSensorTakesTheChannelsOwnSlopeAndOffset)
{
    ChannelCalRecord channel;
    channel.slope = {"+3.00000E-03", 0.003f};
    channel.offset = {"+1.00000E+00", 1.0f};
    // fromRecord takes the numeric values of the record's slope and offset, not their texts.
    const PhRemoteDisplay::Line line = PhRemoteDisplay::fromRecord(channel);
    EXPECT_EQ(line.slope, 0.003f);
    EXPECT_EQ(line.offset, 1.0f);
    const auto lines = PhRemoteDisplay::lines(line);
    // The two slope lines together must equal fnFloatToHexFP of the same float, so lines uses that
    // encoding.
    EXPECT_EQ(lines[0].digits + lines[1].digits, fnFloatToHexFP(0.003f));
    EXPECT_EQ(lines[2].digits + lines[3].digits, "01199999");
}

TEST(PhRemoteDisplayLine, WrittenLineKeepsTwelveCharactersAndEndsWithTheDigits)
{
    // The first 12 characters of the old 16-character line are kept and its last four are
    // replaced, so the result is still 16 characters long.
    EXPECT_EQ(PhRemoteDisplay::lineText("+2.99000E-03abcd", "424C"), "+2.99000E-03424C");
    EXPECT_EQ(PhRemoteDisplay::lineText("+2.99000E-03abcd", "424C").size(), 16);
}

TEST(PhRemoteDisplayWindowText, InstructionsAreJoinedAsShown)
{
    // The first three sentences are joined with no separator, and CR LF comes only before the last
    // two lines.
    EXPECT_EQ(PhRemoteDisplay::instructions(),
              "For the Remote Display and Alarm functions to respond correctly,"
              "current calibration data for the installed pH sensor must be entered."
              "Otherwise the default calibration for a perfect sensor will be used.\r\n"
              "Either check the 'Use Perfect Sensor calibration' box,\r\n"
              "or enter the ADC Count values for pH 4.01 and 7.00 in the boxes below.");
}
