// Ctrl+C while the tool waits: the first is handed to the command through
// the event loop; the second finds the default action back, so it ends the
// tool at once whatever the command is waiting for.
#include "cli/InterruptWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

TEST(InterruptWatcher, FirstInterruptReachesTheCommandSecondHasTheDefaultAction)
{
    int interrupts = 0;
    {
        InterruptWatcher watcher([&interrupts] { ++interrupts; });
        struct sigaction before {};
        sigaction(SIGINT, nullptr, &before);
        EXPECT_NE(before.sa_handler, SIG_DFL);

        ::raise(SIGINT);
        QElapsedTimer clock;
        clock.start();
        while (interrupts == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(interrupts, 1);

        struct sigaction after {};
        sigaction(SIGINT, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
        sigaction(SIGTERM, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
    }
}
