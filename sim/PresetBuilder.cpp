/*
 * Builds a simulated logger's memory image by writing, in order, what the factory, an
 * initialization, the logging firmware and a download would leave in it. The header is written
 * through a header writer bound to the image's header bytes, and scans and status words go into
 * the data memory through a scan writer that holds the data pointer. initializeTest must come
 * before recordScan, statusEvent, finishTest and stampClock, since these read the stored setup and
 * the counters it resets. The live block at 0x0020 is rewritten after every scan and event, so the
 * image can be copied through image() at any step.
 */
#include "sim/PresetBuilder.h"

#include "wire/WireFormats.h"

#include <cmath>

namespace {

// Reference voltages of the A/D converter and the battery divider, as the
// factory writes the trip levels.
constexpr double ReferenceLowVolts = 0.116;
constexpr double ReferenceHighVolts = 3.00;
constexpr double BatteryDivider = 7.66666;
constexpr double BatteryLimitVolts = 7.0;
constexpr double SupplyLimitVolts = 6.0;
constexpr int FirstSettle = 0x000100;
constexpr int SecondSettle = 0x000200;

// Converts a supply limit into A/D counts. For the 7.0 V battery limit: 7.0 / 7.66666 = 0.91304,
// less 0.116 is 0.79704, and one count is 2.884 / 4096 = 0.000704 V, giving 1132. The 6.0 V supply
// limit gives 946.75, which rounds to 947.
int tripCount(double limitVolts)
{
    const double oneCount = (ReferenceHighVolts - ReferenceLowVolts) / 4096;
    const long count = std::lround((limitVolts / BatteryDivider - ReferenceLowVolts) / oneCount);
    // Limits the count to 0-4096, so a limit below the low reference writes 0 instead of a
    // negative count.
    return int(std::clamp(count, 0L, 4096L));
}

QString serialText(const QDateTime &when, int decimals = 6)
{
    // Formats the time through the wire formats' serial conversion, with six decimals unless a
    // caller asks for fewer.
    return fnSerialText(fnDateToSerial(when), decimals);
}

} // namespace

PresetBuilder::PresetBuilder(const LoggerIdentity &identity, const QDateTime &factoryDate)
    : m_identity(identity), m_header(m_image.header)
{
    // The data memory is as large as the installed chips and starts fully erased at 0xFF.
    m_image.data = QByteArray(memoryInstalled(), '\xFF');
    m_scans = std::make_unique<ScanWriter>(m_image.data);
    // Unused binary lines read as erased EEPROM; unused text lines as blanks.
    m_header.fill(0x0000, LoggerImage::FirstTextLine - 16, '\xFF');
    m_header.fill(LoggerImage::FirstTextLine, LoggerImage::HeaderSize - 16, ' ');
    // Each step writes only its own lines, but later steps overwrite some earlier ones. The
    // factory lines at 0x0500-0x0520 sit below the first channel block.
    writeIdentity(factoryDate);
    writeTripLevels();
    writeFactoryTestLines(factoryDate);
    writeFirstInitLiveBlock();
    // Channel n's block starts at 0x0500 + n x 0x100 and has sixteen 16-byte lines, so channel 1
    // starts at 0x0600 and channel 8 ends at 0x0DFF, just below the notes page at 0x0E00.
    for (int channel = 1; channel <= 8; ++channel) {
        const QStringList lines = ChannelCalibration::defaultLines(channel, identity.modelVersion);
        for (int line = 0; line < 16; ++line)
            m_header.text(0x0500 + channel * 0x100 + line * 16, lines[line]);
    }
    setNotes(QString());
}

qint64 PresetBuilder::chipBytes(int memoryTypeCode)
{
    // Each type code doubles the chip size from 16384 bytes: code 3 gives 131072 and code 5 gives
    // 524288. Any code outside 0-5 is taken as 65536.
    return memoryTypeCode >= 0 && memoryTypeCode <= 5 ? qint64(16384) << memoryTypeCode : 65536;
}

qint64 PresetBuilder::memoryInstalled() const
{
    return m_identity.memoryChips * chipBytes(m_identity.memoryTypeCode);
}

