/*
 * Turns header line data into LoggerHeader and ChannelCalRecord fields, following the segments and
 * field specs HeaderMap gives for each address. applyLine routes each segment of a line to a
 * switch by field, splicing fields that span lines. applyChannelLine sends each calibration-block
 * field either to a CalValue quantity or to a text field. Numbers go through numericValue, which
 * never fails, and due dates through repairedCalDue, then calDueDate; the notes page is decoded
 * whole by notesText.
 */
#include "logger/HeaderDecoder.h"

#include "wire/WireFormats.h"
#include "logger/HeaderMap.h"
#include "logger/LoggerHeader.h"
#include "logger/MemoryChips.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// The due date given whenever a field holds no usable date.
const QString BlankDueDate = QStringLiteral("2010/01/01");

// Sums like "+9.99999E+99" fit the field but not a float: they saturate.
float floatValue(const QString &text)
{
    // For example, "+9.99999E+99" gives 9.99999e99, which is clamped to the largest float, about
    // 3.4e38; very negative values are clamped the same way.
    const double value = HeaderDecoder::numericValue(text);
    constexpr double largest = std::numeric_limits<float>::max();
    return float(std::clamp(value, -largest, largest));
}

qint16 digitValue(const QString &text)
{
    // Only the first character is read: "7abc" gives 7, and "x" or an empty text gives 0.
    return qint16(HeaderDecoder::numericValue(text.left(1)));
}

// A field that spans several lines (description, download file name) is
// kept at its full width and takes this line's share of it.
void splice(QString &field, const HeaderMap::Segment &segment, const QString &part)
{
    // Padding or cutting the field to the spec width first means the replace always finds the span
    // it overwrites, whatever the field held before. For example, an empty 40-wide field becomes
    // 40 blanks, and a segment at fieldOffset 16, width 16, replaces characters 16-31.
    field = field.leftJustified(segment.spec->width, QLatin1Char(' '), true);
    field.replace(segment.fieldOffset, segment.width, part.leftJustified(segment.width));
}

void applyIdentity(LoggerHeader &h, HeaderField field, const QString &v)
{
    switch (field) {
    case HeaderField::ModelVersion: h.modelVersion = v; break;
    case HeaderField::SerialNumber: h.serialNumber = v; break;
    case HeaderField::HeaderVersion: h.headerVersion = v; break;
    case HeaderField::FirmwareVersion: h.firmwareVersion = v; break;
    case HeaderField::MemoryInstalled:
        // The installed memory is also kept as six-digit hex text for display.
        h.memoryInstalled = fnHexToLong(v);
        h.memoryInstalledHex = fnHex6(qint32(h.memoryInstalled));
        break;
    case HeaderField::InstalledChannels: h.installedChannels = qint16(fnHexToLong(v)); break;
    case HeaderField::AdResolution: h.adResolution = qint16(fnHexToLong(v)); break;
    case HeaderField::EngineId: h.engineId = v; break;
    case HeaderField::SigConId: h.sigConId = v; break;
    case HeaderField::EngineSn: h.engineSn = v; break;
    case HeaderField::SigConSn: h.sigConSn = v; break;
    case HeaderField::FactoryId: h.factoryId = v; break;
    case HeaderField::ClientInfo: h.clientInfo = v; break;
    case HeaderField::ControllerId: h.controllerId = v; break;
    case HeaderField::TcoreSlope: h.tcoreSlope = floatValue(v); break;
    case HeaderField::TcoreOffset: h.tcoreOffset = floatValue(v); break;
    default: break;
    }
}

