#include "link/LinkState.h"
#include "link/SequenceRunner.h"
#include "sim/VirtualEventLoop.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Bench
{
    VirtualEventLoop loop;
    LinkState state;
    SequenceRunner runner{loop, state};
    QStringList ran;

    // A sequence that waits on the loop until it is abandoned or a minute passed.
    std::function<void()> waiting(const QString &name)
    {
        return [this, name] {
            ran << name + " starts";
            const qint64 deadline = loop.elapsedNs() + qint64(60) * 1000000000;
            while (!state.abandoned && loop.elapsedNs() < deadline)
                loop.yieldUntil(loop.elapsedNs() + 100000000);
            ran << name + (state.abandoned ? " abandoned" : " done");
        };
    }
};

} // namespace

// The logger went away before the queued connection sequence could start:
// it never runs against whatever is plugged in next.
TEST(SequenceRunner, ALostLoggerDropsTheQueuedSequence)
{
    Bench b;
    b.runner.supersede(b.waiting("old"));
    b.runner.abandonAll();
    b.loop.advanceSeconds(5);
    EXPECT_TRUE(b.ran.isEmpty()) << b.ran.join(", ").toStdString();
    EXPECT_FALSE(b.runner.isRunning());
}

// A newer connection abandons the running sequence, which unwinds before
// the newer one starts; a command meanwhile is refused.
TEST(SequenceRunner, ANewerSequenceRunsOnlyAfterTheOlderUnwound)
{
    Bench b;
    b.runner.supersede(b.waiting("first"));
    b.loop.post([&b] {
        EXPECT_FALSE(b.runner.runCommand([&b] { b.ran << "command"; }));
        b.runner.supersede(b.waiting("second"));
    });
    b.loop.advanceSeconds(120);
    EXPECT_EQ(b.ran, (QStringList{"first starts", "first abandoned", "second starts", "second done"}));
    EXPECT_FALSE(b.state.abandoned);

    // Ending the program: nothing queued later runs.
    b.runner.shutDown();
    b.runner.supersede(b.waiting("third"));
    b.loop.advanceSeconds(5);
    EXPECT_EQ(b.ran.size(), 4);
}
