// The rollback log's switches, its file and line prefix on a fake clock, the environment
// settings, the poll loop and the consistency-check convention.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/Console.h"
#include "StderrConsole.h"
#include "net/rollback/Poll.h"
#include "net/rollback/RollbackLog.h"
#include "platform/FakeClock.h"
#include "platform/MessageBox.h"

using namespace rollback;

namespace {

// The environment the log reads, and every name it asked for.
std::map<std::string, std::string> s_env;
// Names are kept in the order they were asked for and repeats are not merged, so a setting looked
// up twice would appear twice.
std::vector<std::string> s_reads;

// Notes the name before looking it up, so a lookup that finds nothing is recorded too. A name that
// was never set gives null, while one set to "" gives an empty heap copy; the tests rely on that
// difference.
char* FakeEnv(const char* name)
{
    s_reads.push_back(name);
    const auto found = s_env.find(name);
    return found == s_env.end() ? nullptr : strdup(found->second.c_str());
}

class RollbackLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_env.clear();
        s_reads.clear();
        // Installs the fake lookup and a fixed process id, so the log's file name and the pid in a
        // failed check are predictable. It also makes the log forget the switches an earlier test
        // had it read.
        Log_Restart(FakeEnv, 4242);
    }
    void TearDown() override { Log_Restart(); }
};

// Runs a test body in a fresh folder of its own and goes back afterwards.
class ScopedFolder {
public:
    ScopedFolder()
    {
        // mkdtemp writes the unique name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/rollback_log_XXXXXX";
        m_path = mkdtemp(pattern);
        // With a null buffer getcwd allocates the string itself, which is why the destructor hands
        // it to free.
        m_previous = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(m_path.c_str()), 0);
    }
    ~ScopedFolder()
    {
        // The process leaves the folder before it is deleted; otherwise later tests would run in a
        // working directory that no longer exists.
        EXPECT_EQ(chdir(m_previous), 0);
        std::free(m_previous);
        std::system(("rm -rf " + m_path).c_str());
    }
    // A file that was never written reads as an empty string, so a missing log shows up as a
    // failed comparison of its text.
    std::string Read(const char* name) const
    {
        std::ifstream file(m_path + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
    char* m_previous;
};

TEST_F(RollbackLogTest, LoggingOffLeavesTheFileSettingUnread)
{
    // Just the file setting is on; the main switch stays unset.
    s_env["rollback_log_file"] = "1";
    testing::internal::CaptureStdout();
    Log("hidden %d\n", 1);
    Log("hidden %d\n", 2);
    EXPECT_FALSE(Log_Enabled());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Two lines and one query produced a single lookup: the switch is read once and its answer
    // kept, and with logging off the file setting is never asked for.
    EXPECT_EQ(s_reads, std::vector<std::string>{"rollback_log"});
}

TEST_F(RollbackLogTest, TheLogSwitchTakesNonZeroNumbersAndTrue)
{
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"TRUE", true}, {"1", true},      {"7", true},    {"true", true},
                 {"0", false},   {"false", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        s_env["rollback_log"] = c.text;
        // The switch is remembered after its first read, so without a restart all later cases
        // would see the answer of the first one.
        Log_Restart(FakeEnv, 4242);
        // Asked first, it decides as the first line would.
        EXPECT_EQ(Log_Enabled(), c.on);
        testing::internal::CaptureStdout();
        Log("line\n");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("line") != std::string::npos, c.on) << out;
        EXPECT_EQ(EnvFlag("rollback_log"), c.on);
    }
}

