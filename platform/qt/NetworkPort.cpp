#include "platform/qt/NetworkPort.h"

#include "platform/PortSettings.h"
#include "wire/ComPortControl.h"
#include "wire/Telnet.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

namespace {

// How long open() waits for a connection before leaving it to be completed
// in the background (a later open() then finds it made).
constexpr int ConnectWaitMs = 3000;
// A peer that stops answering is given up after about 5 + 3 x 2 seconds of
// silence, and unacknowledged data after 10 seconds.
constexpr int KeepAliveIdleSeconds = 5;
constexpr int KeepAliveIntervalSeconds = 2;
constexpr int KeepAliveProbes = 3;
constexpr unsigned UnacknowledgedLimitMs = 10000;
constexpr quint8 AllModemLines = 0xFF;

} // namespace

NetworkPort::NetworkPort()
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { readSocket(); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { lost(); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { lost(); });
}

NetworkPort::~NetworkPort()
{
    // No event goes to an owner that is being taken apart with this port.
    setEventHandler({});
    close();
}

void NetworkPort::setPortName(const QString &name)
{
    if (name == m_name)
        return;
    close();
    m_socket.abort();
    m_name = name;
    m_address = PortAddress::parse(name, &m_error);
}

bool NetworkPort::open()
{
    if (m_open)
        return true;
    if (!m_address) {
        PortAddress::parse(m_name, &m_error);
        return false;
    }
    m_error.clear();
    const QString where = m_address->host + u':' + QString::number(m_address->port);
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        m_socket.connectToHost(m_address->host, m_address->port);
        m_socket.waitForConnected(ConnectWaitMs);
    }
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        connected();
        return true;
    }
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        m_error = QStringLiteral("Cannot connect to %1: %2.").arg(where, m_socket.errorString());
    else
        m_error = QStringLiteral("No answer yet from %1: still trying to connect.").arg(where);
    return false;
}

void NetworkPort::connected()
{
    m_open = true;
    m_received.clear();
    m_readAt = 0;
    m_modemState.reset();
    m_comPortAgreed = false;
    m_decoder = TelnetDecoder();
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    configureKeepAlive();
    if (rfc2217()) {
        m_options = std::make_unique<TelnetOptions>(
            std::initializer_list<quint8>{Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption},
            std::initializer_list<quint8>{Telnet::Binary, Telnet::SuppressGoAhead});
        send(m_options->offer());
    }
    readSocket();
}

void NetworkPort::configureKeepAlive()
{
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(m_socket.socketDescriptor());
    if (fd < 0)
        return;
    const int idle = KeepAliveIdleSeconds, interval = KeepAliveIntervalSeconds, probes = KeepAliveProbes;
    const unsigned limit = UnacknowledgedLimitMs;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit, sizeof limit);
#endif
}

void NetworkPort::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_options.reset();
    // What the server sent last is read first: closing on unread data
    // would reset the connection under bytes still on their way out.
    m_socket.readAll();
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(1000);
    m_socket.abort();
}

// The connection ended under the program: the device is gone.
void NetworkPort::lost()
{
    if (!m_open)
        return;
    m_open = false;
    m_options.reset();
    m_error = QStringLiteral("The connection to %1 was lost: %2.")
                  .arg(m_address ? m_address->toString() : m_name, m_socket.errorString());
    m_socket.abort();
    raise(Event::DeviceLost);
}

bool NetworkPort::applySettings(const QString &text)
{
    PortSettings settings;
    if (!PortSettings::parse(text, &settings))
        return false;
    m_settings = text;
    if (m_open && m_comPortAgreed)
        sendLineSettings();
    return true;
}

void NetworkPort::sendLineSettings()
{
    PortSettings settings;
    PortSettings::parse(m_settings, &settings);
    using namespace ComPortControl;
    send(setBaudRate(quint32(settings.baud)) + setByte(SetDataSize, quint8(settings.dataBits))
         + setByte(SetParity, parityValue(settings.parity))
         + setByte(SetStopSize, quint8(settings.stopBits)));
}

void NetworkPort::setDtr(bool on)
{
    m_dtr = on;
    if (m_open && m_comPortAgreed)
        sendControl(on ? ComPortControl::DtrOn : ComPortControl::DtrOff);
}

void NetworkPort::setRts(bool on)
{
    m_rts = on;
    if (m_open && m_comPortAgreed)
        sendControl(on ? ComPortControl::RtsOn : ComPortControl::RtsOff);
}

void NetworkPort::sendControl(quint8 value)
{
    send(ComPortControl::setByte(ComPortControl::SetControl, value));
}

bool NetworkPort::cts() const
{
    return m_open && (!m_modemState || (*m_modemState & ComPortControl::Cts));
}

bool NetworkPort::dsr() const
{
    return m_open && (!m_modemState || (*m_modemState & ComPortControl::Dsr));
}

