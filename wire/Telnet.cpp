/*
 * Builds outgoing Telnet bytes: escape doubles each 255, and command and subnegotiation add the
 * IAC framing. Only the payload is escaped, so the closing IAC SE stays single.
 */
#include "wire/Telnet.h"

namespace Telnet {

QByteArray escape(const QByteArray &data)
{
    // Data without any 255 is returned as it is, without a copy loop.
    if (!data.contains(char(Iac)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (quint8(c) == Iac)
            out.append(c);
    }
    return out;
}

QByteArray command(quint8 verb, quint8 option)
{
    const char bytes[] = {char(Iac), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

QByteArray subnegotiation(quint8 option, const QByteArray &payload)
{
    const char start[] = {char(Iac), char(Sb), char(option)};
    const char end[] = {char(Iac), char(Se)};
    return QByteArray(start, 3) + escape(payload) + QByteArray(end, 2);
}

} // namespace Telnet
