#include "app/PacedLogger.h"

#include "sim/LoggerSimulator.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <limits>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The sleep ends this long before a byte is due and the rest is waited out
// on the clock: a sleeping thread wakes some tens of microseconds late.
constexpr qint64 FinalWaitNs = 40'000;

timespec toTimespec(qint64 ns)
{
    return timespec{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
}

} // namespace

PacedLogger::PacedLogger(LoggerSimulator &logger, qint64 turnaroundNs)
    : m_logger(logger)
{
    m_line.setTurnaroundNs(turnaroundNs);
    // Sleeps end when asked, not up to 50 microseconds later.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_logger.setOutputHandler([this](const QByteArray &bytes, int baud) { send(bytes, baud); });
}

PacedLogger::~PacedLogger()
{
    m_logger.setOutputHandler({});
}

qint64 PacedLogger::monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void PacedLogger::attach(int fd)
{
    detach();
    m_fd = fd;
    m_reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_reader.get(), &QSocketNotifier::activated, [this] { readPeer(); });
}

// What was still on its way to the other side goes nowhere.
void PacedLogger::detach()
{
    m_reader.reset();
    m_fd = -1;
    m_line.takeDue(std::numeric_limits<qint64>::max());
}

// Found inside the reader's own signal: the reader goes once that returns.
void PacedLogger::hungUp()
{
    if (m_reader) {
        m_reader->setEnabled(false);
        m_reader.release()->deleteLater();
    }
    detach();
    peerClosed();
}

void PacedLogger::writeNow(const QByteArray &bytes)
{
    if (m_fd >= 0 && !bytes.isEmpty())
        [[maybe_unused]] const ssize_t written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
}

void PacedLogger::readPeer()
{
    takeInput();
    pump();
}

// Hands what the other side wrote to the logger, each byte when it would
// have arrived; false when there was nothing to read.
bool PacedLogger::takeInput()
{
    if (m_fd < 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)) {
        // The end of the stream: the pseudo-terminal never has one (it
        // keeps its own slave open), a TCP peer has hung up.
        hungUp();
        return false;
    }
    if (n < 0)
        return false;
    const QByteArray data = takeFromPeer(QByteArray(buffer, n));
    const int baud = lineBaud();
    const std::vector<qint64> arrivals = m_line.pcSends(data.size(), baud, monotonicNs());
    for (qsizetype i = 0; i < data.size(); ++i) {
        m_arrivalNs = arrivals[size_t(i)];
        m_logger.receive(quint8(data[i]), baud);
    }
    m_arrivalNs = -1;
    return true;
}

void PacedLogger::send(const QByteArray &bytes, int baud)
{
    if (m_fd < 0)
        return;
    QByteArray out = bytes;
    if (baud != lineBaud()) {
        for (char &c : out)
            c = char(LoggerSimulator::garbled(quint8(c)));
    }
    m_line.loggerSends(out, baud, m_arrivalNs >= 0 ? m_arrivalNs : monotonicNs());
    schedulePump();
}

// Output made inside the logger's own handlers (a scan's dump line) is sent
// from the event loop, after they return.
void PacedLogger::schedulePump()
{
    if (m_pumping || m_pumpQueued || !m_reader)
        return;
    m_pumpQueued = true;
    // Tied to the reader, so that it never runs after the other side is gone.
    QTimer::singleShot(0, m_reader.get(), [this] {
        m_pumpQueued = false;
        pump();
    });
}

// Writes every byte when it is due, until none waits.
void PacedLogger::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    for (qint64 due = m_line.nextDueNs(); due >= 0 && m_fd >= 0; due = m_line.nextDueNs()) {
        // In blocks: nothing goes before the block's end, then all that is due by it.
        if (m_blockNs > 0)
            due = (due + m_blockNs - 1) / m_blockNs * m_blockNs;
        waitUntil(due);
        const QByteArray bytes = m_line.takeDue(monotonicNs());
        // A peer that does not read loses what its buffer cannot hold, as a
        // PC's full receive buffer does.
        writeNow(framedForPeer(bytes));
    }
    m_pumping = false;
}

// Sleeps until shortly before `dueNs`, taking the other side's input
// meanwhile, then waits out the rest on the clock.
void PacedLogger::waitUntil(qint64 dueNs)
{
    for (;;) {
        const qint64 left = dueNs - monotonicNs();
        if (left <= FinalWaitNs || m_fd < 0)
            break;
        pollfd input{m_fd, POLLIN, 0};
        const timespec timeout = toTimespec(left - FinalWaitNs);
        if (::ppoll(&input, 1, &timeout, nullptr) > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)))
            takeInput();
    }
    while (monotonicNs() < dueNs) {
    }
}