void applyTest(LoggerHeader &h, HeaderField field, const QString &v)
{
    switch (field) {
    case HeaderField::TestPointer: h.testPointer = fnHexToLong(v); break;
    case HeaderField::InitializedBy: h.initializedBy = v; break;
    case HeaderField::ScanPeriod: h.scanPeriod = fnHexToLong(v); break;
    case HeaderField::WaitTime: h.waitTime = fnHexToLong(v); break;
    case HeaderField::ScanCount: h.scanCount = fnHexToLong(v); break;
    case HeaderField::InitDate: h.initDate = fnSerialTextToDate(v); break;
    case HeaderField::BatteryInits: h.batteryInits = fnHexToLong(v); break;
    case HeaderField::StartDate: h.startDate = fnSerialTextToDate(v); break;
    case HeaderField::TotalInits: h.totalInits = fnHexToLong(v); break;
    case HeaderField::StopDate: h.stopDate = fnSerialTextToDate(v); break;
    case HeaderField::ActiveChannelCount: h.activeChannelCount = qint16(fnHexToLong(v)); break;
    case HeaderField::InitTimeZone: h.initTimeZone = v; break;
    case HeaderField::InitHeaderVersion: h.initHeaderVersion = v; break;
    case HeaderField::BatteryDate: h.batteryDate = fnSerialTextToDate(v); break;
    case HeaderField::LastDownloadTime: h.lastDownloadTime = v; break;
    default: break;
    }
}

CalValue calValue(const QString &text)
{
    return {text, floatValue(text)};
}

// A null result marks a text field, which sends it to applyChannelText instead.
CalValue *quantity(ChannelCalRecord &r, ChannelField field)
{
    switch (field) {
    case ChannelField::Slope: return &r.slope;
    case ChannelField::Offset: return &r.offset;
    case ChannelField::ScExcitation: return &r.scExcitation;
    case ChannelField::ScOffset: return &r.scOffset;
    case ChannelField::ScGain: return &r.scGain;
    case ChannelField::MilliAt0: return &r.milliAt0;
    case ChannelField::EuAt0: return &r.euAt0;
    case ChannelField::FsEuAt0: return &r.fsEuAt0;
    case ChannelField::MilliAt100: return &r.milliAt100;
    case ChannelField::EuAt100: return &r.euAt100;
    case ChannelField::FsEuAt100: return &r.fsEuAt100;
    case ChannelField::Excitation: return &r.excitation;
    case ChannelField::ScOutputAt0: return &r.scOutputAt0;
    case ChannelField::ScOutputAt100: return &r.scOutputAt100;
    default: return nullptr;
    }
}

void applyChannelText(ChannelCalRecord &r, ChannelField field, const QString &v)
{
    switch (field) {
    case ChannelField::ModelNumber: r.modelNumber = v; break;
    case ChannelField::SerialNumber: r.serialNumber = v; break;
    case ChannelField::EngUnits: r.engUnits = v; break;
    case ChannelField::Location: r.location = v; break;
    // xD0 repeats the units of x30; the record keeps the one of x30.
    case ChannelField::ExcitationUnits: r.excitationUnits = v; break;
    case ChannelField::CalDue: r.calDue = HeaderDecoder::calDueDate(HeaderDecoder::repairedCalDue(v)); break;
    case ChannelField::CalType:
        // Any value other than exactly "0" or "1" leaves the previous calibration type in place.
        if (v == QLatin1String("0") || v == QLatin1String("1"))
            r.calType = digitValue(v);
        break;
    default: break;
    }
}

} // namespace

void HeaderDecoder::applyLine(LoggerHeader &header, int address, const QString &lineData)
{
    for (const HeaderMap::Segment &segment : HeaderMap::segmentsAt(address)) {
        // Segments whose spec is not marked for reading leave the header untouched.
        if (!segment.spec->read)
            continue;
        const QString part = HeaderMap::take(lineData, segment.lineOffset, segment.width);
        switch (segment.spec->field) {
        case HeaderField::Description: splice(header.description, segment, part); break;
        case HeaderField::LastDownloadFile: splice(header.lastDownloadFile, segment, part); break;
        case HeaderField::Notes: break; // decoded as a whole page, see notesText()
        default:
            // Both switches see every field; each ignores the fields of the other through its
            // default case, and no field is listed in both.
            applyIdentity(header, segment.spec->field, part);
            applyTest(header, segment.spec->field, part);
            break;
        }
    }
    // The chip count and type code are taken at their spec offsets in this line and passed to
    // MemoryChips to work out the memory size.
    if (address == HeaderMap::spec(HeaderField::MemoryChips).address) {
        const auto digit = [&](HeaderField field) {
            const HeaderFieldSpec &spec = HeaderMap::spec(field);
            return digitValue(HeaderMap::take(lineData, spec.offset, spec.width));
        };
        MemoryChips::subCalcMemSize(header, digit(HeaderField::MemoryChips),
                                    digit(HeaderField::MemoryTypeCode));
    }
}

