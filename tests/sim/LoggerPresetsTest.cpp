/*
 * Builds every logger preset at one fixed time and checks that its header and data memory agree
 * with each other and survive a rebuild, a save and load, and header reads over a simulated wire.
 * Header reads fixed-width Latin-1 fields at an address plus an offset. parse walks data memory as
 * tagged words and splits it into scans and status words. EveryPresetIsACoherentLogger runs the
 * shared checks on each preset, skipping the test-setup checks when the logger still carries its
 * factory marker. The remaining tests look at what each single preset holds.
 */
#include "wire/WireFormats.h"
#include "sim/LiveBlock.h"
#include "sim/LoggerPresets.h"
#include "tests/sim/SimWire.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A fixed "now" makes two builds of the same preset byte-identical, and it keeps the elapsed-time
// arithmetic in LoggingTestIsTakingScans reproducible.
const QDateTime Now(QDate(2024, 3, 14), QTime(15, 9, 26));
constexpr LoggerPreset AllPresets[] = {LoggerPreset::Fresh,      LoggerPreset::Finished,
                                       LoggerPreset::Logging,    LoggerPreset::Downloaded,
                                       LoggerPreset::Older,      LoggerPreset::Ph,
                                       LoggerPreset::OldHeader};

// Reads header fields the way the program's header read takes them apart.
struct Header
{
    // Held by reference, so the image must outlive the Header; every test binds the built image to
    // a local first.
    const LoggerImage &image;

    // QByteArray::mid clamps at the end of the header, so a read running past it returns a shorter
    // string rather than failing.
    QString text(int address, int offset = 0, int width = 16) const
    {
        return QString::fromLatin1(image.header.mid(address + offset, width));
    }
    quint32 hex(int address, int offset, int width) const
    {
        return fnHexToLong(text(address, offset, width));
    }
    // Dates are stored as 12-character serial text, decoded by fnSerialTextToDate.
    QDateTime date(int address) const { return fnSerialTextToDate(text(address, 0, 12)); }
    int installedChannels() const { return int(hex(0x0210, 14, 1)); }
    LiveBlock::Setup active() const { return LiveBlock::setup(image.header, LiveBlock::ActiveLine); }
    LiveBlock::Setup preset() const { return LiveBlock::setup(image.header, LiveBlock::PresetLine); }
    // FreshLoggerHasNoTest shows an uninitialized logger reading "000000FactoryInt" at 0x0400, so
    // these ten characters at offset 6 mark "no test yet".
    bool initializedForTest() const { return text(0x0400, 6, 10) != "FactoryInt"; }
};

// Data memory from 0 to the pointer, taken apart into scans of tagged words.
struct Recording
{
    // Each inner list holds one count per channel, followed by the monitor's maximum and minimum
    // when a monitor is set.
    QList<QList<int>> scans; // counts by tag, monitor max and min last
    // This list and the two below it run in parallel, one entry per status word: scans completed
    // before it, its byte address and its low byte.
    QList<int> scansBeforeStatus;
    QList<quint32> statusAddresses;
    QList<quint8> statusBytes;
    // Stays empty on a clean parse; the first tag error ends the walk.
    QString problem;
};

// Each big-endian 16-bit word carries a tag in its top four bits and a count in its low twelve,
// and within a scan the tags must run 0, 1, 2 and on. For example, with 3 channels and a monitor,
// a scan is 5 words tagged 0 to 4, and word 0x2ABC in third place yields count 0xABC.
Recording parse(const QByteArray &data, quint32 pointer, int channels, bool monitor)
{
    Recording r;
    const int words = channels + (monitor ? 2 : 0);
    QList<int> scan;
    // at + 1 < pointer guarantees that both bytes of the word lie below the pointer.
    for (quint32 at = 0; at + 1 < pointer && r.problem.isEmpty(); at += 2) {
        const int word = (quint8(data[at]) << 8) | quint8(data[at + 1]);
        const int tag = word >> 12;
        // Tag 15 is a status word only between scans; inside a scan it fails the position check,
        // because a scan never holds 15 words.
        if (tag == 15 && scan.isEmpty()) {
            r.statusAddresses.append(at);
            r.statusBytes.append(quint8(word & 0xFF));
            r.scansBeforeStatus.append(int(r.scans.size()));
        } else if (tag != scan.size()) {
            r.problem = QStringLiteral("tag %1 at %2 where %3 was due").arg(tag).arg(at).arg(scan.size());
        } else {
            scan.append(word & 0xFFF);
            // std::exchange moves the finished scan into the list and leaves scan empty for the
            // next one.
            if (scan.size() == words)
                r.scans.append(std::exchange(scan, {}));
        }
    }
    // Appended rather than assigned, so an earlier tag error is kept; an odd pointer also counts
    // as a cut-off scan.
    if (!scan.isEmpty() || pointer % 2 != 0)
        r.problem += " memory ends inside a scan";
    return r;
}

