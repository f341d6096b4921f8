/*
 * Serves the simulated logger as a network device server. listen binds a non-blocking listening
 * socket. acceptPeer hands each new connection to PacedLogger, dropping any earlier one, and
 * resets the line to the starting rate. Without RFC 2217 bytes pass through unchanged. With it,
 * takeFromPeer splits the client's stream into logger data, negotiations answered at once and
 * COM-port commands that change the rate and line settings, while framedForPeer escapes the
 * logger's output. Changes of the logger's modem lines reach the client through notifyModemState,
 * filtered by the client's mask.
 */
#include "app/TcpLogger.h"

#include "platform/PortAddress.h"
#include "sim/LoggerSimulator.h"
#include "wire/ComPortControl.h"
#include "wire/Telnet.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TcpLogger::TcpLogger(LoggerSimulator &logger, int initialBaud, qint64 turnaroundNs, bool rfc2217)
    : PacedLogger(logger, turnaroundNs), m_serverBaud(initialBaud), m_rfc2217(rfc2217), m_baud(initialBaud)
{
    // Only changes of CTS, DSR, CD and ring are passed on; notifyModemState itself sends nothing
    // unless an RFC 2217 client has agreed to the COM-port option.
    logger.setLineHandler([this](Port::Event event) {
        if (event == Port::Event::CtsChange || event == Port::Event::DsrChange
            || event == Port::Event::CdChange || event == Port::Event::Ring)
            notifyModemState();
    });
}

TcpLogger::~TcpLogger()
{
    logger().setLineHandler({});
    m_accepter.reset();
    dropPeer();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool TcpLogger::listen(const QString &hostAndPort, QString *error)
{
    // The same reading of HOST:PORT as the program's own network ports.
    QString why;
    const std::optional<PortAddress> address = PortAddress::parse(QStringLiteral("socket://") + hostAndPort, &why);
    // PortAddress::parse may not accept port 0, so a trailing ":0" is handled here to ask the
    // system for a free port.
    const bool anyPort = hostAndPort.endsWith(QStringLiteral(":0"));
    QString host;
    if (address) {
        host = address->host;
    } else if (anyPort) {
        // The ":0" is cut off and brackets around an IPv6 host are removed; for "[::1]:0" the host
        // becomes "::1".
        host = hostAndPort.left(hostAndPort.size() - 2);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
    }
    if (host.isEmpty()) {
        *error = QStringLiteral("cannot listen on \"%1\": write HOST:PORT").arg(hostAndPort);
        return false;
    }
    // Port 0 when the address did not parse, which only happens on the ":0" path, since an empty
    // host has already returned.
    const QByteArray service = QByteArray::number(address ? address->port : 0);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    const int lookup = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (lookup != 0) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(hostAndPort, QString::fromLocal8Bit(gai_strerror(lookup)));
        return false;
    }
    QString failure;
    // Each address the lookup gives is tried in turn until one binds and listens; only the error
    // from the last attempt that failed is reported.
    for (addrinfo *a = found; a && m_listener < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        const int on = 1;
        if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
            && ::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
            m_listener = fd;
            break;
        }
        failure = systemError();
        if (fd >= 0)
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_listener < 0) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(hostAndPort, failure);
        return false;
    }
    // The bound port is read back from the socket, so with port 0 the url shows the port the
    // system actually chose.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&bound), &length);
    m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    m_host = host;
    m_accepter = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    QObject::connect(m_accepter.get(), &QSocketNotifier::activated, [this] { acceptPeer(); });
    return true;
}

QString TcpLogger::url() const
{
    PortAddress address;
    address.kind = m_rfc2217 ? PortAddress::Kind::Rfc2217 : PortAddress::Kind::RawTcp;
    address.host = m_host;
    address.port = m_port;
    return address.toString();
}

// Called when the listener is readable. A new client takes the line over: the earlier connection
// is closed and anything still waiting for it is dropped.
void TcpLogger::acceptPeer()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    dropPeer();
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_peer = fd;
    // Each client starts at the starting rate and with a fresh decoder, so settings and half-read
    // sequences left by an earlier client do not carry over.
    m_baud = m_serverBaud;
    m_decoder = TelnetDecoder();
    attach(fd);
    if (m_rfc2217) {
        // The options we offer to enable and those we accept from the client are listed
        // separately; only the second list includes the COM-port option.
        m_options = std::make_unique<TelnetOptions>(
            std::initializer_list<quint8>{Telnet::Binary, Telnet::SuppressGoAhead},
            std::initializer_list<quint8>{Telnet::Binary, Telnet::SuppressGoAhead, Telnet::ComPortOption});
        writeNow(m_options->offer());
    }
}

void TcpLogger::dropPeer()
{
    if (m_peer < 0)
        return;
    detach();
    ::close(m_peer);
    m_peer = -1;
    m_options.reset();
}

// Reached through PacedLogger's hang-up handling, which has already detached the descriptor, so
// only the socket is closed here.
void TcpLogger::peerClosed()
{
    ::close(m_peer);
    m_peer = -1;
    m_options.reset();
}

