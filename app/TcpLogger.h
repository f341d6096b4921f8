#pragma once

#include "app/PacedLogger.h"
#include "wire/TelnetDecoder.h"
#include "wire/TelnetOptions.h"

#include <QString>
#include <memory>

class QSocketNotifier;

// The simulated logger behind a network device server: it listens on a TCP
// address and serves one client at a time (a new client takes the line
// over, as when a station reconnects after a network failure the server did
// not notice). Raw, the data goes both ways untouched and the line stays at
// the server's rate. With RFC 2217 the client sets the line (rate, framing,
// DTR and RTS) and hears of the logger's modem lines (CTS, DSR, CD).
class TcpLogger : public PacedLogger
{
public:
    TcpLogger(LoggerSimulator &logger, int initialBaud, qint64 turnaroundNs, bool rfc2217);
    ~TcpLogger() override;

    // HOST:PORT (a name, an IPv4 address or an IPv6 address in brackets);
    // port 0 takes any free one.
    bool listen(const QString &hostAndPort, QString *error);
    // The address listened on, as a client names it ("rfc2217://127.0.0.1:4001").
    QString url() const;

protected:
    int lineBaud() const override { return m_baud; }
    QByteArray takeFromPeer(const QByteArray &bytes) override;
    QByteArray framedForPeer(const QByteArray &bytes) override;
    void peerClosed() override;

private:
    void acceptPeer();
    void dropPeer();
    void takeComPortCommand(const QByteArray &payload);
    quint8 modemState();
    void notifyModemState();

    const int m_serverBaud;
    const bool m_rfc2217;
    int m_baud;
    int m_listener = -1;
    int m_peer = -1;
    QString m_host;
    quint16 m_port = 0;
    std::unique_ptr<QSocketNotifier> m_accepter;
    TelnetDecoder m_decoder;
    std::unique_ptr<TelnetOptions> m_options;
    quint8 m_modemStateMask = 0xFF;
    quint8 m_dataSize = 8;
    quint8 m_parity = 1;
    quint8 m_stopSize = 1;
    bool m_dtr = true;
    bool m_rts = true;
};