Recording parse(const LoggerImage &image)
{
    const Header h{image};
    // The pointer and channel count come from the active line, and a monitor counts as present
    // when monitorChannel is above zero.
    return parse(image.data, h.active().pointer, int(h.active().channels),
                 LiveBlock::monitorChannel(image.header) > 0);
}

bool isSciText(const QString &text)
{
    // Accepts 12 characters such as "+1.23456E-03": a sign, one digit, five decimals and a signed
    // two-digit exponent.
    static const QRegularExpression form(R"(^[+-]\d\.\d{5}E[+-]\d{2}$)");
    return form.match(text).hasMatch();
}

qint64 chipBytes(int code)
{
    // Codes 0 to 5 double from 16 KiB up to 512 KiB; any other code counts as 65536. For example,
    // 2 chips of code 3 must equal 262144 data bytes.
    static const qint64 sizes[] = {16384, 32768, 65536, 131072, 262144, 524288};
    return code >= 0 && code <= 5 ? sizes[code] : 65536;
}

// Slope and offset as the logger's firmware takes them: hexadecimal floating
// point in the trailers of lines x40-x70.
std::optional<float> trailerValue(const Header &h, int page, int firstLine)
{
    return fnHexFPToFloat(h.text(page + firstLine, 12, 4) + h.text(page + firstLine + 0x10, 12, 4));
}

void expectCoherentIdentity(const Header &h)
{
    const LoggerImage &image = h.image;
    // ASSERT stops this helper at the first byte outside printable ASCII, and the address is
    // streamed to identify it.
    for (int address = LoggerImage::FirstTextLine; address < LoggerImage::HeaderSize; ++address)
        ASSERT_TRUE(image.header[address] >= ' ' && image.header[address] <= '~') << address;
    EXPECT_EQ(h.hex(0x0210, 8, 6), quint32(image.data.size()));
    const int chips = h.text(0x02C0, 0, 1).toInt();
    EXPECT_EQ(chips * chipBytes(h.text(0x02C0, 1, 1).toInt()), image.data.size());
    EXPECT_GE(h.installedChannels(), 1);
    EXPECT_LE(h.installedChannels(), 8);
    EXPECT_EQ(h.text(0x0210, 15, 1), "C");
    EXPECT_TRUE(h.text(0x0240).startsWith("UNlock:"));
    EXPECT_TRUE(fnSerialTextToDate(h.text(0x0240, 7, 9)).isValid());
    EXPECT_EQ(quint8(image.header[2]), LiveBlock::EepromValid);
    EXPECT_EQ(h.text(0x02C0, 2, 14), QString(14, ' '));
    // Trip levels: references 116 and 3000 mV, the FF fillers.
    EXPECT_EQ(LiveBlock::field(image.header, LiveBlock::TripLine, 11, 2), 116u);
    EXPECT_EQ(LiveBlock::field(image.header, LiveBlock::TripLine, 13, 2), 3000u);
    EXPECT_EQ(quint8(image.header[0x0057]), 0xFF);
    EXPECT_EQ(quint8(image.header[0x005F]), 0xFF);
    // The check covers the 256 bytes from 0x0E00 as text.
    EXPECT_TRUE(QString::fromLatin1(image.header.mid(0x0E00, 256)).contains('^'));
    EXPECT_EQ(h.text(0x0490, 4, 12), "++++++++++++");
}

