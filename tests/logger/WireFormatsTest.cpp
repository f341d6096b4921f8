/*
 * Tests the helpers that turn numbers, text and dates into the fixed-width strings and bytes sent
 * to the logger, and subWait, which runs an event loop for a given time. Table-driven cases pin
 * exact strings, including clamping at the edges, rounding carries and input that cannot be
 * parsed. Date serials count days from 1899-12-30 in local wall-clock time, so the daylight-saving
 * test pins the zone through ScopedTimeZone. The wait tests use VirtualEventLoop, whose
 * scheduleAfter takes nanoseconds, so no real time passes.
 */
#include "wire/WireFormats.h"
#include "link/LinkWait.h"

#include "sim/VirtualEventLoop.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a local-time QDateTime, so serial expectations follow the wall clock of the zone in
// force.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

// Results keep the lowest digits and pad with zeros: fnHex4(0x12345) drops the 1 to give "2345".
// Negatives show their two's-complement low digits, so fnHex4(-2) gives "FFFE".
TEST(WireFormats, HexFieldsArePaddedUpperCaseAndKeepLowDigits)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {fnHex1(12), "C"},        {fnHex1(0x1F), "F"},          {fnHex1(-1), "F"},
        {fnHex2(255), "FF"},      {fnHex2(5), "05"},            {fnHex2(-1), "FF"},
        {fnHex2(0x1AB), "AB"},    {fnHex4(0), "0000"},          {fnHex4(0xabc), "0ABC"},
        {fnHex4(65535), "FFFF"},  {fnHex4(0x12345), "2345"},    {fnHex4(-2), "FFFE"},
        {fnHex6(131072), "020000"}, {fnHex6(255), "0000FF"},    {fnHex6(0x1234567), "234567"},
        {fnHex6(-1), "FFFFFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// Reading stops at the first character that is neither a hex digit nor a blank, so "12G4" gives
// 0x12. Text before an "&H" prefix is dropped ("ab&HFF" gives 0xFF), and a second prefix ends the
// number. Nine digits keep only the low 32 bits: "123456789" gives 0x23456789.
TEST(WireFormats, HexToLongReadsUnsignedWithPrefixBlanksAndJunk)
{
    const struct
    {
        QString text;
        quint32 expected;
    } cases[] = {
        {"FFFF", 65535},          {"8000", 32768},          {"FFFFFF", 16777215},
        {"00A5", 165},            {"00a5", 165},            {"", 0},
        {"xyz", 0},               {"12G4", 0x12},           {" 1 2", 0x12},
        {"&H1234ABCD", 0x1234},   {"&H", 0},                {"&H 1 2", 0x12},
        {"ab&HFF", 0xFF},         {"&h7f", 0x7F},           {"&H12&H34", 0x12},
        {"FFFFFFFF", 0xFFFFFFFFu}, {"123456789", 0x23456789},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnHexToLong(c.text), c.expected) << c.text.toStdString();
}

// The twelve characters are sign, one digit, point, five digits, "E", exponent sign and two
// digits: 1 + 1 + 1 + 5 + 1 + 1 + 2. Infinity saturates to the largest float, NaN writes as zero,
// and negative zero loses its sign.
TEST(WireFormats, SciTextIsTwelveSignedCharacters)
{
    const struct
    {
        float value;
        const char *expected;
    } cases[] = {
        {1234.567f, "+1.23457E+03"},  {-0.001f, "-1.00000E-03"},  {0.0f, "+0.00000E+00"},
        {-0.0f, "+0.00000E+00"},      {-0.25f, "-2.50000E-01"},   {1.0f, "+1.00000E+00"},
        // Rounding that carries moves into the exponent.
        {9.999996f, "+1.00000E+01"},  {-99999.96f, "-1.00000E+05"},
        // An exact tie rounds to the even digit.
        {1234565.0f, "+1.23456E+06"}, {1234575.0f, "+1.23458E+06"},
        {1e-40f, "+9.99995E-41"},     {FLT_MAX, "+3.40282E+38"},  {kInf, "+3.40282E+38"},
        {-kInf, "-3.40282E+38"},      {kNaN, "+0.00000E+00"},
    };
    for (const auto &c : cases) {
        const QString text = fnSciText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value;
        EXPECT_EQ(text.size(), 12);
    }
}

// The sign alone changes the leading hex digit: 0.5 and -0.5 differ only in 0 against 8, as do 250
// and -250. Both zeros and NaN share one code, and infinity writes as FLT_MAX does.
TEST(WireFormats, FloatToHexFPPacksExponentAndTruncatedFraction)
{
    const struct
    {
        float value;
        const char *expected;
    } cases[] = {
        {0.0f, "01000000"},     {-0.0f, "01000000"},   {0.5f, "00800000"},
        {-0.5f, "80800000"},    {1.0f, "01199999"},    {250.0f, "03400000"},
        {-250.0f, "83400000"},  {0.25f, "00400000"},   {0.01f, "41199999"},
        {1e-5f, "44199999"},    {3.14159f, "01506CB9"}, {-1234.5678f, "841F9ADD"},
        {123456.789f, "061F9ADD"},
        // The float nearest 1e11 is 99999997952, whose seven-digit rounding
        // carries to 1.000000E+11.
        {1e11f, "0C199999"},    {1e-37f, "64199999"},  {-1e38f, "A7199999"},
        {FLT_MAX, "27571CBD"},  {1.401298464e-45f, "6C23DF8C"},
        {kInf, "27571CBD"},     {-kInf, "A7571CBD"},   {kNaN, "01000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnFloatToHexFP(c.value), QString::fromLatin1(c.expected)) << c.value;
}

// Lower-case digits and surrounding blanks are accepted. Any text that is not exactly eight hex
// digits, including one with an inner blank, gives an empty string rather than a number.
TEST(WireFormats, HexFPToTextPrintsEightDecimalsBetweenBlanks)
{
    const struct
    {
        const char *hexFP;
        const char *expected;
    } cases[] = {
        {"03400000", " 250.00000000 "},
        {"80800000", " -0.50000000 "},
        {"00800000", " 0.50000000 "},
        {"01000000", " 0.00000000 "},
        {"81000000", " 0.00000000 "},
        {"01199999", " 0.99999964 "},
        {"c1199999", " -0.01000000 "},
        {" 03400000 ", " 250.00000000 "},
        // Exponent 63 is beyond any float: saturates at the largest one.
        {"3F800000", " 340282346638528859811704183484516925440.00000000 "},
        // Not eight hex digits.
        {"", ""},
        {"0340000", ""},
        {"034000000", ""},
        {"0340000G", ""},
        {"0340 000", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnHexFPToText(QString::fromLatin1(c.hexFP)), QString::fromLatin1(c.expected))
            << c.hexFP;
}

TEST(WireFormats, HexFPRoundTripsWithinItsPrecision)
{
    const float values[] = {0.5f,    -0.5f,     1.0f,   250.0f, 0.01f,     3.14159f,   -1234.5678f,
                            1e-7f,   6.02e23f,  -4e-30f, 99.99f, 1e11f,    1.0e38f,    2.5e-3f};
    for (const float v : values) {
        const QString hexFP = fnFloatToHexFP(v);
        const std::optional<float> back = fnHexFPToFloat(hexFP);
        ASSERT_TRUE(back.has_value()) << hexFP.toStdString();
        // 24-bit truncated fraction of at least 0.1, plus the seven-digit rounding.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-6) << hexFP.toStdString();
        // The printed check is kept to magnitudes between 1e-3 and 1e6, where eight fixed decimals
        // still carry enough digits. The extra 1e-8 covers rounding of the last printed decimal,
        // which the relative tolerance of a small value could not absorb.
        if (std::fabs(v) < 1e6f && std::fabs(v) > 1e-3f) {
            bool ok = false;
            const double printed = fnHexFPToText(hexFP).toDouble(&ok);
            EXPECT_TRUE(ok);
            EXPECT_NEAR(printed, v, std::fabs(v) * 1e-6 + 1e-8) << hexFP.toStdString();
        }
    }
}

// Worked example: "abc" sums 0x61 + 0x62 + 0x63 = 294, and 294 − 256 = 38, written "26". Two 0xFF
// bytes give 510 mod 256 = 254, written "FE".
TEST(WireFormats, ChecksumIsByteSumModulo256)
{
    const struct
    {
        QString text;
        const char *expected;
    } cases[] = {
        {"abc", "26"},
        {"", "00"},
        {"A", "41"},
        {"d0400#000000FactoryInt", "6E"},
        {QString::fromLatin1("\xFF\xFF"), "FE"},
        {QString(QChar(0x20AC)), "3F"}, // not Latin-1: sent as '?'
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnChecksum(c.text), QString::fromLatin1(c.expected)) << c.text.toStdString();
}

TEST(WireFormats, WireBytesSendWhatLatin1CannotHoldAsQuestionMarks)
{
    const struct
    {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("0-10 bar"), "0-10 bar"},
        {QStringLiteral(""), ""},
        // Latin-1 beyond ASCII goes out as its own code.
        {QStringLiteral("25 \u00B0C \u00B5S"), "25 \xB0" "C \xB5S"},
        // Ohm and euro signs typed by an operator: never NUL.
        {QStringLiteral("5 \u03A9 9 \u20AC"), "5 ? 9 ?"},
        // A character beyond 16 bits counts as its two units, as the fields do.
        {QStringLiteral("a\U0001F600b"), "a??b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wireBytes(c.text), c.expected) << c.text.toStdString();
    // The checksum covers exactly these bytes.
    EXPECT_EQ(fnChecksum(QStringLiteral("5 \u03A9")), fnChecksum(QStringLiteral("5 ?")));
    // "5 ?" sums 0x35 + 0x20 + 0x3F = 148, which is 0x94.
    EXPECT_EQ(fnChecksum(QStringLiteral("5 \u03A9")), QStringLiteral("94"));
}

// Every case fits the pointer divided by twice the word count, rounded half away from zero: 99 / 6
// = 16.5 gives 17, 98 / 6 ≈ 16.33 gives 16, and -99 / 6 gives -17. A word count of zero or below
// gives scan 0 rather than a division.
TEST(WireFormats, ScanNumbersAreWholeScansRoundedHalfAwayFromZero)
{
    const struct
    {
        qint64 pointer;
        int words;
        qint64 scan;
    } cases[] = {
        {96, 3, 16}, {98, 3, 16}, {99, 3, 17}, {100, 3, 17}, {101, 3, 17}, {0, 3, 0},
        {2, 1, 1},   {1, 1, 1},   {3, 2, 1},   {96, 0, 0},   {96, -1, 0},  {-99, 3, -17},
        {0xFFFFFF, 10, 838861},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scanNumberAt(c.pointer, c.words), c.scan) << c.pointer << " / " << c.words;
}

// Bit numbers outside 0 to 15 leave fnSetBit's input unchanged. The fnClearBit cases expect
// results within the low byte: clearing bit 8 of 0xABCD is expected as 0xCD, and bit -1 gives the
// same.
TEST(WireFormats, SetAndClearBit)
{
    const struct
    {
        quint16 result;
        quint16 expected;
    } cases[] = {
        {fnSetBit(0, 0), 0x01},          {fnSetBit(0x10, 7), 0x90},
        {fnSetBit(0x1FF, 3), 0x1FF},     {fnSetBit(0, 15), 0x8000},
        {fnSetBit(5, 16), 5},            {fnSetBit(5, -1), 5},
        {fnClearBit(0x1FF, 0), 0xFE},    {fnClearBit(0xFF, 7), 0x7F},
        {fnClearBit(0x0F, 4), 0x0F},     {fnClearBit(0xABCD, 8), 0xCD},
        {fnClearBit(0xABCD, -1), 0xCD},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected);
}

// The integer part counts days from 1899-12-30, and the fraction is the part of the day passed:
// noon gives .5, 10:00 gives 10/24 ≈ .416667, and 23:59:59 gives 86399/86400 ≈ .999988. Invalid or
// earlier dates write the epoch, and dates past 99999 days write the largest serial.
TEST(WireFormats, DatesWriteAsSerialText)
{
    const struct
    {
        QDateTime date;
        const char *expected;
    } cases[] = {
        {local(1899, 12, 30), "00000.000000"},
        {local(1899, 12, 31), "00001.000000"},
        {local(1900, 1, 1, 12), "00002.500000"},
        {local(2011, 9, 23, 10), "40809.416667"},
        {local(2011, 9, 23, 23, 59, 59), "40809.999988"},
        // Milliseconds do not count: the logger keeps whole seconds.
        {local(2011, 9, 23, 23, 59, 59, 999), "40809.999988"},
        // Nothing the field could hold: the epoch.
        {QDateTime(), "00000.000000"},
        {local(1899, 12, 29, 12), "00000.000000"},
        // Past the five integer digits: the largest serial.
        {local(2200, 1, 1), "99999.999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnDateToSerialText(c.date), QString::fromLatin1(c.expected))
            << c.date.toString(Qt::ISODate).toStdString();
}

// Rounding may carry into the integer part: 0.9999996 at six decimals becomes "00001.000000".
// 99999.9999996 would carry to 100000, so it clamps to "99999.999999". The integer part is
// zero-padded to five digits whatever the decimals.
TEST(WireFormats, SerialTextKeepsItsWidth)
{
    const struct
    {
        double serial;
        int decimals;
        const char *expected;
    } cases[] = {
        {40123.0, 6, "40123.000000"},  {0.9999996, 6, "00001.000000"},
        {-5.0, 6, "00000.000000"},     {std::nan(""), 6, "00000.000000"},
        {123456.7, 6, "99999.999999"}, {99999.9999996, 6, "99999.999999"},
        {40809.4166667, 3, "40809.417"}, {40123.75, 0, "40124"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnSerialText(c.serial, c.decimals), QString::fromLatin1(c.expected)) << c.serial;
}

TEST(WireFormats, SerialTextReadsAsDateOrInvalid)
{
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"00000.000000", local(1899, 12, 30)},
        {"00001.000000", local(1899, 12, 31)},
        {"00001.500000", local(1899, 12, 31, 12)},
        {"40809.416667", local(2011, 9, 23, 10)},
        {"40809.999988", local(2011, 9, 23, 23, 59, 59)},
        {"40809.999999", local(2011, 9, 24)},
        {"40123.", local(2009, 11, 6)},
        {" 40123.000000 ", local(2009, 11, 6)},
        {"", QDateTime()},
        {"            ", QDateTime()},
        {"40123.xxxxxx", QDateTime()},
        {"-0001.000000", QDateTime()},
        {"+0001.000000", QDateTime()},
        {"1e5", QDateTime()},
        {"12.34.56", QDateTime()},
        {".", QDateTime()},
        {"999999999999", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime read = fnSerialTextToDate(QString::fromLatin1(c.text));
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected) << c.text;
        }
    }
}

TEST(WireFormats, SerialTextRoundTripsToTheSecond)
{
    // Late dates have the fewest bits left for the time of day.
    for (const QDate day : {QDate(1899, 12, 30), QDate(2011, 9, 23), QDate(2173, 10, 13)}) {
        for (int secs = 0; secs < 86400; secs += 7) {
            const QDateTime written(day, QTime(0, 0).addSecs(secs), Qt::LocalTime);
            const QString text = fnDateToSerialText(written);
            // ASSERT stops at the first second that fails, so one bad date reports once instead of
            // thousands of times.
            ASSERT_EQ(fnSerialTextToDate(text), written) << text.toStdString();
        }
    }
}

// In Berlin the clocks went from 02:00 to 03:00 on 2024-03-31 and from 03:00
// back to 02:00 on 2024-10-27.
TEST(WireFormats, SerialsAreWallClockReadingsAcrossDaylightSavingChanges)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    // Times the clock skipped still read back with the same wall-clock text and write back to the
    // same serial, so serials and clock readings match one to one across both changes.
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"45382.083322", "2024 03 31 01:59:59"},
        {"45382.083333", "2024 03 31 02:00:00"}, // skipped by the clock
        {"45382.104167", "2024 03 31 02:30:00"}, // skipped by the clock
        {"45382.124988", "2024 03 31 02:59:59"}, // skipped by the clock
        {"45382.125000", "2024 03 31 03:00:00"},
        {"45592.083333", "2024 10 27 02:00:00"}, // shown twice by the clock
        {"45592.104167", "2024 10 27 02:30:00"}, // shown twice by the clock
        {"45592.125000", "2024 10 27 03:00:00"},
    };
    for (const auto &c : cases) {
        const QDateTime read = fnSerialTextToDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(read.isValid()) << c.text;
        EXPECT_EQ(read.toString(QStringLiteral("yyyy MM dd hh:mm:ss")), QString::fromLatin1(c.shown))
            << c.text;
        EXPECT_EQ(fnDateToSerialText(read), QString::fromLatin1(c.text));
    }

    // Both passes through the repeated hour write the reading on the clock.
    const QDateTime summer = QDateTime::fromSecsSinceEpoch(
        QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC).toSecsSinceEpoch(), Qt::LocalTime);
    // 00:30 UTC on 2024-10-27 is 02:30 summer time in Berlin. One hour later the clock has gone
    // back and shows 02:30 again, so the two instants share one serial.
    const QDateTime winter = summer.addSecs(3600);
    ASSERT_EQ(summer.time(), QTime(2, 30));
    ASSERT_EQ(winter.time(), QTime(2, 30));
    EXPECT_EQ(fnDateToSerialText(summer), QStringLiteral("45592.104167"));
    EXPECT_EQ(fnDateToSerialText(winter), QStringLiteral("45592.104167"));
}

TEST(WireFormats, SerialNumbersOutsideTheDateRangeAreInvalid)
{
    // A negative day count, NaN and a count far past five-digit serials have no date. The leap-day
    // round trip shows a valid serial returns to the same second.
    EXPECT_FALSE(fnSerialToDate(-1.0).isValid());
    EXPECT_FALSE(fnSerialToDate(std::nan("")).isValid());
    EXPECT_FALSE(fnSerialToDate(3e6).isValid());
    EXPECT_EQ(fnSerialToDate(fnDateToSerial(local(2024, 2, 29, 13, 14, 15))),
              local(2024, 2, 29, 13, 14, 15));
}

// The event is due one second after the time already elapsed and runs only when the wait lasts
// past it: 2.5 s from 0 records [1.0], and 3 s from 100 records [101.0]. Zero, negative and NaN
// waits pass no time and run nothing.
TEST(WireFormats, WaitLastsItsTimeAndLetsEventsRun)
{
    const struct
    {
        double alreadyElapsed;
        float seconds;
        double expectedEnd;
    } cases[] = {
        {0.0, 2.5f, 2.5},
        {100.0, 3.0f, 103.0},
        {0.0, 0.0f, 0.0},
        {0.0, -1.0f, 0.0},
        {0.0, kNaN, 0.0},
    };
    for (const auto &c : cases) {
        VirtualEventLoop loop;
        loop.advanceSeconds(c.alreadyElapsed);
        const bool commAbort = false;
        std::vector<double> ran;
        loop.scheduleAfter(1000000000LL, [&] { ran.push_back(loop.elapsedSeconds()); });

        subWait(loop, commAbort, c.seconds);

        EXPECT_EQ(loop.elapsedSeconds(), c.expectedEnd) << c.seconds;
        const std::vector<double> expectedRan =
            c.expectedEnd > c.alreadyElapsed ? std::vector<double>{c.alreadyElapsed + 1.0}
                                             : std::vector<double>{};
        EXPECT_EQ(ran, expectedRan) << c.seconds;
    }
}

TEST(WireFormats, WaitAcrossMidnightEndsOnTime)
{
    // Starting at 23:59:59, three seconds end at 00:00:02 the next day, and the elapsed count is
    // unaffected by the change of date.
    VirtualEventLoop loop(local(2011, 9, 23, 23, 59, 59));
    const bool commAbort = false;
    subWait(loop, commAbort, 3.0f);
    EXPECT_EQ(loop.elapsedSeconds(), 3.0);
    EXPECT_EQ(loop.now(), local(2011, 9, 24, 0, 0, 2));
}

TEST(WireFormats, WaitReturnsAtOnceWhenAlreadyAborted)
{
    VirtualEventLoop loop;
    // With the flag set on entry, the wait neither advances the clock nor runs the event due at
    // 0.1 s.
    const bool commAbort = true;
    bool ran = false;
    loop.scheduleAfter(100000000LL, [&] { ran = true; });

    subWait(loop, commAbort, 5.0f);

    EXPECT_EQ(loop.elapsedNs(), 0);
    EXPECT_FALSE(ran);
}

// The wait reads the flag again after each event, so it ends at 0.7 s when the first event sets
// the flag, and the event due at 1.5 s never runs.
TEST(WireFormats, WaitEndsWhenAnEventSetsTheAbortFlag)
{
    VirtualEventLoop loop;
    bool commAbort = false;
    bool laterRan = false;
    loop.scheduleAfter(700000000LL, [&] { commAbort = true; });
    loop.scheduleAfter(1500000000LL, [&] { laterRan = true; });

    subWait(loop, commAbort, 5.0f);

    EXPECT_EQ(loop.elapsedNs(), 700000000LL);
    EXPECT_FALSE(laterRan);
}
