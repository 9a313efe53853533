// The quit signals: held back by a launcher until the handlers exist, then delivered and kept;
// the first one is remembered, and the process lives on to end its run.
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(QuitSignals, ATermHeldBeforeInstallingIsDeliveredThenAndKeptForGood)
{
    // A launcher that starts the process with TERM blocked, and a TERM sent before the runner's
    // first line: it waits, pending, instead of killing the process.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &quit, nullptr), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_FALSE(QuitSignals_Pending());

    QuitSignals_Install();
    EXPECT_TRUE(QuitSignals_Pending());
    EXPECT_EQ(QuitSignals_First(), SIGTERM);

    // A second signal, and a second install, change nothing.
    QuitSignals_Install();
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(QuitSignals_Pending());
    EXPECT_EQ(QuitSignals_First(), SIGTERM);
}

} // namespace