void expectCoherentChannelBlocks(const Header &h)
{
    for (int channel = 1; channel <= h.installedChannels(); ++channel) {
        SCOPED_TRACE(channel);
        // Channel 1's page is 0x0600 and each channel adds 0x100, so channel 4 sits at 0x0900,
        // where FinishedTestHoldsItsScansAndOneBatteryEvent reads "Vbat".
        const int page = 0x0500 + channel * 0x100;
        EXPECT_TRUE(isSciText(h.text(page + 0x10, 4, 12)));
        EXPECT_TRUE(isSciText(h.text(page + 0x20, 4, 12)));
        for (int line : {0x30, 0x40, 0x50, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0})
            EXPECT_TRUE(isSciText(h.text(page + line, 0, 12))) << line;
        EXPECT_TRUE(QRegularExpression(R"(^\d{5}\.0{6}$)").match(h.text(page + 0x60, 0, 12)).hasMatch());
        if (h.text(page + 0x40, 12, 4) == "dum1")
            continue; // default block: no firmware slope yet
        const float slope = h.text(page + 0x10, 4, 12).toFloat();
        const float offset = h.text(page + 0x20, 4, 12).toFloat();
        ASSERT_TRUE(trailerValue(h, page, 0x40));
        ASSERT_TRUE(trailerValue(h, page, 0x60));
        // The tolerance is relative (1e-4); the offset check adds 1e-6 absolute so that a zero
        // offset still has a nonzero window.
        EXPECT_NEAR(*trailerValue(h, page, 0x40), slope, std::abs(slope) * 1e-4);
        EXPECT_NEAR(*trailerValue(h, page, 0x60), offset, std::abs(offset) * 1e-4 + 1e-6);
        EXPECT_TRUE(h.text(page + 0xB0, 12, 1) == "0" || h.text(page + 0xB0, 12, 1) == "1");
    }
}

void expectCoherentTest(const Header &h, const QString &headerVersion)
{
    const LiveBlock::Setup preset = h.preset();
    const LiveBlock::Setup active = h.active();
    EXPECT_EQ(h.text(0x0210, 0, 4), headerVersion);
    EXPECT_EQ(h.text(0x0490, 0, 4), headerVersion);
    // The calibration-scan interval is a count of 0-255 (0: none).
    EXPECT_LE(preset.calInterval, 255u);
    EXPECT_EQ(active.calInterval, preset.calInterval);
    EXPECT_EQ(h.hex(0x0410, 0, 4), preset.period);
    EXPECT_EQ(h.hex(0x0410, 4, 6), preset.wait);
    EXPECT_EQ(h.hex(0x0410, 10, 6), preset.scans);
    EXPECT_EQ(h.hex(0x0440, 12, 1), preset.channels);
    EXPECT_TRUE(QRegularExpression(R"(^[+-]\d\d$)").match(h.text(0x0440, 13, 3)).hasMatch());
    EXPECT_EQ(active.period, preset.period);
    EXPECT_EQ(active.channels, preset.channels);
    // Exactly channels 1 through preset.channels are active, and all higher ones are inactive.
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_EQ(LiveBlock::channelActive(h.image.header, channel), channel <= int(preset.channels));
    EXPECT_LE(LiveBlock::monitorChannel(h.image.header), int(preset.channels));
    const QDateTime start = h.date(0x0430);
    EXPECT_EQ(h.date(0x0420), start);
    // The end date is the start plus scans times period; 2000 scans at 10 s, for example, put it
    // 20000 s after the start.
    EXPECT_EQ(h.date(0x0440), start.addSecs(qint64(preset.scans) * preset.period));
    EXPECT_LE(start, Now);
}

TEST(LoggerPresetsTest, NamesAreTheCommandLineNames)
{
    // The order is fixed, fromName accepts upper case, and an unknown name yields an empty result.
    EXPECT_EQ(LoggerPresets::names(),
              QStringList({"fresh", "finished", "logging", "downloaded", "older", "ph", "oldheader"}));
    for (LoggerPreset preset : AllPresets)
        EXPECT_EQ(LoggerPresets::fromName(LoggerPresets::name(preset).toUpper()), preset);
    EXPECT_FALSE(LoggerPresets::fromName("demo"));
}

