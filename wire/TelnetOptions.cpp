/*
 * Keeps per-option state for both sides in two 256-entry tables of wanted, on and requested flags.
 * offer sends WILL or DO for each wanted option that is not yet on or requested, and marks it
 * requested. answer routes each incoming verb to the matching table, and agree chooses the reply.
 * The reply is empty when nothing changed or when the peer's message answers our own request.
 */
#include "wire/TelnetOptions.h"

#include "wire/Telnet.h"

TelnetOptions::TelnetOptions(std::initializer_list<quint8> local, std::initializer_list<quint8> remote)
{
    for (const quint8 option : local)
        m_local[option].wanted = true;
    for (const quint8 option : remote)
        m_remote[option].wanted = true;
}

QByteArray TelnetOptions::offer()
{
    QByteArray out;
    for (int option = 0; option < 256; ++option) {
        if (m_local[option].wanted && !m_local[option].on && !m_local[option].requested) {
            m_local[option].requested = true;
            out += Telnet::command(Telnet::Will, quint8(option));
        }
        if (m_remote[option].wanted && !m_remote[option].on && !m_remote[option].requested) {
            m_remote[option].requested = true;
            out += Telnet::command(Telnet::Do, quint8(option));
        }
    }
    return out;
}

QByteArray TelnetOptions::answer(quint8 verb, quint8 option)
{
    switch (verb) {
    case Telnet::Will:
        return agree(m_remote[option], true, Telnet::Do, Telnet::Dont, option);
    case Telnet::Wont:
        return agree(m_remote[option], false, Telnet::Do, Telnet::Dont, option);
    case Telnet::Do:
        return agree(m_local[option], true, Telnet::Will, Telnet::Wont, option);
    case Telnet::Dont:
        return agree(m_local[option], false, Telnet::Will, Telnet::Wont, option);
    default:
        return {};
    }
}

// The peer asks for (or confirms) an option to be on or off on `side`.
QByteArray TelnetOptions::agree(Side &side, bool enable, quint8 yes, quint8 no, quint8 option)
{
    // Any reply clears the pending request, so a refused option can be asked for again by a later
    // offer.
    const bool requested = side.requested;
    side.requested = false;
    if (enable) {
        if (side.on)
            return {};
        // Options missing from the constructor's lists are refused: a peer's WILL 1, when 1 is not
        // wanted, gets DONT 1.
        if (!side.wanted)
            return Telnet::command(no, option);
        side.on = true;
        return requested ? QByteArray() : Telnet::command(yes, option);
    }
    // Turning off is never refused; it is confirmed unless it answers a
    // request of ours or the option was off already.
    const bool wasOn = side.on;
    side.on = false;
    return wasOn ? Telnet::command(no, option) : QByteArray();
}