// Without RFC 2217 every byte is logger data. With it, only Data items reach the logger;
// negotiations and COM-port subnegotiations are answered or carried out here.
QByteArray TcpLogger::takeFromPeer(const QByteArray &bytes)
{
    if (!m_rfc2217)
        return bytes;
    QByteArray data;
    for (const TelnetDecoder::Item &item : m_decoder.feed(bytes)) {
        switch (item.kind) {
        case TelnetDecoder::Item::Kind::Data:
            data += item.bytes;
            break;
        case TelnetDecoder::Item::Kind::Negotiation:
            writeNow(m_options->answer(item.verb, item.option));
            // The decoder is told after each negotiation whether the client now sends in binary,
            // since that changes how it reads the stream.
            m_decoder.setPeerBinary(m_options->remoteOn(Telnet::Binary));
            break;
        case TelnetDecoder::Item::Kind::Subnegotiation:
            if (item.option == Telnet::ComPortOption)
                takeComPortCommand(item.bytes);
            break;
        }
    }
    return data;
}

// Bytes the logger sends are escaped for Telnet. While binary is not on in our direction, each
// carriage return is followed by a NUL, as Telnet requires outside binary mode.
QByteArray TcpLogger::framedForPeer(const QByteArray &bytes)
{
    if (!m_rfc2217 || !m_options)
        return bytes;
    QByteArray out = Telnet::escape(bytes);
    if (!m_options->localOn(Telnet::Binary))
        out.replace("\r", QByteArray("\r\0", 2));
    return out;
}

// Each command is carried out and answered with its code + 100 and the
// value now in force; a value of 0 asks for that value.
void TcpLogger::takeComPortCommand(const QByteArray &payload)
{
    using namespace ComPortControl;
    const std::optional<Message> message = parse(payload);
    if (!message)
        return;
    // A command with no value reads as 0, which asks for the current setting.
    const quint8 value = message->value.isEmpty() ? 0 : quint8(message->value[0]);
    const auto reply = [this, &message](const QByteArray &answer) {
        writeNow(serverReply(Code(message->code), answer));
    };
    switch (message->code) {
    case SetBaudRate: {
        const std::optional<quint32> baud = baudRateOf(message->value);
        // A requested rate above 921600, or 0, leaves the rate as it is; the reply still names the
        // rate in force.
        if (baud && *baud > 0 && *baud <= 921600)
            m_baud = int(*baud);
        reply(baudRateValue(quint32(m_baud)));
        return;
    }
    case SetDataSize:
        if (value >= 5 && value <= 8)
            m_dataSize = value;
        reply(QByteArray(1, char(m_dataSize)));
        return;
    case SetParity:
        if (value >= 1 && value <= 5)
            m_parity = value;
        reply(QByteArray(1, char(m_parity)));
        return;
    case SetStopSize:
        if (value >= 1 && value <= 3)
            m_stopSize = value;
        reply(QByteArray(1, char(m_stopSize)));
        return;
    case SetControl:
        if (value == DtrOn || value == DtrOff)
            m_dtr = value == DtrOn;
        else if (value == RtsOn || value == RtsOff)
            m_rts = value == RtsOn;
        // The reply reports the setting in force for the codes handled above, NoFlowControl for a
        // value of 0, and otherwise echoes the value it was given.
        reply(QByteArray(1, char(value == 7 ? (m_dtr ? DtrOn : DtrOff)
                                 : value == 10 ? (m_rts ? RtsOn : RtsOff)
                                 : value == 0 ? NoFlowControl
                                              : value)));
        return;
    case SetModemStateMask:
        // The mask is kept and decides which lines notifyModemState reports from then on.
        m_modemStateMask = value;
        reply(QByteArray(1, char(value)));
        return;
    case SetLineStateMask:
    // Line-state masks and purges are acknowledged with their value but change nothing here.
    case PurgeData:
        reply(QByteArray(1, char(value)));
        return;
    case NotifyModemState:
        // A client's poll: the lines as they are.
        reply(QByteArray(1, char(modemState())));
        return;
    default:
        return;
    }
}

// The COM-port bits for the lines the logger drives: CTS, DSR and CD.
quint8 TcpLogger::modemState()
{
    using namespace ComPortControl;
    LoggerSimulator &sim = logger();
    return quint8((sim.ctsAsserted() ? Cts : 0) | (sim.dsr() ? Dsr : 0) | (sim.cd() ? Cd : 0));
}

// Sends an unsolicited modem-state report, masked by what the client asked for. It needs an RFC
// 2217 connection and a client that has agreed to the COM-port option.
void TcpLogger::notifyModemState()
{
    if (!m_rfc2217 || m_peer < 0 || !m_options || !m_options->remoteOn(Telnet::ComPortOption))
        return;
    writeNow(ComPortControl::serverReply(ComPortControl::NotifyModemState,
                                         QByteArray(1, char(modemState() & m_modemStateMask))));
}