TEST(LoggerPresetsTest, EveryPresetIsACoherentLogger)
{
    for (LoggerPreset preset : AllPresets) {
        SCOPED_TRACE(LoggerPresets::name(preset).toStdString());
        const LoggerImage image = LoggerPresets::build(preset, Now);
        const Header h{image};
        expectCoherentIdentity(h);
        expectCoherentChannelBlocks(h);
        // Only OldHeader carries version "0751"; a factory-initialized logger skips these checks
        // altogether.
        if (h.initializedForTest())
            expectCoherentTest(h, preset == LoggerPreset::OldHeader ? "0751" : "0762");

        const quint32 pointer = h.active().pointer;
        ASSERT_LE(pointer, quint32(image.data.size()));
        // Every byte past the pointer must still be 0xFF.
        EXPECT_EQ(image.data.mid(pointer).count('\xFF'), image.data.size() - pointer);
        EXPECT_EQ(parse(image).problem, QString());

        // The same logger again, and through its image file.
        const LoggerImage again = LoggerPresets::build(preset, Now);
        // Building is deterministic, and the file round trip keeps the header, data and status
        // byte.
        EXPECT_TRUE(again.header == image.header && again.data == image.data);
        QTemporaryDir dir;
        ASSERT_TRUE(image.save(dir.filePath("p.img"), nullptr));
        const std::optional<LoggerImage> loaded = LoggerImage::load(dir.filePath("p.img"), nullptr);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->header == image.header && loaded->data == image.data
                    && loaded->statusByte == image.statusByte);
    }
}

TEST(LoggerPresetsTest, FinishedTestHoldsItsScansAndOneBatteryEvent)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::Finished, Now);
    const Header h{image};
    EXPECT_EQ(image.statusByte & 0x52, 0x42) << "test done, battery low, not logging";
    EXPECT_EQ(h.active().scans, 0u);
    EXPECT_EQ(h.active().wait, 0u);
    const int monitor = LiveBlock::monitorChannel(image.header);
    ASSERT_GT(monitor, 0);

    const Recording r = parse(image);
    ASSERT_EQ(r.problem, QString());
    // One wake-up scan at logging on, then every scan of the test.
    EXPECT_EQ(r.scans.size(), qsizetype(h.preset().scans) + 1);
    EXPECT_GE(r.scans.size(), 2000);
    ASSERT_EQ(r.statusAddresses.size(), 1);
    EXPECT_TRUE(r.statusBytes[0] & 0x02);

    const LiveBlock::Event event = LiveBlock::event(image.header);
    // Two words more than the channel count, for the monitor's maximum and minimum.
    const int words = int(h.active().channels) + 2;
    const int before = r.scansBeforeStatus[0];
    EXPECT_EQ(event.pointer, r.statusAddresses[0]);
    // The status word's address divided by the bytes per scan equals the number of scans written
    // before it.
    EXPECT_EQ(int(event.pointer) / (2 * words), before);
    EXPECT_EQ(event.channels, h.active().channels);
    EXPECT_EQ(int(event.scans), int(h.preset().scans) - (before - 1));
    // The pointer covers all scans plus the one 2-byte status word.
    EXPECT_EQ(h.active().pointer, quint32(r.scans.size() * words * 2 + 2));

    // The battery channel (4, "Vbat") crossed the trip level at the event.
    EXPECT_EQ(h.text(0x0900 + 0x10, 0, 4), "Vbat");
    const int trip = LiveBlock::batteryTrip(image.header);
    // The scan right after the status word is the first one below the trip level; every earlier
    // scan stays at or above it.
    EXPECT_LT(r.scans[before][3], trip);
    for (int scan = 0; scan < before; ++scan)
        ASSERT_GE(r.scans[scan][3], trip) << scan;

    const int channels = int(h.active().channels);
    for (const QList<int> &scan : r.scans) {
        // Monitor columns: the maximum is at least the minimum, and the monitored channel's own
        // count lies between them.
        EXPECT_GE(scan[channels], scan[channels + 1]);
        EXPECT_LE(scan[monitor - 1], scan[channels]);
        EXPECT_GE(scan[monitor - 1], scan[channels + 1]);
    }
    EXPECT_EQ(h.text(0x0540), QString(16, 'x'));
    EXPECT_LT(h.date(0x0440), Now);
}

