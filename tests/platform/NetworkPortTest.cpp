/*
 * Drives NetworkPort and DevicePort against a TCP server on loopback, so every Telnet and
 * COM-port-control byte the port sends can be checked on the wire. ScriptedServer listens on a
 * port the OS picks and accepts the one connection the port makes. It collects all received bytes
 * in one growing buffer and sends literal bytes back. Every wait yields to the QtEventLoop, so the
 * port's socket is serviced while the test polls. The tests cover RFC 2217 negotiation, line
 * setup, modem-state notifications, escaping of 255, rate changes, purges, hang-up, raw-socket
 * pass-through and errors on open.
 */
#include "platform/qt/DevicePort.h"
#include "platform/qt/NetworkPort.h"
#include "platform/qt/QtEventLoop.h"
#include "wire/ComPortControl.h"
#include "wire/Telnet.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

// The network port against a device server scripted here byte for byte:
// what the program writes is checked on the wire, what the server says is
// written literally.

namespace {

// Each int is narrowed to char, so bytes above 127, such as 255, can be written as plain numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

class ScriptedServer
{
public:
    // Listening on port 0 lets the OS choose a free port; url reads the chosen number back with
    // serverPort.
    ScriptedServer() { m_server.listen(QHostAddress::LocalHost, 0); }
    QString url(const char *scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_server.serverPort());
    }
    // Waits for the program's connection.
    bool accept(QtEventLoop &loop)
    {
        // If nothing connects within the five-second default, nextPendingConnection gives null and
        // accept returns false.
        waitFor(loop, [this] { return m_server.hasPendingConnections(); });
        // send, received and hangUp all go through m_peer, so they rely on accept having succeeded
        // first.
        m_peer.reset(m_server.nextPendingConnection());
        return m_peer != nullptr;
    }
    void send(const QByteArray &data)
    {
        // flush writes the bytes to the socket now rather than at a later turn of the loop.
        m_peer->write(data);
        m_peer->flush();
    }
    // Everything the program has sent so far, once `expected` is among it.
    QByteArray received(QtEventLoop &loop, const QByteArray &expected)
    {
        // Each poll appends whatever has arrived. m_received is never cleared, so the result also
        // holds earlier traffic, and callers mostly search it with contains.
        waitFor(loop, [&] {
            m_received += m_peer->readAll();
            return m_received.contains(expected);
        });
        return m_received;
    }
    void hangUp() { m_peer->close(); }

    static void waitFor(QtEventLoop &loop, const std::function<bool()> &done, int ms = 5000)
    {
        // The deadline is on the loop's nanosecond clock: the 5000 ms default lands 5,000,000,000
        // ns from now.
        const qint64 end = loop.elapsedNs() + qint64(ms) * 1000000;
        // Each yield is capped at 5 ms, so done is re-checked often. The loop ends when done holds
        // or the deadline passes, and it does not report which.
        while (!done() && loop.elapsedNs() < end)
            loop.yieldUntil(qMin(end, loop.elapsedNs() + 5000000));
    }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_peer;
    // Every byte read from the peer since accept, in order.
    QByteArray m_received;
};

} // namespace

