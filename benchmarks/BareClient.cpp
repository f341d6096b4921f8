#include "benchmarks/BareClient.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int ReplyLength = 42;

} // namespace

BareClient::~BareClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BareClient::open(const QString &device, int baud)
{
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open ") + device;
        return false;
    }
    return setSpeed(baud);
}

bool BareClient::setSpeed(int baud)
{
    termios settings{};
    if (::tcgetattr(m_fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    const speed_t speed = baud == 115200 ? B115200 : B9600;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
}

bool BareClient::writeByte(char byte)
{
    for (;;) {
        const ssize_t n = ::write(m_fd, &byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        m_error = QStringLiteral("write failed");
        return false;
    }
}

bool BareClient::readByte(char *byte)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, byte, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        m_error = QStringLiteral("read failed");
        return false;
    }
}

// Letter, echo, the body a character at a time, carriage return, then the
// reply up to its carriage return (the echo included, as the program keeps it).
bool BareClient::exchange(char letter, const QByteArray &body, QByteArray *reply)
{
    reply->clear();
    char c = 0;
    if (!writeByte(letter) || !readByte(&c))
        return false;
    if (c != letter) {
        m_error = QStringLiteral("no echo of %1").arg(QLatin1Char(letter));
        return false;
    }
    reply->append(c);
    for (const char b : body)
        if (!writeByte(b))
            return false;
    if (!writeByte('\r'))
        return false;
    while (readByte(&c)) {
        if (c == '\r')
            return true;
        reply->append(c);
    }
    return false;
}

bool BareClient::switchTo115200()
{
    QByteArray reply;
    if (!exchange('u', QByteArray(), &reply))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!setSpeed(115200))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

bool BareClient::readLines(int lines)
{
    QByteArray reply;
    for (int line = 0; line < lines; ++line) {
        const QByteArray address = QByteArray::number(line * 16, 16).toUpper().rightJustified(6, '0');
        if (!exchange('e', address, &reply))
            return false;
        if (reply.size() != ReplyLength || reply.mid(1, 6) != address) {
            m_error = QStringLiteral("bad reply at %1: %2").arg(QString::fromLatin1(address),
                                                               QString::fromLatin1(reply));
            return false;
        }
    }
    return true;
}