TEST(LoggerPresetsTest, FinishedTestHoldsAFewClippedReadings)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::Finished, Now);
    const Header h{image};
    const Recording r = parse(image);
    ASSERT_EQ(r.problem, QString());
    const int channels = int(h.active().channels);
    const int monitor = LiveBlock::monitorChannel(image.header);
    const struct
    {
        const char *name;
        int count;
    } clips[] = {{"low clip", 0}, {"high clip", 4095}};
    for (const auto &clip : clips) {
        SCOPED_TRACE(clip.name);
        int scansWithClip = 0;
        for (const QList<int> &scan : r.scans) {
            // Only the channel columns are searched, so a clipped monitor maximum does not count
            // twice.
            if (std::find(scan.begin(), scan.begin() + channels, clip.count) != scan.begin() + channels)
                ++scansWithClip;
        }
        // A few, so a download shows them among ordinary readings.
        EXPECT_GE(scansWithClip, 2);
        EXPECT_LE(scansWithClip, 10);
    }
    // The monitored channel clipped high too: its maximum column says so.
    int monitorHigh = 0;
    for (const QList<int> &scan : r.scans) {
        if (scan[monitor - 1] == 4095) {
            ++monitorHigh;
            EXPECT_EQ(scan[channels], 4095);
        }
        // The battery channel never clips: its only event is the low battery.
        EXPECT_GT(scan[3], 0);
        EXPECT_LT(scan[3], 4095);
    }
    EXPECT_GE(monitorHigh, 1);
}

TEST(LoggerPresetsTest, LoggingTestIsTakingScans)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::Logging, Now);
    const Header h{image};
    EXPECT_EQ(image.statusByte, 0x90) << "logging and dump output on, as an initialization leaves it";
    const LiveBlock::Setup preset = h.preset();
    const qint64 elapsed = h.date(0x0430).secsTo(Now);
    // One scan at the start plus one per full period elapsed, so 3605 s at 10 s gives 361.
    const int taken = int(elapsed / preset.period) + 1;
    EXPECT_GT(taken, 100);
    EXPECT_EQ(h.active().scans, preset.scans - quint32(taken));
    EXPECT_EQ(h.active().wait, 0u);
    EXPECT_EQ(preset.pointer, 0u);

    const Recording r = parse(image);
    EXPECT_EQ(r.problem, QString());
    // The extra scan is the wake-up scan taken when logging was switched on.
    EXPECT_EQ(r.scans.size(), taken + 1);
    EXPECT_TRUE(r.statusAddresses.isEmpty());
    const LiveBlock::Event event = LiveBlock::event(image.header);
    EXPECT_EQ(event.pointer, 0u);
    EXPECT_EQ(event.channels, preset.channels);
    EXPECT_EQ(h.text(0x0540), QString(16, 'x'));
}

TEST(LoggerPresetsTest, DownloadedLoggerNamesItsLastDownload)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::Downloaded, Now);
    const Header h{image};
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}/\d\d/\d\d \d\d:\d\d$)").match(h.text(0x0540)).hasMatch())
        << h.text(0x0540).toStdString();
    // The file name spans two 16-character lines and is trimmed; it must start with the 8
    // characters at 0x0208 followed by a dash.
    const QString file = (h.text(0x0550) + h.text(0x0560)).trimmed();
    EXPECT_TRUE(file.startsWith(h.text(0x0200, 8, 8) + "-")) << file.toStdString();
    EXPECT_TRUE(file.endsWith(".CSV"));
    EXPECT_GT(h.active().pointer, 0u);
}

TEST(LoggerPresetsTest, OldHeaderLoggerIsCurrentSeriesWithAnEarlierHeaderVersion)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::OldHeader, Now);
    const Header h{image};
    EXPECT_EQ(h.text(0x0210, 0, 4), "0751");
    EXPECT_EQ(h.text(0x0210, 4, 4), "Z823");
    EXPECT_FALSE(h.text(0x0540).contains('x')); // downloaded: no other warning on the way
    EXPECT_EQ(image.statusByte & 0x50, 0x40); // done, not logging
    EXPECT_GT(parse(image).scans.size(), 0);
}

