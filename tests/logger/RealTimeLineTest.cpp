/*
 * Checks how a real-time line from the logger is accepted and split into per-channel counts, and
 * how a count becomes displayed text through a calibration. RealTimeLine::isReadingLine decides
 * whether a line is a reading, and RealTimeLine::counts reads one optional count for each channel
 * of the grid. RealTimeConversion turns a count into a value for a display mode, formats it with
 * thousands grouping and names the clip counts. The last test first builds the calibration from a
 * channel record and the logger's reference millivolts, then converts a count with it.
 */
#include "logger/ChannelCalRecord.h"
#include "logger/EventCapture.h"
#include "logger/RealTimeConversion.h"
#include "logger/RealTimeLine.h"

#include <gtest/gtest.h>

namespace {

// Three channels, as the logger sends them: "r", "k:CCC," each, "#" and a checksum.
const QString ThreeChannels = QStringLiteral("r1:000,2:7FF,3:FFF,#A1");

} // namespace

// A line is a reading only if it starts with r or l and is at least six characters per channel
// plus four long, so the R line, the p line, the empty text and the bare r are all refused.
TEST(RealTimeLine, OnlyRAndLLinesLongEnoughForTheHighestChannelAreReadings)
{
    struct Case
    {
        QString line;
        int highest;
        bool reading;
    } cases[] = {
        {ThreeChannels, 3, true},
        {QStringLiteral("l1:000,2:7FF,3:FFF,#A1"), 3, true},
        {ThreeChannels, 4, false},                    // 22 characters, 4 channels need 28
        {ThreeChannels.left(21), 3, false},           // one short of 6 x 3 + 4
        {ThreeChannels.left(22), 3, true},
        {QStringLiteral("R#5DC,802,73A7C"), 1, false}, // the factory window's line
        {QStringLiteral("p#90F9"), 0, false},
        {QString(), 0, false},
        {QStringLiteral("r"), 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RealTimeLine::isReadingLine(c.line, c.highest), c.reading) << c.line.toStdString();
}

TEST(RealTimeLine, CountsStandAtSixTimesTheChannelPlusFour)
{
    // Channel 1's digits 000 give 0, and channel 3's FFF gives 4095, which clipText reports as
    // HI-CLIP.
    const auto counts = RealTimeLine::counts(ThreeChannels, 3);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0x7FF);
    EXPECT_EQ(counts[2], 4095);
}

TEST(RealTimeLine, BadFieldsHaveNoReadingAndTheLineIsReadAsFarAsItGoes)
{
    // Non-hexadecimal digits in channel 2, the line ends inside channel 4.
    const auto counts = RealTimeLine::counts(QStringLiteral("r1:0a3,2:0G1,3:123,4:1"), 5);
    // counts always returns one entry per requested channel, so the lone digit of channel 4 and
    // the absent channel 5 come back empty and the list keeps its length.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts[0], 0xA3);
    EXPECT_FALSE(counts[1].has_value());
    EXPECT_EQ(counts[2], 0x123);
    EXPECT_FALSE(counts[3].has_value());
    EXPECT_FALSE(counts[4].has_value());
}

TEST(RealTimeLine, ChannelsBeyondTheGridAreNotRead)
{
    const auto counts = RealTimeLine::counts(ThreeChannels, 2);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1], 0x7FF);
    // A grid of zero or fewer channels yields an empty list.
    EXPECT_TRUE(RealTimeLine::counts(ThreeChannels, 0).empty());
    EXPECT_TRUE(RealTimeLine::counts(ThreeChannels, -1).empty());
}

