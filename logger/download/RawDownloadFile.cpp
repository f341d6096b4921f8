/*
 * Splits the RAW file's bytes into lines, stopping at the first line that is not UTF-8 or holds a
 * NUL, then lets a Reader walk the sections in their fixed order: the "c" header lines, "Pic
 * Header Info" and the live block up to "Start of Downloaded Data", the "e" data lines up to "End
 * of Downloaded Data", and the notes. A bad header line or a missing marker refuses the whole
 * file. A bad data line only ends the data and is kept as dataProblem. read loads the bytes
 * through WholeFile, with LargestFile as the limit, and then parses them.
 */
#include "logger/download/RawDownloadFile.h"

#include "wire/WireFormats.h"
#include "logger/WholeFile.h"
#include "logger/download/RawText.h"

#include <QStringDecoder>

namespace {

// 1 letter + 6 address digits + '#' + 32 digits + 2 checksum characters = 42.
constexpr int DataLineLength = 42;   // "e000000#" + 32 digits + checksum
// The count of data characters in a header line, taken from index 6, just after "c", four address
// digits and '#'.
constexpr int LineBytes = 16;
// 256 MiB, passed to WholeFile::read as the largest file it will load.
constexpr qint64 LargestFile = 256LL * 1024 * 1024;

const QString PicHeaderInfo = QStringLiteral("Pic Header Info");
const QString StartOfData = QStringLiteral("Start of Downloaded Data");
const QString EndOfData = QStringLiteral("End of Downloaded Data");
const QString EndOfNotes = QStringLiteral("End of Download Notes");

// Only the digits and the upper-case letters A to F count, so lower-case hex fails.
bool isHex(const QString &text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    // An empty text is never hex, so a cut field fails the check.
    return !text.isEmpty();
}

// The checks of a reply line: its letter, length, address digits and the
// checksum over everything between letter and checksum.
bool replyLineOk(const QString &line, QChar letter, int length, int addressDigits)
{
    // The length test comes first, so front() and at() never look past the end. For a header line
    // (length 24, 4 address digits), '#' must stand at index 5, and the checksum is taken over the
    // 21 characters from index 1 to 21 and compared with the last two.
    return line.size() == length && line.front() == letter && isHex(line.mid(1, addressDigits))
        && line.at(1 + addressDigits) == u'#' && isHex(line.right(2))
        && fnChecksum(line.mid(1, length - 3)) == line.right(2);
}

HexField field(const QString &hex)
{
    // Keeps both the text as written and its value, so callers can show the one and compute with
    // the other.
    return HexField{hex, quint32(fnHexToLong(hex))};
}

// "a0000# A5_03_..." into its fields; false when the line is not of that form.
bool takeFields(const QString &line, int count, QStringList *fields)
{
    // Example: "a0000# A5_03_00_01_02_03" splits into six fields after '#', and trimming drops the
    // space before "A5".
    const qsizetype hash = line.indexOf(u'#');
    if (hash < 0)
        return false;
    *fields = line.mid(hash + 1).split(u'_');
    if (fields->size() != count)
        return false;
    for (QString &f : *fields)
        f = f.trimmed();
    return true;
}

// Fills the RawDownloadFile it was given in place, so a refusal can wipe everything gathered so
// far.
class Reader
{
public:
    explicit Reader(RawDownloadFile &file) : m_file(file) {}

    void run(const QStringList &lines)
    {
        int n = 0;
        for (; n < lines.size() && lines[n].startsWith(u'c'); ++n) {
            if (!headerLine(lines[n], n + 1))
                return;
        }
        // At least one header line is needed, and the line right after them must be the marker,
        // ignoring surrounding blanks.
        if (m_file.headerLines.isEmpty() || n >= lines.size() || lines[n].trimmed() != PicHeaderInfo) {
            refuse(QStringLiteral("This is not a download RAW file: it does not start with the "
                                  "logger's header lines and \"Pic Header Info\"."));
            return;
        }
        // liveLines keeps each line up to and including the first one starting with "DATA ". Later
        // lines before the data marker are no longer kept but are still read for their values.
        bool inLiveBlock = true;
        for (; n < lines.size() && lines[n] != StartOfData; ++n) {
            if (inLiveBlock)
                m_file.liveLines << lines[n];
            inLiveBlock = inLiveBlock && !lines[n].startsWith(QLatin1String("DATA "));
            liveLine(lines[n]);
        }
        if (n >= lines.size()) {
            refuse(QStringLiteral("The file ends before \"Start of Downloaded Data\"."));
            return;
        }
        // The end marker is matched by its start, not by the whole line. After a fault, dataLine
        // skips the lines, but the loop still runs on to find the marker.
        for (++n; n < lines.size() && !lines[n].startsWith(EndOfData); ++n)
            dataLine(lines[n], n + 1);
        for (; n < lines.size(); ++n) {
            // closed is only set when the loop finds a line, that is, when the end marker was
            // reached. The notes then hold the end marker itself and run through "End of Download
            // Notes" or to the last line.
            m_file.closed = true;
            m_file.notes << lines[n];
            if (lines[n] == EndOfNotes)
                break;
        }
    }

private:
    // A refused file keeps nothing read before the fault, only the reason.
    void refuse(const QString &why)
    {
        m_file = RawDownloadFile{};
        m_file.refusal = why;
    }