void PresetBuilder::writeIdentity(const QDateTime &factoryDate)
{
    const LoggerIdentity &id = m_identity;
    const QString thirdNotice = "Z8 Data Logger  ";
    // Padding or cutting to 8 characters makes the second field start at the ninth column,
    // whatever length the identity strings have.
    m_header.text(0x0200, id.modelVersion.leftJustified(8, ' ', true) + id.serialNumber);
    // The memory size goes in six hex digits and the installed channel count in one, followed by a
    // single hex digit of 12.
    m_header.text(0x0210, id.headerVersion + id.firmwareVersion + fnHex6(qint32(memoryInstalled()))
                              + fnHex1(qint16(id.installedChannels)) + fnHex1(12));
    m_header.text(0x0220, id.engineId.leftJustified(8, ' ', true) + id.sigConId);
    m_header.text(0x0230, id.engineSn.leftJustified(8, ' ', true) + id.sigConSn);
    m_header.text(0x0240, "UNlock:" + serialText(factoryDate, 3));
    m_header.text(0x0250, "Manufactured in ");
    m_header.text(0x0260, "PellworthCA USA ");
    m_header.text(0x0270, "by KORVAN");
    m_header.text(0x0280, "Copyright KORVAN");
    m_header.text(0x0290, "All rights rsrvd");
    m_header.text(0x02A0, thirdNotice);
    m_header.text(0x02B0, "client info???  ");
    // One chip of type code 3 writes "13".
    m_header.text(0x02C0, QString::number(id.memoryChips) + QString::number(id.memoryTypeCode));
    m_header.text(0x02D0, id.controllerId.leftJustified(8, ' ', true) + "0.25" + "-40 ");
    m_header.text(0x02E0, thirdNotice);
    m_header.text(0x02F0, thirdNotice);
}

void PresetBuilder::writeTripLevels()
{
    m_batteryTrip = tripCount(BatteryLimitVolts);
    // The binary line holds the battery and supply trip counts in four hex digits each and the two
    // settle values with an FF between them. It then holds the reference voltages in millivolts
    // (116 and 3000) and a closing FF.
    m_header.hex(0x0050, fnHex4(m_batteryTrip) + fnHex4(tripCount(SupplyLimitVolts))
                             + fnHex6(FirstSettle) + "FF" + fnHex6(SecondSettle)
                             + fnHex4(qint32(std::lround(ReferenceLowVolts * 1000)))
                             + fnHex4(qint32(std::lround(ReferenceHighVolts * 1000))) + "FF");
}

void PresetBuilder::writeFactoryTestLines(const QDateTime &factoryDate)
{
    const QString date = serialText(factoryDate);
    m_header.text(0x0400, "000000FactoryInt");
    m_header.text(0x0410, "003C00000100FFFF");
    m_header.text(0x0420, date + "0000");
    m_header.text(0x0430, date + "0000");
    // The installed channel count goes in one hex digit after the date, followed by the time zone
    // at the factory date.
    m_header.text(0x0440, date + fnHex1(qint16(m_identity.installedChannels))
                              + timeZoneText(factoryDate));
    for (int line = 0; line < 4; ++line)
        m_header.text(0x0450 + 16 * line, QStringLiteral("Factory Init %1").arg(line + 1, 3, 10, QChar('0')));
    m_header.text(0x0490, m_identity.headerVersion + "++++++++++++");
    for (int address : {0x0500, 0x0510, 0x0520})
        m_header.text(address, date + "    ");
    for (int address : {0x0530, 0x0540, 0x0550, 0x0560})
        m_header.text(address, QString(16, 'x'));
}

void PresetBuilder::writeFirstInitLiveBlock()
{
    // A logger left at the factory records a memory code of at most 3. initializeTest later writes
    // the identity's full code.
    m_memoryByte = quint8(std::min(m_identity.memoryTypeCode, 3));
    const QString channels = fnHex2(qint16(m_identity.installedChannels));
    const QString setup = "0000" "0000" "0005" "000001" "007FFF" + channels + "000000";
    m_header.hex(0x0010, setup);
    m_header.hex(0x0020, setup);
    m_header.hex(0x0000, "0000A5" + fnHex2(m_memoryByte) + QString(16, '0') + channels + "000000");
    m_header.hex(0x0030, QString(32, '0'));
    // Writes one 0x40 configuration byte for each installed channel, the same active mark
    // initializeTest gives to active channels.
    m_header.hex(0x0040, QString("40").repeated(m_identity.installedChannels));
}