void HeaderDecoder::applyChannelLine(ChannelCalRecord &record, int line, const QString &lineData)
{
    for (const ChannelFieldSpec &spec : HeaderMap::channelFieldsAt(line)) {
        const QString part = HeaderMap::take(lineData, spec.offset, spec.width);
        if (CalValue *value = quantity(record, spec.field))
            *value = calValue(part);
        else
            applyChannelText(record, spec.field, part);
    }
    // Set after the whole line is decoded, so the sensitivity gets both the slope's text and its
    // value.
    if (line == HeaderMap::spec(ChannelField::Slope).line)
        record.sensitivity = record.slope;
}

void HeaderDecoder::missingChannelLine(ChannelCalRecord &record, int line)
{
    for (const ChannelFieldSpec &spec : HeaderMap::channelFieldsAt(line)) {
        // Text fields on the line keep whatever they held.
        if (CalValue *value = quantity(record, spec.field))
            *value = {QStringLiteral("0"), 0.0f};
    }
}

QString HeaderDecoder::repairedCalDue(const QString &field)
{
    // mid(5, 2) is the sixth and seventh characters. For example, "  123.x..." passes,
    // numericValue skips the blanks and reads 123, and the result is "00123.000000"; the clamp
    // keeps the day within five digits.
    if (field.mid(5, 2) != QLatin1String(".x"))
        return field;
    const int day = int(std::clamp(numericValue(field), 0.0, 99999.0));
    return QStringLiteral("%1.000000").arg(day, 5, 10, QLatin1Char('0'));
}

QString HeaderDecoder::calDueDate(const QString &field)
{
    if (!field.contains(QLatin1Char('.')))
        return BlankDueDate;
    const QString trimmed = field.trimmed();
    // The untrimmed field is tried first; the fallback below only applies when the trimmed text
    // starts with a digit.
    QDateTime date = fnSerialTextToDate(field);
    // A serial followed by junk still counts by its number ("40123.5xxxxx").
    if (!date.isValid() && !trimmed.isEmpty() && trimmed.at(0) >= u'0' && trimmed.at(0) <= u'9')
        date = fnSerialToDate(numericValue(field));
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : BlankDueDate;
}

namespace {

// What a notes page holds when nothing was ever written to it.
bool unwrittenPage(const QString &raw)
{
    // A space, "x", NUL and 0xFF are the fillers; an empty page also counts as unwritten, since
    // all_of holds on nothing.
    static const QString fillers = QStringLiteral(" x") + QChar(0) + QChar(0xFF);
    return std::all_of(raw.begin(), raw.end(), [](QChar c) { return fillers.contains(c); });
}

} // namespace

std::optional<QString> HeaderDecoder::notesText(const QString &raw)
{
    qsizetype end = raw.indexOf(QLatin1Char('^'));
    // A note that fills the whole page leaves no room for its end mark.
    if (end < 0 && raw.size() >= NotesPageChars && !unwrittenPage(raw))
        end = NotesPageChars;
    // Either a shorter text without "^" or an unwritten page.
    if (end < 0)
        return std::nullopt;
    // For example, "AB@@CD^xx" gives "AB", CR LF, "CD".
    return raw.left(end).replace(QStringLiteral("@@"), QStringLiteral("\r\n"));
}

double HeaderDecoder::numericValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[ ]*([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}
