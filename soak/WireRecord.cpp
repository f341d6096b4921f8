/*
 * Records the traffic on the simulated cable in three buffers: bytes from the PC, bytes from the
 * logger, and bytes the program actually read. It also derives command letters and
 * checksum-verified data lines from them. attach must come before traffic, and clear empties all
 * three buffers between phases.
 */
#include "soak/WireRecord.h"

#include "sim/SimPort.h"

#include <QRegularExpression>
#include <cstring>

void WireRecord::attach(SimPort &port)
{
    port.setWireTap([this](bool fromLogger, const QByteArray &bytes) {
        (fromLogger ? m_fromLogger : m_fromPc) += bytes;
    });
    // Only bytes the program consumed reach m_readByPc. soundDataLines reads this buffer, not what
    // the logger sent.
    port.setReadTap([this](char byte) { m_readByPc += byte; });
}

void WireRecord::clear()
{
    m_fromPc.clear();
    m_fromLogger.clear();
    m_readByPc.clear();
}

QByteArray WireRecord::commandLetters() const
{
    QByteArray letters;
    // Commands are split on carriage returns and empty pieces are dropped. A trailing command
    // without its carriage return still gives its letter.
    for (const QByteArray &command : m_fromPc.split('\r')) {
        if (!command.isEmpty())
            letters += command.at(0);
    }
    return letters;
}

bool WireRecord::sentAnyOf(const char *letters) const
{
    for (char letter : commandLetters()) {
        // The zero check is needed because strchr would match a zero byte against the string's own
        // terminator.
        if (letter != 0 && std::strchr(letters, letter))
            return true;
    }
    return false;
}

QMap<qint64, QString> WireRecord::soundDataLines() const
{
    static const QRegularExpression line(QStringLiteral("e([0-9A-F]{6})#([0-9A-F]{32})([0-9A-F]{2})$"));
    QMap<qint64, QString> lines;
    QList<QByteArray> segments = m_readByPc.split('\r');
    // A line has come when its carriage return has.
    segments.removeLast();
    for (const QByteArray &segment : std::as_const(segments)) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(segment));
        if (!m.hasMatch())
            continue;
        const QString text = m.captured(0);
        unsigned sum = 0;
        // The checksum covers everything between the letter and the two checksum digits: six
        // address digits, "#" and 32 data digits. Only the low byte of the sum of their codes is
        // kept.
        for (QChar c : text.mid(1, text.size() - 3))
            sum += c.unicode();
        if (int(sum & 0xFF) == m.captured(3).toInt(nullptr, 16))
            lines.insert(m.captured(1).toLongLong(nullptr, 16), text);
    }
    return lines;
}

QString WireRecord::dataLine(qint64 address, const QByteArray &bytes)
{
    // The address is padded to six upper-case hex digits, so 0x10 becomes "000010#". This is the
    // same text that soundDataLines sums.
    const QString body = QStringLiteral("%1#").arg(address, 6, 16, QChar(u'0')).toUpper()
        + QString::fromLatin1(bytes.toHex().toUpper());
    unsigned sum = 0;
    for (QChar c : body)
        sum += c.unicode();
    return u'e' + body + QStringLiteral("%1").arg(sum & 0xFF, 2, 16, QChar(u'0')).toUpper();
}
