/*
 * A byte-by-byte state machine turns the peer's stream into items in arrival order. Plain bytes
 * collect in m_data, which is flushed as one Data item before each negotiation or sub-negotiation
 * and again at the end of every feed. That way, data never crosses a command. State persists
 * between feed calls, so a command split across reads completes later.
 */
#include "wire/TelnetDecoder.h"

#include "wire/Telnet.h"

std::vector<TelnetDecoder::Item> TelnetDecoder::feed(const QByteArray &bytes)
{
    std::vector<Item> items;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const quint8 b = quint8(c);
        switch (m_state) {
        case State::Data:
            if (b == Telnet::Iac)
                m_state = State::Iac;
            else
                takeDataByte(c);
            break;
        case State::Iac:
            m_state = State::Data;
            if (b == Telnet::Iac) {
                takeDataByte(c);
            } else if (b >= Telnet::Will && b <= Telnet::Dont) {
                m_verb = b;
                m_state = State::Verb;
            } else if (b == Telnet::Sb) {
                m_state = State::SubOption;
            }
            // Any other command (NOP, GA, AYT, a stray SE...) carries nothing here.
            break;
        case State::Verb:
            flushData(items);
            items.push_back(Item{Item::Kind::Negotiation, m_verb, b, {}});
            m_state = State::Data;
            break;
        case State::SubOption:
            m_subOption = b;
            m_sub.clear();
            // A new sub-negotiation starts clean. Once the flag is set, the closing IAC SE drops
            // the whole payload instead of emitting its first 64 bytes.
            m_subTooLong = false;
            m_state = State::Sub;
            break;
        case State::Sub:
            if (b == Telnet::Iac)
                m_state = State::SubIac;
            else if (m_sub.size() < MaxSubnegotiation)
                m_sub.append(c);
            else
                m_subTooLong = true;
            break;
        case State::SubIac:
            if (b == Telnet::Iac) {
                m_state = State::Sub;
                if (m_sub.size() < MaxSubnegotiation)
                    m_sub.append(c);
                else
                    m_subTooLong = true;
            } else if (b == Telnet::Se) {
                m_state = State::Data;
                if (!m_subTooLong) {
                    flushData(items);
                    items.push_back(Item{Item::Kind::Subnegotiation, 0, m_subOption, m_sub});
                }
                m_sub.clear();
            } else {
                // IAC and anything but IAC or SE inside a sub-negotiation: a
                // broken peer. The sub-negotiation is dropped and the byte is
                // read again as a command of its own.
                m_sub.clear();
                m_state = State::Iac;
                // Steps back so that the loop increment handles this byte again in State::Iac; IAC
                // WILL inside a sub-negotiation thus becomes a negotiation.
                --i;
            }
            break;
        }
    }
    flushData(items);
    return items;
}

void TelnetDecoder::takeDataByte(char c)
{
    // Only the NUL of CR NUL is dropped; a NUL after another byte, or in binary mode, is kept.
    // m_afterCr carries across feeds.
    const bool dropNul = !m_peerBinary && m_afterCr && c == '\0';
    m_afterCr = c == '\r';
    if (!dropNul)
        m_data.append(c);
}

void TelnetDecoder::flushData(std::vector<Item> &items)
{
    if (m_data.isEmpty())
        return;
    items.push_back(Item{Item::Kind::Data, 0, 0, m_data});
    m_data.clear();
}