    bool headerLine(const QString &written, int number)
    {
        // A line longer than 24 characters is read back from its escaped form before the checks,
        // so the checksum is over the logger's real reply.
        const QString line = RawText::reply(written, RawDownloadFile::HeaderLineLength);
        if (!replyLineOk(line, u'c', RawDownloadFile::HeaderLineLength, 4)) {
            refuse(QStringLiteral("Line %1 is not a header line as the logger sends it "
                                  "(form or checksum): %2")
                       .arg(number)
                       .arg(RawText::escaped(written.left(40))));
            return false;
        }
        m_file.headerText += line + QStringLiteral("\r\n");
        // Address from the four digits after 'c', data from the 16 characters after '#'.
        m_file.headerLines.append({int(fnHexToLong(line.mid(1, 4))), line.mid(6, LineBytes)});
        return true;
    }

    void liveLine(const QString &line)
    {
        // Lines with none of these prefixes are ignored. A later line with the same prefix
        // overwrites the earlier value.
        LiveBlockValues &v = m_file.live;
        QStringList f;
        if (line.startsWith(QLatin1String("STATUS: ")))
            m_file.statusText = line.mid(8);
        else if (line.startsWith(QLatin1String("SB at download: ")))
            m_file.statusByteText = line.mid(16);
        else if (line.startsWith(QLatin1String("a0000#")) && takeFields(line, 6, &f))
            std::tie(v.eepromMarker, v.memoryByte, v.nextSample, v.eventWaits, v.eventScans, v.eventPointer) =
                std::tuple(field(f[0]), field(f[1]), field(f[2]), field(f[3]), field(f[4]), field(f[5]));
        else if (line.startsWith(QLatin1String("a0010#")) && takeFields(line, 6, &f))
            setup(v.preset, f);
        else if (line.startsWith(QLatin1String("a0020#")) && takeFields(line, 6, &f))
            setup(v.active, f);
        else if (line.startsWith(QLatin1String("NOTE: ")))
            m_file.firstScanNote = line;
        else if (line.startsWith(QLatin1String("Initialization Time Zone: ")))
            m_file.initTimeZone = line.mid(26);
        else if (line.startsWith(QLatin1String("Downloaded on: ")))
            origin(line);
        else if (line.startsWith(QLatin1String("  as file: ")))
            m_file.baseName = line.mid(11);
    }

    static void setup(LiveSetupFields &s, const QStringList &f)
    {
        // f always holds exactly six entries here, since takeFields rejected any other count.
        s = {field(f[0]), field(f[1]), field(f[2]), field(f[3]), field(f[4]), field(f[5])};
    }

    void origin(const QString &line)
    {
        // Expected form: "Downloaded on: yyyy-MM-dd hh:mm:ss  at LocCode: CODE  In Zone: ...".
        // Here 15 is the length of "Downloaded on: " and 14 that of "  at LocCode: ".
        const qsizetype at = line.indexOf(QLatin1String("  at LocCode: "));
        const qsizetype zone = line.lastIndexOf(QLatin1String("  In Zone: "));
        if (at < 0 || zone < at)
            return;
        m_file.downloadTime =
            QDateTime::fromString(line.mid(15, at - 15), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        m_file.locationCode = line.mid(at + 14, zone - at - 14);
    }

    void dataLine(const QString &line, int number)
    {
        if (!m_file.dataProblem.isEmpty())
            return;
        // Lines must follow each other 16 bytes apart from address 0. After lines at 0 and 0x10,
        // the next must read "e000020#...".
        const qint64 expected = m_file.nextAddress();
        QString why;
        if (!replyLineOk(line, u'e', DataLineLength, 6))
            why = QStringLiteral("not a data line as the logger sends it (form or checksum)");
        else if (fnHexToLong(line.mid(1, 6)) != expected)
            why = QStringLiteral("address %1 where %2 was due").arg(line.mid(1, 6), fnHex6(qint32(expected)));
        if (why.isEmpty()) {
            m_file.dataLines.append({expected, line});
            return;
        }
        // Only the first fault is kept, and every later line is skipped, so dataLines ends just
        // before it.
        m_file.dataProblem = QStringLiteral("line %1: %2").arg(number).arg(why);
    }

    RawDownloadFile &m_file;
};

} // namespace

// A file cut by a power failure ends in NUL bytes or in whatever the disk
// held: the lines before the first line that is no text are read, and the
// data stops there like at any other fault.
RawDownloadFile RawDownloadFile::parse(const QByteArray &bytes)
{
    RawDownloadFile file;
    QStringList lines;
    qsizetype badLine = -1;
    qsizetype start = 0;
    // The <= lets the text after the last newline count as a line. A stateless decoder is made for
    // each line, so one bad line cannot affect the decoding of the next.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(line);
        // A NUL is valid UTF-8, so it is tested apart from the decoder's errors.
        if (utf8.hasError() || line.contains('\0')) {
            badLine = lines.size() + 1;
            break;
        }
        if (text.endsWith(u'\r'))
            text.chop(1);
        lines << text;
        start = end + 1;
    }
    // A bad first line means the file is no text at all, so it is refused rather than cut.
    if (badLine == 1) {
        file.refusal = QStringLiteral("This is not a download RAW file: it is not text in UTF-8.");
        return file;
    }
    Reader(file).run(lines);
    // The cut is reported only if nothing else already explains the end. Once the end marker was
    // read, bytes lost among the notes are not reported.
    if (badLine > 0 && file.refusal.isEmpty() && file.dataProblem.isEmpty() && !file.closed)
        file.dataProblem = QStringLiteral("line %1: it is not text (the file was cut, as by a power failure)").arg(badLine);
    return file;
}

RawDownloadFile RawDownloadFile::read(const QString &path)
{
    QString error;
    const std::optional<QByteArray> bytes = WholeFile::read(path, LargestFile, &error);
    if (!bytes) {
        RawDownloadFile file;
        file.refusal = QStringLiteral("The file could not be read: ") + error;
        return file;
    }
    return parse(*bytes);
}
