#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// Splits what a Telnet peer sends into data, option negotiations and
// sub-negotiations. Bytes may arrive in any pieces: a command cut between two
// reads is completed by the next. Nothing a peer sends can make it hold more
// than MaxSubnegotiation bytes of one sub-negotiation; a longer one is
// dropped whole.
class TelnetDecoder
{
public:
    static constexpr qsizetype MaxSubnegotiation = 64;

    struct Item
    {
        enum class Kind { Data, Negotiation, Subnegotiation };
        Kind kind = Kind::Data;
        quint8 verb = 0;   // Will, Wont, Do or Dont for a negotiation
        quint8 option = 0; // the option negotiated or sub-negotiated
        QByteArray bytes;  // data, or the sub-negotiation's payload unescaped
    };

    // In the Telnet's default (non-binary) mode a carriage return travels as
    // CR NUL; the NUL is dropped while the peer does not send binary.
    void setPeerBinary(bool on) { m_peerBinary = on; }

    std::vector<Item> feed(const QByteArray &bytes);

private:
    enum class State { Data, Iac, Verb, SubOption, Sub, SubIac };

    void flushData(std::vector<Item> &items);
    void takeDataByte(char c);

    State m_state = State::Data;
    quint8 m_verb = 0;
    quint8 m_subOption = 0;
    bool m_subTooLong = false;
    bool m_afterCr = false;
    bool m_peerBinary = false;
    QByteArray m_data;
    QByteArray m_sub;
};