TEST(RealTimeConversion, EachModeHasItsValueAndFormat)
{
    RealTimeConversion::Calibration cal;
    cal.channelSlope = 2.5;
    cal.channelOffset = -10;
    cal.loggerSlope = 0.001;
    cal.loggerOffset = 0.1;
    // Engineering units are count × channelSlope + channelOffset, so 1234 × 2.5 − 10 = 3075, 2
    // gives −5 and 4 gives exactly 0. True millivolts use the logger pair: 1234 × 0.001 + 0.1 =
    // 1.334, written as 1,334.0. Counts show no decimals, engineering units two and millivolts
    // one.
    struct Case
    {
        int count;
        DisplayMode mode;
        QString text;
    } cases[] = {
        {1234, DisplayMode::Counts, "1,234"},
        {1234, DisplayMode::EngineeringUnits, "3,075.00"},
        {1234, DisplayMode::TrueMillivolts, "1,334.0"},
        {2, DisplayMode::EngineeringUnits, "-5.00"},
        {4, DisplayMode::EngineeringUnits, "0.00"},
    };
    for (const Case &c : cases) {
        const double v = RealTimeConversion::value(c.count, c.mode, cal);
        EXPECT_EQ(RealTimeConversion::text(v, c.mode), c.text) << c.count;
    }
}

TEST(RealTimeConversion, GroupedNumbers)
{
    EXPECT_EQ(RealTimeConversion::grouped(1234567.891, 2), "1,234,567.89");
    EXPECT_EQ(RealTimeConversion::grouped(-1234.5, 1), "-1,234.5");
    EXPECT_EQ(RealTimeConversion::grouped(999, 0), "999");
    EXPECT_EQ(RealTimeConversion::grouped(0.7, 2), "0.70");
    // A small negative that rounds to zero is written without a minus sign.
    EXPECT_EQ(RealTimeConversion::grouped(-0.001, 2), "0.00");
}

TEST(RealTimeConversion, ClipCountsHaveTheirTexts)
{
    // Only 0 and 4095 have a clip text, and their neighbours 1 and 4094 get an empty one.
    EXPECT_EQ(RealTimeConversion::clipText(0), "LO-CLIP");
    EXPECT_EQ(RealTimeConversion::clipText(4095), "HI-CLIP");
    EXPECT_EQ(RealTimeConversion::clipText(1), "");
    EXPECT_EQ(RealTimeConversion::clipText(4094), "");
}

// A line cut short: a channel whose three digits all arrived is read, one
// that lost its last digit is not.
TEST(RealTimeLine, ALineCutShortReadsTheChannelsWhoseDigitsArrived)
{
    // Unlike isReadingLine, counts does not need the line to reach the length for the highest
    // channel. A channel is read as soon as all three of its digits are present.
    const auto whole = RealTimeLine::counts(QStringLiteral("r1:0A3,2:123"), 3);
    EXPECT_EQ(whole[1], 0x123);
    EXPECT_FALSE(whole[2].has_value());
    const auto cut = RealTimeLine::counts(QStringLiteral("r1:0A3,2:12"), 3);
    EXPECT_EQ(cut[0], 0xA3);
    EXPECT_FALSE(cut[1].has_value());
}

// True millivolts: the reference span over the converter's 4096 steps.
TEST(RealTimeConversion, TrueMillivoltSlopeSpansTheReferenceOver4096Counts)
{
    LiveBlockValues live;
    live.referenceLowMilliVolts.value = 100;
    live.referenceHighMilliVolts.value = 4196;
    ChannelCalRecord record;
    record.slope.value = 2.0f;
    record.offset.value = 1.0f;
    // The logger slope is the reference span over 4096 steps, (4196 − 100) / 4096 = 1 mV per
    // count, held as 0.001. The low reference of 100 becomes the offset 0.1, and the channel slope
    // is taken from the record.
    const RealTimeConversion::Calibration cal = RealTimeConversion::calibration(record, live);
    EXPECT_DOUBLE_EQ(cal.loggerSlope, 0.001);
    EXPECT_DOUBLE_EQ(cal.loggerOffset, 0.1);
    EXPECT_DOUBLE_EQ(cal.channelSlope, 2.0);
    // 2048 × 0.001 + 0.1 = 2.148, which the text shows as 2,148.0.
    EXPECT_EQ(RealTimeConversion::text(RealTimeConversion::value(2048, DisplayMode::TrueMillivolts, cal),
                                       DisplayMode::TrueMillivolts),
              "2,148.0");
}