bool NetworkPort::cd() const
{
    return m_open && (!m_modemState || (*m_modemState & ComPortControl::Cd));
}

bool NetworkPort::carriesModemLines() const
{
    return rfc2217() && m_modemState.has_value();
}

bool NetworkPort::setsLineRate() const
{
    return !m_address || rfc2217();
}

int NetworkPort::takeByte()
{
    if (m_readAt >= m_received.size())
        return -1;
    const int byte = quint8(m_received[m_readAt++]);
    if (m_readAt == m_received.size()) {
        m_received.clear();
        m_readAt = 0;
    }
    return byte;
}

void NetworkPort::write(const QByteArray &bytes)
{
    if (!m_open)
        return;
    if (!rfc2217()) {
        send(bytes);
        return;
    }
    QByteArray out = Telnet::escape(bytes);
    // Outside binary mode a carriage return travels as CR NUL.
    if (!m_options->localOn(Telnet::Binary))
        out.replace("\r", QByteArray("\r\0", 2));
    send(out);
}

void NetworkPort::discardOutput()
{
    if (m_open && m_comPortAgreed)
        send(ComPortControl::setByte(ComPortControl::PurgeData, ComPortControl::PurgeTransmit));
}

void NetworkPort::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    qsizetype done = 0;
#ifdef Q_OS_UNIX
    // Straight to the socket: QTcpSocket would buffer the bytes and switch
    // its write notifier on and off around them, waking the event loop for
    // it, a cost on every character the protocol writes on its own. Never
    // past bytes still waiting in QTcpSocket's buffer.
    const int fd = int(m_socket.socketDescriptor());
    while (fd >= 0 && done < bytes.size() && m_socket.bytesToWrite() == 0) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
#endif
    // What the socket would not take now (or every byte, elsewhere) goes
    // through QTcpSocket, which also reports a broken connection.
    if (done < bytes.size()) {
        m_socket.write(bytes.mid(done));
        m_socket.flush();
    }
}

void NetworkPort::readSocket()
{
    if (!m_open)
        return;
    const QByteArray bytes = m_socket.readAll();
    if (bytes.isEmpty())
        return;
    const qsizetype before = m_received.size();
    if (!rfc2217()) {
        m_received += bytes;
    } else {
        for (const TelnetDecoder::Item &item : m_decoder.feed(bytes)) {
            if (!m_open)
                return;
            switch (item.kind) {
            case TelnetDecoder::Item::Kind::Data:
                m_received += item.bytes;
                break;
            case TelnetDecoder::Item::Kind::Negotiation:
                takeNegotiation(item.verb, item.option);
                break;
            case TelnetDecoder::Item::Kind::Subnegotiation:
                takeSubnegotiation(item.option, item.bytes);
                break;
            }
        }
    }
    if (m_open && m_received.size() > before)
        raise(Event::Receive);
}

void NetworkPort::takeNegotiation(quint8 verb, quint8 option)
{
    send(m_options->answer(verb, option));
    m_decoder.setPeerBinary(m_options->remoteOn(Telnet::Binary));
    if (m_comPortAgreed || !m_options->localOn(Telnet::ComPortOption))
        return;
    // The server controls its line for us from now on: it takes the
    // settings, the control lines, and tells of every modem-line change.
    m_comPortAgreed = true;
    using namespace ComPortControl;
    sendLineSettings();
    send(setByte(SetControl, NoFlowControl) + setByte(SetControl, m_dtr ? DtrOn : DtrOff)
         + setByte(SetControl, m_rts ? RtsOn : RtsOff) + setByte(SetLineStateMask, 0)
         + setByte(SetModemStateMask, AllModemLines) + clientCommand(NotifyModemState, {}));
}

void NetworkPort::takeSubnegotiation(quint8 option, const QByteArray &payload)
{
    if (option != Telnet::ComPortOption)
        return;
    const std::optional<ComPortControl::Message> message = ComPortControl::parse(payload);
    if (message && message->code == ComPortControl::NotifyModemState + ComPortControl::ServerOffset
        && !message->value.isEmpty())
        takeModemState(quint8(message->value[0]));
}

void NetworkPort::takeModemState(quint8 state)
{
    using namespace ComPortControl;
    const quint8 lines = state & (Cts | Dsr | Ring | Cd);
    const std::optional<quint8> before = m_modemState;
    m_modemState = lines;
    // Until now the logger counted as present; its CTS says from here on.
    if (!before) {
        raise(Event::CtsChange);
        return;
    }
    const quint8 changed = quint8(*before ^ lines);
    if (changed & Cts)
        raise(Event::CtsChange);
    if (changed & Dsr)
        raise(Event::DsrChange);
    if (changed & Cd)
        raise(Event::CdChange);
    if (changed & lines & Ring)
        raise(Event::Ring);
}
