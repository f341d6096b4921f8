#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtSerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

// The real serial-port class on a pseudo-terminal pair: the far end is
// written to directly, the near end is what the program opens.

namespace {

#ifdef Q_OS_LINUX
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool ok() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    void send(const QByteArray &bytes) { ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), bytes.size()); }

private:
    int m_master = -1;
    QString m_path;
};

void waitFor(QtEventLoop &loop, const std::function<bool()> &done, int ms = 5000)
{
    const qint64 end = loop.elapsedNs() + qint64(ms) * 1000000;
    while (!done() && loop.elapsedNs() < end)
        loop.yieldUntil(end);
}

// The port named on the near end of a fresh pair, not yet open.
class QtSerialPortOnPty : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!pty.ok())
            GTEST_SKIP() << "no pseudo-terminal here";
        port.setPortName(pty.path());
    }

    PseudoTerminal pty;
    QtEventLoop loop;
    QtSerialPort port;
};
#endif

} // namespace

#ifdef Q_OS_LINUX

// Qt announces no bytes inside the receive handler, but keeps taking them in:
// what arrives while the handler waits is all there once it is read.
TEST_F(QtSerialPortOnPty, BytesArrivingWhileTheReceiveHandlerWaitsAreKept)
{
    ASSERT_TRUE(port.open());
    port.applySettings("9600,N,8,1");

    QByteArray received;
    int events = 0;
    int depth = 0;
    int maxDepth = 0;
    int waitingAfterWait = 0;
    port.setEventHandler([&](Port::Event event) {
        if (event != Port::Event::Receive)
            return;
        ++events;
        maxDepth = std::max(maxDepth, ++depth);
        if (events == 1) {
            pty.send("second\r");
            waitFor(loop, [] { return false; }, 300);
            waitingAfterWait = port.bytesWaiting();
        }
        while (port.bytesWaiting() > 0)
            received += char(port.takeByte());
        --depth;
    });
    pty.send("first\r");
    waitFor(loop, [&] { return received.contains("second\r"); });

    EXPECT_EQ(received, "first\rsecond\r");
    EXPECT_EQ(maxDepth, 1) << "no receive event inside the receive handler";
    EXPECT_GE(waitingAfterWait, 7) << "bytes were taken in while the handler waited";
}

// The blocking wait a command uses while the logger answers: every arrival
// is delivered in order, the wait ends when the caller has enough, a silent
// line hands the wait back to the event loop, and it is refused where it
// could overtake or re-enter the port's own delivery.
TEST_F(QtSerialPortOnPty, WaitingForBytesDeliversEachArrivalAndLeavesSilenceToTheEventLoop)
{
    ASSERT_TRUE(port.open());

    QByteArray received;
    bool hold = false;
    bool refusedInside = false;
    port.setEventHandler([&](Port::Event event) {
        if (event != Port::Event::Receive || hold)
            return;
        refusedInside = !port.waitForBytes(100, [] { return true; });
        while (port.bytesWaiting() > 0)
            received += char(port.takeByte());
    });
    const auto lineEnded = [&] { return received.endsWith('\r'); };

    std::thread logger([this] {
        for (const char c : QByteArray("e00A0#12\r")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            pty.send(QByteArray(1, c));
        }
    });
    bool came = false;
    while (!lineEnded() && port.waitForBytes(1000, lineEnded))
        came = true;
    logger.join();
    EXPECT_TRUE(came);
    EXPECT_EQ(received, "e00A0#12\r");
    EXPECT_TRUE(refusedInside);

    received.clear();
    EXPECT_FALSE(port.waitForBytes(1000, lineEnded)) << "nothing came";
    EXPECT_TRUE(received.isEmpty());

    // Bytes Qt already took in are delivered before anything read after them,
    // and the device is not read past bytes the handler leaves waiting.
    hold = true;
    pty.send("first");
    waitFor(loop, [&] { return port.bytesWaiting() == 5; });
    pty.send("second\r");
    EXPECT_FALSE(port.waitForBytes(1000, lineEnded)) << "never read past bytes left waiting";
    EXPECT_EQ(port.bytesWaiting(), 5);
    hold = false;
    EXPECT_TRUE(port.waitForBytes(1000, lineEnded));
    EXPECT_EQ(received, "firstsecond\r");
}

// A pseudo-terminal has no modem lines: it is used on its data lines alone,
// with CTS read as ready, and asking for DTR raises no error event.
TEST_F(QtSerialPortOnPty, DeviceWithoutModemLinesReadsReadyAndRaisesNothing)
{
    QList<Port::Event> events;
    port.setEventHandler([&](Port::Event event) { events.append(event); });
    ASSERT_TRUE(port.open());
    port.setDtr(true);
    port.setRts(true);
    EXPECT_FALSE(port.cts()) << "not asserted: the ready level";
    waitFor(loop, [] { return false; }, 100);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(port.hasModemLines());
}

#endif

TEST(QtSerialPort, ClosedPortReadsNoLines)
{
    QtSerialPort port;
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.cts());
    EXPECT_FALSE(port.dsr());
    EXPECT_FALSE(port.cd());
}