TEST(LoggerPresetsTest, FreshLoggerHasNoTest)
{
    const LoggerImage image = LoggerPresets::build(LoggerPreset::Fresh, Now);
    const Header h{image};
    EXPECT_EQ(image.statusByte, 0);
    EXPECT_EQ(h.text(0x0400), "000000FactoryInt");
    EXPECT_EQ(h.active().pointer, 0u);
    EXPECT_EQ(image.data.count('\xFF'), image.data.size());
    EXPECT_EQ(h.text(0x0600), "141541..Unknown.");
}

TEST(LoggerPresetsTest, FirmwareVersionsTellSeriesAndVariant)
{
    const struct
    {
        LoggerPreset preset;
        bool currentSeries;
        bool phDisplay;
    } cases[] = {
        {LoggerPreset::Fresh, true, false},      {LoggerPreset::Finished, true, false},
        {LoggerPreset::Logging, true, false},    {LoggerPreset::Downloaded, true, false},
        {LoggerPreset::Older, false, false},     {LoggerPreset::Ph, true, true},
        {LoggerPreset::OldHeader, true, false},
    };
    for (const auto &c : cases) {
        const LoggerImage image = LoggerPresets::build(c.preset, Now);
        const QString firmware = Header{image}.text(0x0210, 4, 4);
        SCOPED_TRACE(firmware.toStdString());
        // A second firmware character of 5 or more marks the current series, and "522" at
        // characters 1 to 3 marks the pH variant.
        EXPECT_EQ(firmware.mid(1, 1).toInt() >= 5, c.currentSeries);
        EXPECT_TRUE(firmware.contains('Z'));
        EXPECT_EQ(firmware.mid(1, 3) == "522", c.phDisplay);
    }
    const LoggerImage ph = LoggerPresets::build(LoggerPreset::Ph, Now);
    const Header h{ph};
    EXPECT_TRUE(h.text(0x0610, 0, 4).contains("pH", Qt::CaseInsensitive));
    // pH 4.01 at count 1000 and 7.00 at 2000, in the firmware's own form.
    EXPECT_NEAR(*trailerValue(h, 0x0600, 0x40), 0.00299, 1e-7);
    EXPECT_NEAR(*trailerValue(h, 0x0600, 0x60), 1.02, 1e-5);
}

TEST(LoggerPresetsTest, EveryPresetAnswersHeaderReadsOverTheWire)
{
    for (LoggerPreset preset : AllPresets) {
        SCOPED_TRACE(LoggerPresets::name(preset).toStdString());
        SimWire wire(LoggerPresets::build(preset, Now));
        for (int address : {0x0200, 0x0210, 0x0610, 0x0E00}) {
            // The address is sent as four hex digits, zero-padded, so 0x0E00 becomes "0e00".
            const QByteArray body = QByteArray::number(address, 16).rightJustified(4, '0');
            const QByteArray reply = wire.exchange('c', body);
            // A 25-byte reply is a 24-byte checksummed line plus one trailing byte; its 16 bytes
            // from index 6 must equal the header line raw.
            ASSERT_EQ(reply.size(), 25) << reply.constData();
            const QByteArray line = reply.left(24);
            EXPECT_TRUE(SimWire::checksumOk(line)) << line.constData();
            EXPECT_EQ(line.mid(7 - 1, 16), wire.logger.image().header.mid(address, 16));
        }
        // The 'a' read returns 41 bytes, whose 32 hex characters from index 6 decode to the 16
        // header bytes at 0x20.
        const QByteArray reply = wire.exchange('a', "0020");
        ASSERT_EQ(reply.size(), 41);
        EXPECT_TRUE(SimWire::checksumOk(reply.left(40)));
        EXPECT_EQ(QByteArray::fromHex(reply.mid(6, 32)), wire.logger.image().header.mid(0x20, 16));
    }
}

} // namespace
