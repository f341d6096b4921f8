// Writes the seed corpora of the fuzz targets from the simulator's presets:
// header images and lines, reply lines, data lines, real-time lines, status
// bytes, header data files, calibration files of both kinds and settings
// files.   fuzz_seed_generator CORPUS_FOLDER
#include "calibration/CalFields.h"
#include "calibration/CalibrationFile.h"
#include "fuzz/HeaderImage.h"
#include "wire/WireFormats.h"
#include "logger/HeaderDataFile.h"
#include "platform/SettingsStore.h"
#include "platform/StartupSettings.h"
#include "sim/FirmwareCommands.h"
#include "sim/LoggerPresets.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Writes each seed to a file named after it, in one folder per fuzz target, creating folders as
// needed. The count rises even when a file cannot be opened, so files() counts attempts.
class Corpus
{
public:
    explicit Corpus(const QString &root) : m_root(root) {}

    void add(const char *target, const QString &name, const QByteArray &bytes)
    {
        const QString folder = m_root + u'/' + QString::fromLatin1(target);
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        ++m_files;
    }
    int files() const { return m_files; }

private:
    QString m_root;
    int m_files = 0;
};

// The checksum covers only address, '#' and data, not the leading letter. For example, letter c,
// address 0100 and data X give c0100#X followed by the checksum of 0100#X.
QByteArray replyLine(char letter, const QByteArray &address, const QByteArray &data)
{
    const QByteArray covered = address + '#' + data;
    return letter + covered + FirmwareCommands::checksum(covered);
}

// Uppercase hex padded with zeros to the given width: 0x1A with 4 digits gives 001A. A wider value
// is not cut.
QByteArray hexAddress(int address, int digits)
{
    return QByteArray::number(address, 16).toUpper().rightJustified(digits, '0');
}

void headerSeeds(Corpus &corpus, const QString &name, const LoggerImage &image)
{
    corpus.add("fuzz_header_image", name, image.header.mid(0x0200));
    const QList<int> lines = HeaderImage::textLines();
    // Only every third text line is used. Each header-line seed starts with a byte holding the
    // line's index in the list, followed by its 16 raw bytes.
    for (qsizetype i = 0; i < lines.size(); i += 3) {
        const QByteArray data = image.header.mid(lines[i], 16);
        corpus.add("fuzz_header_line", name + QStringLiteral("-%1").arg(lines[i], 4, 16, QLatin1Char('0')),
                   char(i) + data);
        // The c-reply seed is a leading byte 0, the 4-digit address, then the whole reply, with
        // the line's raw bytes as data.
        const QByteArray address = hexAddress(lines[i], 4);
        corpus.add("fuzz_reply_line", name + QStringLiteral("-c%1").arg(lines[i], 4, 16, QLatin1Char('0')),
                   char(0) + address + replyLine('c', address, data));
    }
    // Offsets 0 to 0x1F0 in steps of 16 give 32 'a' replies. Each carries its 16 bytes as
    // uppercase hex behind a leading byte 1.
    for (int address = 0; address < 0x0200; address += 0x10) {
        const QByteArray a = hexAddress(address, 4);
        corpus.add("fuzz_reply_line", name + QStringLiteral("-a%1").arg(address, 4, 16, QLatin1Char('0')),
                   char(1) + a + replyLine('a', a, image.header.mid(address, 16).toHex().toUpper()));
    }
    QList<HeaderDataFile::Record> records;
    // Records below HexLinesEnd carry hex text; the others carry the raw bytes as Latin-1.
    for (int address : HeaderDataFile::addresses()) {
        const QByteArray bytes = image.header.mid(address, 16);
        records << HeaderDataFile::Record{
            address, address < HeaderDataFile::HexLinesEnd ? QString::fromLatin1(bytes.toHex().toUpper())
                                                           : QString::fromLatin1(bytes)};
    }
    const QByteArray file = HeaderDataFile::text(records);
    corpus.add("fuzz_header_data_file", name, file);
    // The first byte is 0x80|63, which is 0xBF; the calibration seed below uses 63 alone.
    corpus.add("fuzz_quoted_records", name + QStringLiteral("-hdr"), char(0x80 | 63) + file);
    QByteArray live;
    for (int address : {0x0000, 0x0010, 0x0020, 0x0040, 0x0050})
        live += image.header.mid(address, 16).toHex().toUpper() + '\n';
    corpus.add("fuzz_live_block", name, live);
    // The status byte goes last, as two uppercase hex digits after a NUL.
    corpus.add("fuzz_status_byte", name,
               QByteArray("\x05\x03") + "Low-Battery -- " + '\0' + hexAddress(image.statusByte, 2));
}

