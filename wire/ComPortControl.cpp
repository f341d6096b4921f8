/*
 * Builds and reads COM-PORT-OPTION sub-negotiation payloads. clientCommand puts the code byte
 * before the value, and serverReply first adds ServerOffset to the code (SetBaudRate answers as
 * 101). Both pass the payload to Telnet::subnegotiation, which frames it and doubles any 255.
 * parse and baudRateOf read payloads that the decoder has already unframed.
 */
#include "wire/ComPortControl.h"

#include "wire/Telnet.h"

#include <QString>

namespace ComPortControl {

QByteArray clientCommand(Code code, const QByteArray &value)
{
    return Telnet::subnegotiation(Telnet::ComPortOption, QByteArray(1, char(code)) + value);
}

QByteArray baudRateValue(quint32 baud)
{
    // Big-endian, most significant byte first: 9600 (0x00002580) goes out as 00 00 25 80.
    const char value[] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    return QByteArray(value, 4);
}

QByteArray setBaudRate(quint32 baud)
{
    return clientCommand(SetBaudRate, baudRateValue(baud));
}

QByteArray setByte(Code code, quint8 value)
{
    return clientCommand(code, QByteArray(1, char(value)));
}

QByteArray serverReply(Code code, const QByteArray &value)
{
    return Telnet::subnegotiation(Telnet::ComPortOption,
                                  QByteArray(1, char(quint8(code) + ServerOffset)) + value);
}

quint8 parityValue(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case 'N': return 1;
    case 'O': return 2;
    case 'E': return 3;
    case 'M': return 4;
    case 'S': return 5;
    default: return 0;
    }
}

QChar parityLetter(quint8 value)
{
    // Index 0 is '?', so value 0 and any value above 5 both print as '?'. This mirrors parityValue
    // returning 0 for unknown letters.
    static const char letters[] = "?NOEMS";
    return QChar::fromLatin1(value <= 5 ? letters[value] : '?');
}

std::optional<Message> parse(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    return Message{quint8(payload[0]), payload.mid(1)};
}

std::optional<quint32> baudRateOf(const QByteArray &value)
{
    if (value.size() != 4)
        return std::nullopt;
    return (quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16)
        | (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3]));
}

} // namespace ComPortControl
