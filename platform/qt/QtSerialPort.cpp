#include "platform/qt/QtSerialPort.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "platform/PortSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {
constexpr int LinePollMs = 20;
} // namespace

QtSerialPort::QtSerialPort()
{
    m_poll.setInterval(LinePollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { pollLines(); });
    QObject::connect(&m_port, &QSerialPort::readyRead, [this] { deliver(); });
    QObject::connect(&m_port, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
    m_port.setReadBufferSize(1024);
}

QtSerialPort::~QtSerialPort()
{
    close();
}

void QtSerialPort::setPortName(const QString &name)
{
    m_port.setPortName(name);
}

QString QtSerialPort::portName() const
{
    return m_port.portName();
}

bool QtSerialPort::open()
{
    if (m_port.isOpen())
        return true;
    m_noModemLines = false;
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    applySettings(m_settings);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    requestLowLatency();
    enableTimedReads();
    m_lastLines = lines();
    if (!m_noModemLines)
        m_poll.start();
    return true;
}

void QtSerialPort::close()
{
    m_poll.stop();
    m_direct.clear();
    m_directAt = 0;
    m_timedReads = false;
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialPort::isOpen() const
{
    return m_port.isOpen();
}

QString QtSerialPort::openErrorText() const
{
    switch (m_port.error()) {
    case QSerialPort::NoError:
    case QSerialPort::NotOpenError:
        return {};
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("No such device: is the serial adapter plugged in?");
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        // Refused access and a device held by another program are the same
        // error here; the file's permissions tell them apart. QSerialPort
        // keeps the short name ("ttyUSB0") of a device in /dev.
        const QString name = m_port.portName();
        const QFileInfo device(name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name);
        if (device.exists() && !(device.isReadable() && device.isWritable()))
            return QStringLiteral("Permission denied: join the 'dialout' group "
                                  "(sudo usermod -aG dialout $USER), then log out and in again.");
#endif
        return QStringLiteral("The device is busy: another program is using it.");
    }
    default:
        return QStringLiteral("The system reports: %1.").arg(m_port.errorString());
    }
}

bool QtSerialPort::applySettings(const QString &text)
{
    PortSettings s;
    if (!PortSettings::parse(text, &s))
        return false;
    m_settings = text;
    if (!m_port.isOpen())
        return true;
    static const QHash<QChar, QSerialPort::Parity> parities = {
        {u'N', QSerialPort::NoParity},   {u'E', QSerialPort::EvenParity},
        {u'O', QSerialPort::OddParity},  {u'M', QSerialPort::MarkParity},
        {u'S', QSerialPort::SpaceParity},
    };
    return m_port.setBaudRate(s.baud) && m_port.setParity(parities.value(s.parity))
        && m_port.setDataBits(QSerialPort::DataBits(s.dataBits))
        && m_port.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

void QtSerialPort::setDtr(bool on)
{
    if (m_port.isOpen() && !m_noModemLines)
        m_port.setDataTerminalReady(on);
}

void QtSerialPort::setRts(bool on)
{
    if (m_port.isOpen() && !m_noModemLines)
        m_port.setRequestToSend(on);
}

bool QtSerialPort::dtr() const
{
    return m_port.isOpen() && !m_noModemLines && m_port.isDataTerminalReady();
}

bool QtSerialPort::rts() const
{
    return m_port.isOpen() && !m_noModemLines && m_port.isRequestToSend();
}

QSerialPort::PinoutSignals QtSerialPort::lines() const
{
    if (!m_port.isOpen() || m_noModemLines)
        return QSerialPort::NoSignal;
    return m_port.pinoutSignals();
}

bool QtSerialPort::cts() const
{
    return lines() & QSerialPort::ClearToSendSignal;
}

bool QtSerialPort::dsr() const
{
    return lines() & QSerialPort::DataSetReadySignal;
}

bool QtSerialPort::cd() const
{
    return lines() & QSerialPort::DataCarrierDetectSignal;
}

int QtSerialPort::bytesWaiting() const
{
    return int(m_direct.size() - m_directAt + m_port.bytesAvailable());
}

int QtSerialPort::takeByte()
{
    if (m_directAt < m_direct.size()) {
        const int byte = quint8(m_direct.at(m_directAt++));
        if (m_directAt == m_direct.size()) {
            m_direct.clear();
            m_directAt = 0;
        }
        return byte;
    }
    char c = 0;
    if (!m_port.getChar(&c))
        return -1;
    return quint8(c);
}

void QtSerialPort::write(const QByteArray &bytes)
{
    // A port that vanished or was let go takes nothing (QSerialPort would
    // only warn on the console).
    if (!m_port.isOpen())
        return;
    qsizetype done = 0;
#ifdef Q_OS_UNIX
    // Straight to the device: QSerialPort would buffer the bytes, switch its
    // write notifier on and off around them and wake the event loop for it,
    // a cost on every character the protocol writes on its own.
    // Never past bytes still waiting in QSerialPort's buffer.
    while (done < bytes.size() && m_port.bytesToWrite() == 0) {
        const ssize_t n = ::write(int(m_port.handle()), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
#endif
    // What the device would not take now (or every byte, elsewhere) goes
    // through QSerialPort's own buffer.
    if (done < bytes.size()) {
        m_port.write(bytes.mid(done));
        m_port.flush();
    }
}

// The event loop costs a wake-up and a read for every arrival, and at the
// character rate of a reply that is most of the program's time on the line.
// A blocking read of the device costs one call. The device is switched to
// blocking reads for the wait only, read only once QSerialPort's own bytes
// are delivered, and never from inside the port's own delivery.
bool QtSerialPort::waitForBytes(int maxMs, const std::function<bool()> &enough)
{
#ifdef Q_OS_UNIX
    if (!m_timedReads || m_delivering || !m_port.isOpen())
        return false;
    if (m_port.bytesAvailable() > 0) {
        // What Qt took in goes first; the device is read only past it.
        deliver();
        if (!m_port.isOpen() || m_port.bytesAvailable() > 0)
            return false;
        if (enough && enough())
            return true;
    }
    const int fd = int(m_port.handle());
    if (::fcntl(fd, F_SETFL, m_fileFlags & ~O_NONBLOCK) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    bool received = false;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // silence (the terminal's timer) or a failing device: the event loop takes over
        m_direct.append(chunk, n);
        received = true;
        deliver();
        if (!m_port.isOpen() || (enough && enough()) || waited.elapsed() >= maxMs)
            break;
    }
    if (m_port.isOpen())
        ::fcntl(fd, F_SETFL, m_fileFlags);
    return received;
#else
    Q_UNUSED(maxMs);
    Q_UNUSED(enough);
    return false;
#endif
}

void QtSerialPort::deliver()
{
    m_delivering = true;
    raise(Event::Receive);
    m_delivering = false;
}

void QtSerialPort::discardOutput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Output);
}

void QtSerialPort::pollLines()
{
    const QSerialPort::PinoutSignals now = lines();
    if (!m_port.isOpen() || m_noModemLines)
        return;
    const QSerialPort::PinoutSignals changed = now ^ m_lastLines;
    m_lastLines = now;
    if (changed & QSerialPort::ClearToSendSignal)
        raise(Event::CtsChange);
    if (changed & QSerialPort::DataSetReadySignal)
        raise(Event::DsrChange);
    if (changed & QSerialPort::DataCarrierDetectSignal)
        raise(Event::CdChange);
    if ((changed & now) & QSerialPort::RingIndicatorSignal)
        raise(Event::Ring);
}

void QtSerialPort::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::OpenError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::NotOpenError:
        // Open failures are answered by open(); the rest is no line event.
        return;
    case QSerialPort::UnsupportedOperationError:
        // The modem-line requests are what such a device refuses; it is
        // used on its data lines alone from now on.
        m_noModemLines = true;
        m_poll.stop();
        m_port.clearError();
        return;
    case QSerialPort::ResourceError:
        // The device went away (an adapter pulled from its socket): close
        // it, rather than erroring on every poll, and say so once.
        if (!m_port.isOpen())
            return;
        m_poll.stop();
        m_port.clearError();
        m_port.close();
        raise(Event::DeviceLost);
        return;
    default:
        raise(Event::Unknown);
        return;
    }
}

// A blocking read then returns at the first bytes, or after a tenth of a
// second without any. QSerialPort's own reads do not block, so they are
// unchanged; its later settings keep these two.
void QtSerialPort::enableTimedReads()
{
#ifdef Q_OS_UNIX
    termios settings{};
    const int fd = int(m_port.handle());
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0)
        return;
    m_fileFlags = ::fcntl(fd, F_GETFL);
    if (m_fileFlags < 0)
        return;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    m_timedReads = ::tcsetattr(fd, TCSANOW, &settings) == 0;
#endif
}

void QtSerialPort::requestLowLatency()
{
#ifdef Q_OS_LINUX
    // USB serial adapters otherwise hold each reply back for up to 16 ms.
    // Drivers that do not know the request refuse it; the port works anyway.
    serial_struct serial{};
    const int fd = int(m_port.handle());
    if (fd < 0 || ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
#endif
}
