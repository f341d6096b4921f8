#pragma once

#include <QByteArray>
#include <QChar>
#include <QtGlobal>
#include <optional>

// The Telnet COM-PORT-OPTION (44): a client sets a device server's serial
// line (rate, framing, DTR and RTS, purge) and hears of its modem lines.
// Commands are sub-negotiations "IAC SB 44 code value IAC SE"; the server
// answers each with code + 100.
namespace ComPortControl {

enum Code : quint8 {
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    SetControl = 5,
    NotifyLineState = 6,
    NotifyModemState = 7,
    FlowControlSuspend = 8,
    FlowControlResume = 9,
    SetLineStateMask = 10,
    SetModemStateMask = 11,
    PurgeData = 12,
};
constexpr quint8 ServerOffset = 100;

// SET-CONTROL values.
enum Control : quint8 {
    NoFlowControl = 1,
    DtrOn = 8,
    DtrOff = 9,
    RtsOn = 11,
    RtsOff = 12,
};

// Modem-state bits of NOTIFY-MODEMSTATE.
enum ModemLine : quint8 {
    DeltaCts = 0x01,
    DeltaDsr = 0x02,
    TrailingRing = 0x04,
    DeltaCd = 0x08,
    Cts = 0x10,
    Dsr = 0x20,
    Ring = 0x40,
    Cd = 0x80,
};

// PURGE-DATA values: the server's buffer of data from the device, to it, or both.
enum Purge : quint8 { PurgeReceive = 1, PurgeTransmit = 2, PurgeBoth = 3 };

// One command as the client sends it, framed. The rate is four bytes, big-endian.
QByteArray clientCommand(Code code, const QByteArray &value);
QByteArray baudRateValue(quint32 baud);
QByteArray setBaudRate(quint32 baud);
QByteArray setByte(Code code, quint8 value);
// The server's answer to `code`, framed.
QByteArray serverReply(Code code, const QByteArray &value);

// Parity letter of the line settings (N, O, E, M, S) and the option's value;
// 0 for a letter it has none for.
quint8 parityValue(QChar letter);
QChar parityLetter(quint8 value);

// A sub-negotiation payload (after the option byte) split into its code and value.
struct Message
{
    quint8 code = 0;
    QByteArray value;
};
std::optional<Message> parse(const QByteArray &payload);
// The rate a SET-BAUDRATE value carries; nothing unless it is four bytes.
std::optional<quint32> baudRateOf(const QByteArray &value);

} // namespace ComPortControl