// What initialization writes: hours added to the local time to give GMT,
// so a PC an hour ahead of UTC writes "-01".
QString PresetBuilder::timeZoneText(const QDateTime &when) const
{
    // Integer division drops half hours: a zone 5:30 ahead of UTC gives 19800 / 3600 = 5 and
    // writes "-05", and a zone five hours behind writes "+05".
    const int hours = -when.offsetFromUtc() / 3600;
    return (hours < 0 ? "-" : "+") + QStringLiteral("%1").arg(std::abs(hours), 2, 10, QChar('0'));
}

void PresetBuilder::calibrate(int channel, const ChannelCalibration &calibration)
{
    // Uses the block layout of the constructor, so the channel must be 1-8 and lines() must return
    // at least 16 lines.
    const QStringList lines = calibration.lines();
    for (int line = 0; line < 16; ++line)
        m_header.text(0x0500 + channel * 0x100 + line * 16, lines[line]);
}

void PresetBuilder::setNotes(const QString &notes)
{
    // CRLF pairs are replaced before single line feeds so that no carriage return is left behind.
    // The text is cut to 255 characters first, so the '^' terminator always falls within the
    // 256-byte page. For example, "a\nb" is stored as "a@@b^" and then padded with spaces.
    QString stored = QString(notes).replace("\r\n", "@@").replace('\n', "@@").left(255) + '^';
    stored = stored.leftJustified(256, ' ');
    for (int line = 0; line < 16; ++line)
        m_header.text(0x0E00 + line * 16, stored.mid(line * 16, 16));
}

void PresetBuilder::initializeTest(const PresetTest &setup)
{
    m_setup = setup;
    const QDateTime start = startTime();
    // The 64-bit product keeps scans x period from overflowing an int on long tests.
    const QDateTime stop = start.addSecs(qint64(setup.scans) * setup.periodSeconds);
    const QString channels = fnHex2(qint16(setup.activeChannels));

    m_header.text(0x0210, setup.headerVersion + m_identity.firmwareVersion
                              + fnHex6(qint32(memoryInstalled()))
                              + fnHex1(qint16(m_identity.installedChannels)) + fnHex1(12));
    // Keeps the last ten characters of the operator's name and right-aligns shorter names in the
    // ten columns.
    m_header.text(0x0400, "000000" + setup.initializedBy.right(10).rightJustified(10, ' '));
    const QString description = setup.description.leftJustified(64, ' ', true);
    for (int line = 0; line < 4; ++line)
        m_header.text(0x0450 + 16 * line, description.mid(16 * line, 16));
    m_header.text(0x0490, setup.headerVersion + "++++++++++++");
    m_header.text(0x0440, serialText(stop) + fnHex1(qint16(setup.activeChannels))
                              + timeZoneText(setup.initTime));
    // Blanks the download time and file name lines that markDownloaded fills.
    for (int address : {0x0540, 0x0550, 0x0560})
        m_header.text(address, QString(16, 'x'));
    m_header.text(0x0420, serialText(start) + fnHex4(setup.batteryInits));
    m_header.text(0x0430, serialText(start) + fnHex4(setup.totalInits));
    // The test line holds the period in four hex digits, then the wait and the scan count in six
    // each.
    m_header.text(0x0410, fnHex4(setup.periodSeconds) + fnHex6(setup.waitSeconds) + fnHex6(setup.scans));

    const QString preset = "0000" + fnHex4(setup.calInterval) + fnHex4(setup.periodSeconds)
                           + fnHex6(setup.waitSeconds) + fnHex6(setup.scans) + channels + "000000";
    // 0x0010 keeps the preset as initialized, while 0x0020 starts out the same and is later
    // rewritten as the live copy by writeLiveCounters.
    m_header.hex(0x0010, preset);
    m_header.hex(0x0020, preset);
    QString configuration;
    for (int channel = 1; channel <= 8; ++channel) {
        int byte = channel <= setup.activeChannels ? 0x40 : 0;
        // Only channel 1's byte carries the monitor flag and number. Monitor 3 with two active
        // channels gives C3 for channel 1, 40 for channel 2 and 00 for the rest.
        if (channel == 1 && setup.monitorChannel > 0)
            byte += 0x80 + setup.monitorChannel;
        configuration += fnHex2(qint16(byte));
    }
    m_header.hex(0x0040, configuration);
    m_memoryByte = quint8(m_identity.memoryTypeCode);
    m_header.hex(0x0000, "0000A5" + fnHex2(m_memoryByte) + QString(16, '0') + channels + "000000");

    // A new scan writer replaces the old one, so recording starts again from its initial pointer.
    m_scans = std::make_unique<ScanWriter>(m_image.data);
    m_scansTaken = 0;
    m_scansLeft = setup.scans;
    m_waitsLeft = setup.waitSeconds;
    m_image.statusByte = StatusLogging | StatusDump;
}

