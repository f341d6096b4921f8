#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <initializer_list>

// The option negotiation of one side of a Telnet connection: which options
// it wants on its own side (it sends WILL) and on the peer's (it sends DO),
// which it accepts when the peer asks, and what is agreed. A reply goes out
// only when an option's state changes, so two sides never answer each other
// in a loop; an answer to a request of its own is taken as agreement.
class TelnetOptions
{
public:
    // `local`: options this side offers and accepts for itself; `remote`:
    // options it asks and accepts of the peer.
    TelnetOptions(std::initializer_list<quint8> local, std::initializer_list<quint8> remote);

    // The requests to send when the connection opens.
    QByteArray offer();
    // The answer (possibly empty) to a negotiation the peer sent.
    QByteArray answer(quint8 verb, quint8 option);

    bool localOn(quint8 option) const { return m_local[option].on; }
    bool remoteOn(quint8 option) const { return m_remote[option].on; }

private:
    struct Side
    {
        bool wanted = false;
        bool on = false;
        bool requested = false;
    };
    static QByteArray agree(Side &side, bool enable, quint8 yes, quint8 no, quint8 option);

    std::array<Side, 256> m_local{};
    std::array<Side, 256> m_remote{};
};
