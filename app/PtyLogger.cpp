/*
 * Runs the simulated logger on the master side of a new pseudo-terminal. open creates the
 * terminal, sets the slave side raw at the starting rate and hands the master to PacedLogger.
 * terminalBaud reads back whatever rate a terminal has since set, and that is the line's rate for
 * PacedLogger. The Speeds table maps baud numbers to termios speed codes in both directions.
 */
#include "app/PtyLogger.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The only rates known here: speedCode and terminalBaud both look up this table, so a rate outside
// it is refused as an option and reads as the starting rate on the terminal.
const PtyLogger::Speed Speeds[] = {
    {B1200, 1200},     {B2400, 2400},     {B4800, 4800},       {B9600, 9600},
    {B19200, 19200},   {B38400, 38400},   {B57600, 57600},     {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

} // namespace

std::optional<speed_t> PtyLogger::speedCode(int baud)
{
    for (const Speed &s : Speeds)
        if (s.baud == baud)
            return s.code;
    return std::nullopt;
}

QString PtyLogger::describeSpeeds()
{
    QStringList rates;
    for (const Speed &s : Speeds)
        rates << QString::number(s.baud);
    return rates.join(", ");
}

PtyLogger::PtyLogger(LoggerSimulator &logger, int initialBaud, qint64 turnaroundNs)
    : PacedLogger(logger, turnaroundNs), m_initialBaud(initialBaud)
{
}

PtyLogger::~PtyLogger()
{
    detach();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyLogger::fail(QString *error, const QString &what)
{
    *error = what + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Each failing step returns false with its name and the system's error text in *error; descriptors
// already opened are closed by the destructor.
bool PtyLogger::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(error, "cannot create a pseudo-terminal");
    const char *name = ::ptsname(m_master);
    if (!name)
        return fail(error, "cannot name the pseudo-terminal");
    m_path = QString::fromLocal8Bit(name);
    // The slave stays open for the object's life, so reads on the master do not report a hang-up
    // while no terminal is connected.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    termios settings{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &settings) != 0)
        return fail(error, "cannot open " + m_path);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, *speedCode(m_initialBaud));
    ::cfsetospeed(&settings, *speedCode(m_initialBaud));
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0)
        return fail(error, "cannot set " + m_path + " to raw mode");
    attach(m_master);
    return true;
}

int PtyLogger::terminalBaud() const
{
    termios settings{};
    if (::tcgetattr(m_master, &settings) == 0)
        for (const Speed &s : Speeds)
            if (s.code == ::cfgetospeed(&settings))
                return s.baud;
    // When the settings cannot be read or the terminal's code is not in the table, the line counts
    // as being at the starting rate.
    return m_initialBaud;
}