QDateTime PresetBuilder::startTime() const
{
    return m_setup.initTime.addSecs(m_setup.waitSeconds);
}

QString PresetBuilder::liveFields() const
{
    // Holds the wait still to run and the scans left in six hex digits each, the active channel
    // count in two and the data pointer in six.
    return fnHex6(m_waitsLeft) + fnHex6(m_scansLeft) + fnHex2(qint16(m_setup.activeChannels))
           + fnHex6(qint32(m_scans->pointer()));
}

void PresetBuilder::writeLiveCounters()
{
    m_header.hex(0x0020, "0000" + fnHex4(m_setup.calInterval) + fnHex4(m_setup.periodSeconds)
                             + liveFields());
}

bool PresetBuilder::recordScan(const QList<int> &counts,
                               std::optional<std::pair<int, int>> monitorMaxMin, bool counted)
{
    // When no scans are left, the call returns false and leaves the status alone. Only a failed
    // write with scans still due turns logging off and sets the memory full bit.
    if (m_scansLeft <= 0 || !m_scans->writeScan(counts, monitorMaxMin)) {
        if (m_scansLeft > 0)
            m_image.statusByte = (m_image.statusByte & ~StatusLogging) | StatusMemoryFull;
        return false;
    }
    // Wake-up scans still move the pointer, and the live block is rewritten after them, but the
    // scan counters stay the same.
    if (counted) {
        m_waitsLeft = 0;
        ++m_scansTaken;
        --m_scansLeft;
    }
    writeLiveCounters();
    return true;
}

void PresetBuilder::statusEvent(quint8 statusBits)
{
    // The event fields are the live counters at the moment of the event,
    // the pointer being where the status word goes.
    m_header.hex(0x0000, "0000A5" + fnHex2(m_memoryByte) + fnHex4(m_setup.periodSeconds) + liveFields());
    // Status bits add up over events and are never cleared here.
    m_image.statusByte |= statusBits;
    m_scans->writeStatus(m_image.statusByte);
    writeLiveCounters();
}

void PresetBuilder::finishTest()
{
    // Only the logging bit is cleared; dump output and event bits stay as they were.
    m_image.statusByte = (m_image.statusByte & ~StatusLogging) | StatusDone;
}

void PresetBuilder::markDownloaded(const QDateTime &when, const QString &fileName)
{
    m_header.text(0x0540, when.toString("yyyy/MM/dd hh:mm"));
    // The file name is cut or padded to 32 characters and split over two 16-character lines.
    const QString name = fileName.leftJustified(32, ' ', true);
    m_header.text(0x0550, name.left(16));
    m_header.text(0x0560, name.mid(16));
}

QDateTime PresetBuilder::scanTime(int k) const
{
    // With init at 12:00:00 and a 600 s wait, the start is 12:10:00. k = 3 with a 60 s period
    // gives 12:13:00, k = -1 gives 12:05:45 and k = -2 gives 12:00:00.
    const bool longDelay = m_setup.waitSeconds > 255;
    if (k >= 0)
        return startTime().addSecs(qint64(k) * m_setup.periodSeconds);
    if (k == -1 && longDelay)
        return startTime().addSecs(-255);
    // Covers k = -1 after a wait of 255 s or less, k = -2, and any other negative k.
    return m_setup.initTime;
}

void PresetBuilder::stampClock(const QDateTime &now)
{
    m_image.clock = now;
    // Any earlier schedule is dropped. A new one is set only while logging with scans left, due at
    // the next counted scan: start plus scansTaken periods.
    m_image.schedule.reset();
    if ((m_image.statusByte & StatusLogging) && m_scansLeft > 0)
        m_image.schedule = LoggerImage::ScanSchedule{scanTime(m_scansTaken), false};
}