TEST(NetworkPort, Rfc2217SetsTheServersLineAndFollowsItsModemLines)
{
    QtEventLoop loop;
    ScriptedServer server;
    NetworkPort port;
    std::vector<Port::Event> events;
    port.setEventHandler([&](Port::Event e) { events.push_back(e); });
    port.setPortName(server.url("rfc2217"));
    // The settings and DTR are given before open. They are later found in the setup the port sends
    // once the server accepts the option.
    port.applySettings(QStringLiteral("9600,N,8,1"));
    port.setDtr(true);
    ASSERT_TRUE(port.open()) << port.openErrorText().toStdString();
    ASSERT_TRUE(server.accept(loop));
    // The port's opening offer must contain both WILL COM-PORT-OPTION and DO BINARY. The wait is
    // for the first; the whole buffer is then searched for the second.
    EXPECT_TRUE(server.received(loop, Telnet::command(Telnet::Will, Telnet::ComPortOption))
                    .contains(Telnet::command(Telnet::Do, Telnet::Binary)));
    // Until the server tells its lines the logger counts as present.
    EXPECT_FALSE(port.carriesModemLines());
    // setsLineRate holds for the rfc2217 scheme; the raw-socket test below expects it false.
    EXPECT_TRUE(port.setsLineRate());

    // The server agreeing to the option and to binary in both directions starts the line setup.
    // The setup ends with a NOTIFY-MODEMSTATE request, which the next wait looks for.
    server.send(Telnet::command(Telnet::Do, Telnet::ComPortOption) + Telnet::command(Telnet::Do, Telnet::Binary)
                + Telnet::command(Telnet::Will, Telnet::Binary));
    const QByteArray setUp = server.received(loop, ComPortControl::clientCommand(ComPortControl::NotifyModemState, {}));
    // Each setup command is checked on its own, so a missing one is printed in hex.
    for (const QByteArray &command :
         {ComPortControl::setBaudRate(9600), ComPortControl::setByte(ComPortControl::SetDataSize, 8),
          ComPortControl::setByte(ComPortControl::SetParity, 1), ComPortControl::setByte(ComPortControl::SetStopSize, 1),
          ComPortControl::setByte(ComPortControl::SetControl, ComPortControl::DtrOn),
          ComPortControl::setByte(ComPortControl::SetModemStateMask, 0xFF)})
        EXPECT_TRUE(setUp.contains(command)) << command.toHex().toStdString();

    // CTS asserted means the logger is busy or absent; DSR and CD held.
    server.send(ComPortControl::serverReply(ComPortControl::NotifyModemState,
                                            bytes({ComPortControl::Dsr | ComPortControl::Cd})));
    // The first modem-state report makes carriesModemLines true. With CTS clear in that report,
    // exactly one CtsChange event is raised.
    ScriptedServer::waitFor(loop, [&] { return port.carriesModemLines(); });
    EXPECT_EQ(events, std::vector<Port::Event>{Port::Event::CtsChange});
    EXPECT_FALSE(port.cts());
    EXPECT_TRUE(port.dsr() && port.cd());
    server.send(ComPortControl::serverReply(ComPortControl::NotifyModemState,
                                            bytes({ComPortControl::Cts | ComPortControl::DeltaCts
                                                   | ComPortControl::Dsr | ComPortControl::Cd})));
    // Raising CTS with its delta bit set produces the second event.
    ScriptedServer::waitFor(loop, [&] { return port.cts(); });
    EXPECT_EQ(events.size(), 2u);

    // Data both ways, 255 doubled on the wire only.
    events.clear();
    server.send(bytes({'A', 255, 255, 'B'}));
    // Four bytes go out on the wire but three arrive in the program, because the doubled 255 is
    // one data byte.
    ScriptedServer::waitFor(loop, [&] { return port.bytesWaiting() == 3; });
    EXPECT_EQ(events, std::vector<Port::Event>{Port::Event::Receive});
    EXPECT_EQ(port.takeByte(), 'A');
    EXPECT_EQ(port.takeByte(), 255);
    EXPECT_EQ(port.takeByte(), 'B');
    // takeByte returns 255 as a positive value and -1 once nothing is waiting.
    EXPECT_EQ(port.takeByte(), -1);
    port.write(bytes({'u', 255, '\r'}));
    // The outgoing 255 is doubled, so three bytes written appear as four on the wire.
    EXPECT_TRUE(server.received(loop, bytes({'u', 255, 255, '\r'})).contains(bytes({'u', 255, 255, '\r'})));

    // A rate change and a purge go to the server as they are made.
    ASSERT_TRUE(port.applySettings(QStringLiteral("115200,N,8,1")));
    // The new rate is sent as soon as applySettings is called, without reopening the port.
    EXPECT_TRUE(server.received(loop, ComPortControl::setBaudRate(115200)).contains(ComPortControl::setBaudRate(115200)));
    port.discardOutput();
    const QByteArray purge = ComPortControl::setByte(ComPortControl::PurgeData, ComPortControl::PurgeTransmit);
    // discardOutput becomes a PURGE-DATA command for the transmit side.
    EXPECT_TRUE(server.received(loop, purge).contains(purge));

    // The server going away is a lost device.
    events.clear();
    server.hangUp();
    // When the peer closes, the port closes too. DeviceLost is the only event raised, and the
    // error text says the device was lost.
    ScriptedServer::waitFor(loop, [&] { return !port.isOpen(); });
    EXPECT_EQ(events, std::vector<Port::Event>{Port::Event::DeviceLost});
    EXPECT_TRUE(port.openErrorText().contains(QStringLiteral("was lost"))) << port.openErrorText().toStdString();
}

// On a raw socket there is no Telnet: 255 is written undoubled, incoming bytes that start with 255
// arrive as three plain data bytes, and the server's line settings are left alone.
TEST(NetworkPort, RawSocketPassesBytesAsTheyAreAndKeepsTheServersRate)
{
    QtEventLoop loop;
    ScriptedServer server;
    NetworkPort port;
    port.setPortName(server.url("socket"));
    ASSERT_TRUE(port.open());
    ASSERT_TRUE(server.accept(loop));
    EXPECT_FALSE(port.carriesModemLines());
    EXPECT_FALSE(port.setsLineRate());
    // Without modem lines, the raw port reports CTS and DSR as set.
    EXPECT_TRUE(port.cts() && port.dsr());
    port.write(bytes({'r', 255, '\r'}));
    EXPECT_EQ(server.received(loop, bytes({'r', 255, '\r'})), bytes({'r', 255, '\r'}));
    server.send(bytes({255, 251, 44}));
    ScriptedServer::waitFor(loop, [&] { return port.bytesWaiting() == 3; });
    EXPECT_EQ(port.takeByte(), 255);
    EXPECT_EQ(port.takeByte(), 251);
}

TEST(NetworkPort, PortsThatCannotBeReachedSayWhy)
{
    QtEventLoop loop;
    quint16 freePort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // The probe server is destroyed at the end of the block. Its port number was free a moment
        // ago, so connecting to it is expected to be refused.
        freePort = probe.serverPort();
    }
    // DevicePort picks network or serial handling from the name on each open, as the last case
    // here shows.
    DevicePort port;
    port.setPortName(QStringLiteral("rfc2217://127.0.0.1:%1").arg(freePort));
    EXPECT_FALSE(port.open());
    EXPECT_TRUE(port.openErrorText().startsWith(QStringLiteral("Cannot connect to 127.0.0.1:")))
        << port.openErrorText().toStdString();

    // A host without a port number fails on open, and the message mentions the port number.
    port.setPortName(QStringLiteral("socket://127.0.0.1"));
    EXPECT_FALSE(port.open());
    EXPECT_TRUE(port.openErrorText().contains(QStringLiteral("port number"))) << port.openErrorText().toStdString();

    // A serial device name goes to the serial port again.
    port.setPortName(QStringLiteral("/dev/no-such-adapter"));
    EXPECT_FALSE(port.open());
    // A serial device name that does not exist reports the system's "No such device" text.
    EXPECT_TRUE(port.openErrorText().contains(QStringLiteral("No such device"))) << port.openErrorText().toStdString();
}
