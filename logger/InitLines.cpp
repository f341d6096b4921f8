/*
 * Builds the text and hex-digit lines that initialization writes into the header. The identity
 * lines come from checked factory fields, and the setup and live lines are packed hex fields cut
 * to 32 digits. The time-zone, description, stop and period lines are also built here. Every
 * function is a pure conversion of its arguments into fixed-width text.
 */
#include "logger/InitLines.h"

#include "logger/FactoryFields.h"
#include "wire/WireFormats.h"
#include "logger/TestSetup.h"

#include <QRegularExpression>

const QString InitLines::HeaderVersion = QStringLiteral("0762");

namespace {

bool isHex(const QString &text, int digits)
{
    // The pattern accepts any length, so the length test beside it is what enforces the digit
    // count; an empty text matches only when digits is 0.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

QString problems(const FactoryFields &f)
{
    // The found problems joined by CRLF; an empty result means every check passed.
    QStringList found;
    if (f.adResolution != InitLines::Resolution)
        found << QStringLiteral("A/D resolution is %1, must be 12").arg(f.adResolution);
    if (f.installedChannels < 1 || f.installedChannels > 8)
        found << QStringLiteral("installed channels is %1, must be 1 to 8").arg(f.installedChannels);
    if (f.firmwareVersion.size() != 4)
        found << QStringLiteral("firmware version \"%1\" is not 4 characters").arg(f.firmwareVersion);
    if (!isHex(f.memoryInstalledHex, 6))
        found << QStringLiteral("memory installed \"%1\" is not 6 hexadecimal digits")
                     .arg(f.memoryInstalledHex);
    return found.join(QStringLiteral("\r\n"));
}

} // namespace

QString InitLines::fit(const QString &text, int width)
{
    // Pads with spaces or truncates to exactly width: "AB" at 4 becomes "AB  ", and "ABCDEFGHIJ"
    // at 8 becomes "ABCDEFGH".
    return text.leftJustified(width, u' ', true);
}

InitLines::Identity InitLines::identity(const FactoryFields &f, QString *problem)
{
    *problem = problems(f);
    // The caller must test the problem text, because the empty Identity returned here carries no
    // error itself.
    if (!problem->isEmpty())
        return {};
    Identity lines;
    lines.line0200 = fit(f.modelVersion, 8) + fit(f.serialNumber, 8);
    // Header version (4), firmware (4) and memory (6) come first, followed by the channel count
    // and the resolution through fnHex1.
    lines.line0210 = HeaderVersion + f.firmwareVersion + f.memoryInstalledHex.toUpper()
        + fnHex1(qint16(f.installedChannels)) + fnHex1(qint16(f.adResolution));
    lines.line0220 = fit(f.engineId, 8) + fit(f.sigConId, 8);
    lines.line0230 = fit(f.engineSn, 8) + fit(f.sigConSn, 8);
    return lines;
}

std::optional<QString> InitLines::startPointer(const QString &field)
{
    const QString trimmed = field.trimmed();
    // A blank field means pointer zero. " 1a2b3c " gives "1A2B3C", and anything else that is not
    // six hex digits gives nothing.
    if (trimmed.isEmpty())
        return QStringLiteral("000000");
    if (!isHex(trimmed, 6))
        return std::nullopt;
    return trimmed.toUpper();
}

QString InitLines::channelConfig(const TestSetup &setup)
{
    QString digits;
    for (int c = 0; c < TestSetup::Channels; ++c) {
        int byte = setup.channelSelect[size_t(c)];
        // For example, selection 1 with monitor channel 3 gives 1 + 3 + 128 = 132 in channel 0's
        // byte.
        if (c == 0 && setup.monitorChannel > 0)
            byte += setup.monitorChannel + 128;
        digits += fnHex2(qint16(byte));
    }
    return digits + QString(16, u'0');
}

QString InitLines::setupDigits(const TestSetup &setup, const QString &startPointer)
{
    // If each fnHexN gives N digits, this is 4+4+4+6+6+2+6+6 = 38 characters, so left(32) drops
    // the trailing six zeros.
    const QString digits = QStringLiteral("0000") + fnHex4(qint32(setup.calInterval))
        + fnHex4(qint32(setup.periodSeconds)) + fnHex6(qint32(setup.waitSeconds))
        + fnHex6(qint32(setup.scans)) + fnHex2(qint16(setup.highestChannel)) + startPointer
        + QStringLiteral("000000");
    return digits.left(32);
}

QString InitLines::liveLine(int memoryTypeCode, int channels, const QString &startPointer)
{
    // Codes outside 0 to 5 become 6; for example 9 is written as "06". The line is again cut to 32
    // digits.
    const int code = memoryTypeCode >= 0 && memoryTypeCode <= 5 ? memoryTypeCode : 6;
    const QString digits = QStringLiteral("0000A5") + QStringLiteral("%1").arg(code, 2, 10, QChar(u'0'))
        + QString(16, u'0') + fnHex2(qint16(channels)) + startPointer + QStringLiteral("000000");
    return digits.left(32);
}

QString InitLines::timeZoneText(int hours)
{
    const QChar sign = hours < 0 ? u'-' : u'+';
    // Only the last two digits are kept: -5 gives "-05", 0 gives "+00" and 123 gives "+23".
    return sign + QStringLiteral("%1").arg(qAbs(hours) % 100, 2, 10, QChar(u'0'));
}

QStringList InitLines::descriptionLines(const QString &description)
{
    // Padded or cut to 64 characters, then split into four 16-character lines.
    const QString text = fit(description, 64);
    return {text.mid(0, 16), text.mid(16, 16), text.mid(32, 16), text.mid(48, 16)};
}

QString InitLines::stopLine(const QDateTime &stop, int channels, int timeZoneHours)
{
    return fnDateToSerialText(stop) + fnHex1(qint16(channels)) + timeZoneText(timeZoneHours);
}

QString InitLines::periodLine(const TestSetup &setup)
{
    return fnHex4(qint32(setup.periodSeconds)) + fnHex6(qint32(setup.waitSeconds))
        + fnHex6(qint32(setup.scans));
}
