#pragma once

#include <QByteArray>
#include <QtGlobal>

// Telnet framing as serial device servers speak it: the data stream with
// 255 (IAC) doubled, option negotiation (IAC WILL/WONT/DO/DONT option) and
// sub-negotiation (IAC SB option ... IAC SE).
namespace Telnet {

constexpr quint8 Se = 240;
constexpr quint8 Nop = 241;
constexpr quint8 Sb = 250;
constexpr quint8 Will = 251;
constexpr quint8 Wont = 252;
constexpr quint8 Do = 253;
constexpr quint8 Dont = 254;
constexpr quint8 Iac = 255;

constexpr quint8 Binary = 0;
constexpr quint8 Echo = 1;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPortOption = 44;

// Data as it goes on the connection: every 255 doubled.
QByteArray escape(const QByteArray &data);
// IAC verb option.
QByteArray command(quint8 verb, quint8 option);
// IAC SB option payload IAC SE, with 255 in the payload doubled.
QByteArray subnegotiation(quint8 option, const QByteArray &payload);

} // namespace Telnet
