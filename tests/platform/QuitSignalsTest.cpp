// The quit signals: held back by a launcher until the handlers exist, then delivered and kept;
// the first one is remembered, and the process lives on to end its run. With a dialog up, a quit
// ends the dialog's child (the box the window system forked), or the process a second later.
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each in a process of its own, started afresh: the handlers and the quit are the process's.
class QuitSignalsDeathTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A child forked inside the scope stands for the box: killed by a quit sent to the runner alone,
// so the wait on it returns; one forked after the quit ends at once, before it shows anything.
TEST_F(QuitSignalsDeathTest, AQuitKillsTheDialogsChildSoThatTheWaitReturns)
{
    EXPECT_EXIT(
        {
            QuitSignals_Install();
            int code = 2;
            {
                const QuitSignals_DialogScope dialog;
                const pid_t box = fork();
                if (box == 0) {
                    pause();
                    _exit(0);
                }
                usleep(200'000); // the child has named itself
                kill(getpid(), SIGTERM);
                int status = 0;
                waitpid(box, &status, 0);
                const pid_t late = fork();
                if (late == 0) {
                    pause();
                    _exit(0);
                }
                int lateStatus = 0;
                waitpid(late, &lateStatus, 0);
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && WIFEXITED(lateStatus) &&
                    WEXITSTATUS(lateStatus) == 1 && QuitSignals_First() == SIGTERM)
                    code = 0;
            }
            _exit(code);
        },
        testing::ExitedWithCode(0), "");
}

// A dialog that no quit can end (one the window system shows in the runner's own process): a
// second after the quit, the signal's default action ends the process.
TEST_F(QuitSignalsDeathTest, ADialogThatOutlivesTheQuitByASecondEndsTheProcess)
{
    EXPECT_EXIT(
        {
            QuitSignals_Install();
            const QuitSignals_DialogScope dialog;
            kill(getpid(), SIGINT);
            for (int i = 0; i < 50; ++i) usleep(100'000);
            _exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// Once the dialog has closed, a quit only asks the game to end, as ever.
TEST_F(QuitSignalsDeathTest, AfterTheDialogAQuitOnlySetsTheFlag)
{
    EXPECT_EXIT(
        {
            QuitSignals_Install();
            { const QuitSignals_DialogScope dialog; }
            kill(getpid(), SIGTERM);
            for (int i = 0; i < 15; ++i) usleep(100'000);
            _exit(QuitSignals_Pending() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
