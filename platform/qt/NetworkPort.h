#pragma once

#include "platform/Port.h"
#include "platform/PortAddress.h"
#include "wire/TelnetDecoder.h"
#include "wire/TelnetOptions.h"

#include <QTcpSocket>
#include <memory>

// The line to a logger behind a serial device server, over TCP: RFC 2217
// (the program sets the server's serial line and hears its modem lines) or
// raw TCP (data only; the logger counts as present while connected).
//
// Opening waits a little for the connection; a host that answers slower is
// still being connected to when open() gives up, and the next open() finds
// the connection made, so a device watch that retries every few seconds
// never blocks for long. A connection that ends (reset, a server stopped, a
// peer that stopped answering TCP keep-alives) is a lost device.
class NetworkPort : public Port
{
public:
    NetworkPort();
    ~NetworkPort() override;

    void setPortName(const QString &name) override;
    QString portName() const override { return m_name; }

    bool open() override;
    QString openErrorText() const override { return m_error; }
    void close() override;
    bool isOpen() const override { return m_open; }

    bool applySettings(const QString &settings) override;
    QString settings() const override { return m_settings; }

    void setDtr(bool on) override;
    void setRts(bool on) override;
    bool dtr() const override { return m_dtr; }
    bool rts() const override { return m_rts; }
    bool cts() const override;
    bool dsr() const override;
    bool cd() const override;
    bool carriesModemLines() const override;
    bool setsLineRate() const override;

    int bytesWaiting() const override { return int(m_received.size() - m_readAt); }
    int takeByte() override;
    void write(const QByteArray &bytes) override;
    void discardOutput() override;

private:
    bool rfc2217() const { return m_address && m_address->kind == PortAddress::Kind::Rfc2217; }
    void connected();
    void readSocket();
    void takeNegotiation(quint8 verb, quint8 option);
    void takeSubnegotiation(quint8 option, const QByteArray &payload);
    void takeModemState(quint8 state);
    void sendLineSettings();
    void sendControl(quint8 value);
    void send(const QByteArray &bytes);
    void lost();
    void configureKeepAlive();

    QTcpSocket m_socket;
    QString m_name;
    std::optional<PortAddress> m_address;
    QString m_error;
    QString m_settings = QStringLiteral("9600,N,8,1");
    bool m_open = false;
    bool m_dtr = false;
    bool m_rts = false;
    TelnetDecoder m_decoder;
    std::unique_ptr<TelnetOptions> m_options;
    bool m_comPortAgreed = false;
    // The server's modem lines, once it has told them.
    std::optional<quint8> m_modemState;
    QByteArray m_received;
    qsizetype m_readAt = 0;
};
