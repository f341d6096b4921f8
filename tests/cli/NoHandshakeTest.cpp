// The link's option for lines without CTS, which --no-handshake sets: a
// logger whose CTS reads busy is still taken as present and read.
#include "tests/logger/RecordedTest.h"
#include "tests/support/TransportBench.h"

#include <gtest/gtest.h>

namespace {

struct HandshakeBench : VirtualLoopOwner, TransportBench
{
    HandshakeBench()
        : TransportBench(loop, RecordedTest::ramp(2, 0, 10).image())
    {
    }
};

} // namespace

TEST(NoHandshake, LoggerWithCtsBusyIsReadOnlyWithoutTheHandshake)
{
    for (const bool handshake : {true, false}) {
        HandshakeBench bench;
        bench.logger.holdCtsBusy(3600LL * 1'000'000'000);
        bench.connection.link.setHandshake(handshake);
        bench.connect(60);
        EXPECT_EQ(bench.state.loggerConnected, !handshake) << "handshake " << handshake;
        EXPECT_EQ(bench.connection.header.headerValid, !handshake) << "handshake " << handshake;
    }
}

// Nothing resets a logger on a line without CTS when a program lets go of
// the port: a connection that starts at 9600 finds it still at 115200 and
// follows it there, when the operator allows that rate.
TEST(NoHandshake, ConnectionFindsALoggerLeftAt115200)
{
    for (const bool autoBaud : {true, false}) {
        HandshakeBench bench;
        bench.connection.link.setHandshake(false);
        bench.connect(60);
        ASSERT_EQ(bench.logger.baud(), 115200) << "the first connection switches";
        ASSERT_TRUE(bench.connection.header.headerValid);

        bench.connection.link.baud().setAutoBaud(autoBaud);
        if (!autoBaud)
            bench.dialogs.expect("NEW Connection Problem in subCheckCTS", Dialogs::Cancel);
        bench.connection.header.headerValid = false;
        bench.connect(90);
        EXPECT_EQ(bench.connection.header.headerValid, autoBaud) << "auto baud " << autoBaud;
        EXPECT_EQ(bench.state.portSettings.startsWith("115200"), autoBaud) << bench.state.portSettings.toStdString();
        EXPECT_EQ(bench.logger.baud(), 115200);
    }
}

// Before the port is let go, the logger is put back at the rate every
// connection starts at.
TEST(NoHandshake, RestoringTheRateLeavesTheLoggerAt9600)
{
    HandshakeBench bench;
    bench.connection.link.setHandshake(false);
    bench.connect(60);
    ASSERT_EQ(bench.logger.baud(), 115200);
    bench.connection.link.sequences().runCommand([&bench] { bench.connection.link.restoreLoggerBaud(); });
    EXPECT_EQ(bench.logger.baud(), 9600);
    EXPECT_TRUE(bench.state.portSettings.startsWith("9600")) << bench.state.portSettings.toStdString();
    // A new connection at 9600 is answered at once.
    bench.connection.header.headerValid = false;
    bench.connect(60);
    EXPECT_TRUE(bench.connection.header.headerValid);
}