TEST_F(RollbackLogTest, EnvIntReadsTheLeadingNumber)
{
    const struct {
        const char* text; // null: unset
        int32_t value;
    } cases[] = {{nullptr, 0}, {"", 0}, {"120", 120}, {"35ms", 35}, {"-4", -4}, {"fast", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        // Erasing first makes the null case truly unset. There is no restart between the cases
        // because EnvInt has to see the new value at each call.
        s_env.erase("rollback_network_delay");
        if (c.text) s_env["rollback_network_delay"] = c.text;
        EXPECT_EQ(EnvInt("rollback_network_delay"), c.value);
    }
}

TEST_F(RollbackLogTest, AFileLogIsNamedForTheProcessAndPrefixedWithTheSecondsSinceItsFirstLine)
{
    // The log file gets a relative name, so the folder must be current before the first line opens
    // it.
    ScopedFolder folder;
    FakeClock clock(1'000'000);
    // Declared after the clock so that it is destroyed before it, and the log never holds a clock
    // source that is gone.
    ScopedClockSource source(clock);
    s_env["rollback_log"] = "1";
    s_env["rollback_log_file"] = "true";
    Log_Restart(FakeEnv, 4242);
    Log("first %s\n", "line");
    // The clock counts microseconds: 65,432,000 is 65.432 seconds. The prefix counts on past 60
    // without minutes, and the clock's start value of 1,000,000 does not appear in it.
    clock.Advance(65'432'000);
    Log("later\n");
    // The file is read with the log still running and no restart before it, so the lines must have
    // reached the file by the time Log returns.
    EXPECT_EQ(folder.Read("log-4242.log"), "0.000 : first line\n65.432 : later\n");
}

TEST_F(RollbackLogTest, WithoutTheFileSettingLinesGoToStandardOutput)
{
    FakeClock clock(5'000'000);
    ScopedClockSource source(clock);
    s_env["rollback_log"] = "1";
    testing::internal::CaptureStdout();
    Log("one\n");
    // 1,005,000 microseconds print as 1.005, which shows the milliseconds are padded to three
    // digits.
    clock.Advance(1'005'000);
    Log("two %d\n", 2);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.000 : one\n1.005 : two 2\n");
}

struct CountingSink : IPollSink {
    explicit CountingSink(bool answer) : answer(answer) {}
    bool OnLoopPoll() override
    {
        ++calls;
        return answer;
    }
    // False is the answer of a sink that has finished; true asks to be polled further.
    bool answer;
    int calls = 0;
};

TEST(RollbackPoll, APumpRunsEverySinkAndSaysWhetherOneFinished)
{
    CountingSink first(true), second(false), third(true);
    Poll poll;
    // With no sink registered none can have finished, so the result is false.
    EXPECT_FALSE(poll.Pump());
    poll.Register(&first);
    poll.Register(&second);
    // A null sink is accepted and must neither crash the pump nor count as finished.
    poll.Register(nullptr);
    poll.Register(&third);
    // The second sink's false makes the result true, and the third is still called after it: an
    // early answer does not cut the round short.
    EXPECT_TRUE(poll.Pump());
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(third.calls, 1);
    second.answer = true;
    // Now all three sinks answer true, so the pump reports that none finished.
    EXPECT_FALSE(poll.Pump());
}

TEST(RollbackLogDeathTest, AFailedCheckIsReportedAndEndsTheProcessWithSeventy)
{
    // The threadsafe style starts the test program again for the child, which runs this test from
    // its beginning up to the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StderrConsole console;
    // The statement runs in the child process, so the redirected console, the message-box handler
    // and the restarted log leave the parent untouched. The pattern covers both outputs in order:
    // the console line with file, line and pid, then the box.
    EXPECT_EXIT(
        {
            ConsoleRedirect redirect(g_DebugConsole, &console);
            Log_Restart(nullptr, 4242);
            MessageBox_SetHandler(ReportBox);
            int frame = 3;
            ROLLBACK_CHECK(frame == 0, "frame == 0");
        },
        testing::ExitedWithCode(kAssertionExitCode),
        "Assertion: frame == 0 @ .*RollbackLogTest.cpp:[0-9]+ \\(pid:4242\\)\n"
        "box 1 \\[Rollback Assertion Failed\\] Assertion: frame == 0");
}

} // namespace