void dataSeeds(Corpus &corpus, const QString &name, const LoggerImage &image, const LoggerHeader &header)
{
    // The channel count is clamped to 1..8.
    const int channels = qBound(1, int(header.activeChannelCount), 8);
    const bool monitor = quint8(image.header.at(0x0040)) & 0x80;
    // Bits 0-2 hold channels minus 1, bit 3 comes from the top bit of header byte 0x40, and bit 4
    // is always set. For example, 4 channels with that bit set give 3|8|16 = 27.
    QByteArray lines(1, char((channels - 1) | (monitor ? 8 : 0) | 16));
    QByteArray realtime("r");
    // Only whole 16-byte blocks within the first 0x400 data bytes become 'e' replies with 6-digit
    // addresses. The blocks below 0x40, up to four, also become reply-line seeds with a leading
    // byte 2.
    const qsizetype end = qMin<qsizetype>(image.data.size(), 0x0400);
    for (qsizetype address = 0; address + 16 <= end; address += 16) {
        const QByteArray a = hexAddress(int(address), 6);
        const QByteArray reply = replyLine('e', a, image.data.mid(address, 16).toHex().toUpper());
        lines += reply + '\n';
        if (address < 0x40)
            corpus.add("fuzz_reply_line", name + QStringLiteral("-e%1").arg(address), char(2) + a + reply);
    }
    corpus.add("fuzz_data_lines", name, lines);
    for (int k = 1; k <= channels; ++k) {
        // Channel k reads the big-endian word at byte 2k, zero-padded when the data is short, and
        // keeps its low 12 bits as 3 hex digits. For example, bytes 0x81 0x23 give 123.
        const QByteArray word = image.data.mid(2 * k, 2).leftJustified(2, '\0');
        const int count = (quint8(word[0]) << 8 | quint8(word[1])) & 0xFFF;
        realtime += QByteArray::number(k) + ':' + hexAddress(count, 3) + ',';
    }
    corpus.add("fuzz_realtime_line", name, char(channels) + realtime + "R#5DC,802,73A7C");
}

void calibrationSeeds(Corpus &corpus, const QString &name, const LoggerHeader &header)
{
    // A fixed stamp makes the calibration seeds the same on every run.
    const CalibrationFile::Stamp stamp{QStringLiteral("Monday, 1 June 2026"), QStringLiteral("10:00:00")};
    CalBoxes boxes;
    // Boxes from CalDue up to, but not including, CalType are filled from channel 0.
    for (int number = CalFields::CalDue; number < CalFields::CalType; ++number)
        boxes[number] = CalFields::recordText(header.channel[0], number);
    boxes.twoPoint = header.channel[0].calType == 1;
    const QByteArray single = CalibrationFile::singleChannelText(boxes, stamp);
    corpus.add("fuzz_calibration_single", name, single);
    const QByteArray all = CalibrationFile::allChannelText(header, QStringLiteral("/tmp/") + name,
                                                           QStringLiteral("Z820"), QStringLiteral("notes"), stamp);
    corpus.add("fuzz_calibration_all", name, all);
    corpus.add("fuzz_quoted_records", name + QStringLiteral("-cal"), char(63) + all);
}

void settingsSeeds(Corpus &corpus, const QString &scratch)
{
    const QString file = scratch + QStringLiteral("/datalogger-fuzz-seed.ini");
    QFile::remove(file);
    {
        // The file is written through the program's own store, so the seed has the real layout.
        // The scope ends the store before the file is read back, and the scratch file is removed
        // both before and after.
        SettingsStore store(file);
        StartupSettings s(store);
        s.save(QStringLiteral("chkRAW"), QStringLiteral("1"));
        s.save(QStringLiteral("chkAutoBaud"), QStringLiteral("0"));
        s.save(QStringLiteral("CommPortNum"), QStringLiteral("3"));
        s.save(QStringLiteral("GMTDelta"), QStringLiteral("-5"));
        s.save(QStringLiteral("PortSettings"), QStringLiteral("9600,n,8,1"));
        store.sync();
    }
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        corpus.add("fuzz_settings", QStringLiteral("startup"), in.readAll());
    in.close();
    QFile::remove(file);
}

// Taking N minus the terminator keeps the embedded NULs that separate the arguments, where a plain
// char pointer would stop at the first NUL.
template<size_t N>
QByteArray withNuls(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

void cliSeeds(Corpus &corpus)
{
    // Where an argument starts with a digit, the separator is written \000 so the digit is not
    // read into the octal escape: \0005m is a NUL followed by 5m.
    const QList<QByteArray> lines{
        withNuls("status\0--demo"),
        withNuls("init\0--demo\0--period\0005m\0--channels\0001-4\0--monitor\0002\0--wait\00010\0--start\0now"),
        withNuls("realtime\0--demo\0--interval\0000.5\0--count\0003\0--units\0mv"),
        withNuls("header\0save\0f.txt\0--port\0/dev/ttyS0\0--baud\0115200"),
        withNuls("download\0--demo\0--preset\0finished\0--raw\0--out\0x\0--json\0--yes"),
        withNuls("init\0--help"),
    };
    int n = 0;
    for (const QByteArray &line : lines)
        corpus.add("fuzz_cli_options", QStringLiteral("args%1").arg(++n), line);
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 marks a wrong argument count.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_generator CORPUS_FOLDER\n");
        return 2;
    }
    Corpus corpus(QString::fromLocal8Bit(argv[1]));
    // A fixed time makes the presets, and so every seed, the same on each run.
    const QDateTime now(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    // Each preset gives header, data and calibration seeds named after it.
    for (const QString &name : LoggerPresets::names()) {
        const LoggerImage image = LoggerPresets::build(*LoggerPresets::fromName(name), now);
        const LoggerHeader header = HeaderImage::decode(image.header);
        headerSeeds(corpus, name, image);
        dataSeeds(corpus, name, image, header);
        calibrationSeeds(corpus, name, header);
    }
    settingsSeeds(corpus, QDir::tempPath());
    cliSeeds(corpus);
    std::printf("%d seed files in %s\n", corpus.files(), argv[1]);
    return 0;
}
