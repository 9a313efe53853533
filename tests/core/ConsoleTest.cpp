/*
 * Sends formatted text through the global consoles and checks what reaches standard output,
 * standard error and the log files. The settings that choose these targets are shared by the whole
 * process, so most tests run in a fixture that starts with fresh log files and resets the settings
 * afterwards. The other tests capture text in memory, either directly or by redirecting a console
 * for a scope.
 */
#include "core/Console.h"

#include <gtest/gtest.h>

#include "core/ConsoleStream.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps CR LF as written, which the line break tests compare exactly. A file that does
// not exist reads as empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own log files and puts every output setting back afterwards.
class ConsoleSettings : public testing::Test {
protected:
    // The consoles append, so a log left over from an earlier run would add to what a test reads;
    // both files are removed first.
    void SetUp() override
    {
        const std::string base = testing::TempDir() + "console_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name();
        m_outputPath = base + "_output.log";
        m_debugPath = base + "_debug.log";
        std::remove(m_outputPath.c_str());
        std::remove(m_debugPath.c_str());
    }

    // Runs after a failed ASSERT as well, so one test's settings cannot leak into the next.
    void TearDown() override
    {
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Console_SetSystemDebugOutput(false);
        Console_SetLateStandardOutput(false);
        Console_SetStandardOutputStream(nullptr);
        std::remove(m_outputPath.c_str());
        std::remove(m_debugPath.c_str());
    }

    std::string m_outputPath;
    std::string m_debugPath;
};

} // namespace

TEST(Console, RedirectCollectsAndRestores)
{
    // Kept to show that the end of the inner scope puts the very same console back.
    tagIConsole* before = g_ErrorConsole;
    TErrStreamConsole capture;
    {
        ConsoleRedirect redirect(g_ErrorConsole, &capture);
        g_ErrorConsole->Output("%s=%d\n", "x", 5);
    }
    EXPECT_EQ(capture.GetText(), "x=5\n");
    EXPECT_EQ(g_ErrorConsole, before);
}

TEST(Console, StreamConsoleAppendsAndCutsEachCall)
{
    TErrStreamConsole capture;
    const std::string longText(20000, 'a');
    capture.Output("%s", longText.c_str());
    // The limit of 16383 characters applies to each call and not to the collected text: the next
    // call still adds its 4, giving 16387. A null format adds nothing.
    EXPECT_EQ(capture.GetText().size(), 16383u);
    capture.Output("%s", "tail");
    EXPECT_EQ(capture.GetText().size(), 16387u);
    capture.Output(nullptr);
    EXPECT_EQ(capture.GetText().size(), 16387u);
}

TEST_F(ConsoleSettings, RunnerLogIsSilentUntilDebugOutputIsSet)
{
    testing::internal::CaptureStdout();
    g_RunnerLogConsole->Output("before %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    Console_SetDebugOutputFile(m_debugPath.c_str());
    // Once a debug file is set, the runner log and the debug console are one object, so runner log
    // text lands in the debug file too.
    EXPECT_EQ(g_RunnerLogConsole, g_DebugConsole);
    testing::internal::CaptureStdout();
    g_RunnerLogConsole->Output("after %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after 2\n");
    EXPECT_EQ(ReadFile(m_debugPath), "after 2\n");
}

TEST_F(ConsoleSettings, EachConsoleAppendsToTheFileItsSelectorNames)
{
    // Errors go to the output file and debug text to the debug file, while standard output
    // receives both in call order. The second error line shows that a write does not replace the
    // first.
    Console_SetOutputFile(m_outputPath.c_str());
    Console_SetDebugOutputFile(m_debugPath.c_str());
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("ERROR!!! :: %s\n", "first");
    g_ErrorConsole->Output("ERROR!!! :: %s\n", "second");
    g_DebugConsole->Output("debug\n");
    g_DebugConsole->Output(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: first\nERROR!!! :: second\ndebug\n");
    EXPECT_EQ(ReadFile(m_outputPath), "ERROR!!! :: first\nERROR!!! :: second\n");
    EXPECT_EQ(ReadFile(m_debugPath), "debug\n");
}

// A log file that cannot be opened must not cost the echo to standard output.
TEST_F(ConsoleSettings, UnopenableFileIsSkipped)
{
    Console_SetOutputFile("/nonexistent-directory/for/sure/output.log");
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("still printed\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still printed\n");
}

TEST_F(ConsoleSettings, LongLineIsCutEverywhereButEarlyStandardOutput)
{
    const std::string line(5000, 'x');
    const std::string cut(4095, 'x');
    Console_SetDebugOutputFile(m_debugPath.c_str());
    // The system debug output arrives on standard error here, so that stream is captured as well.
    Console_SetSystemDebugOutput(true);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    g_DebugConsole->Output("%s", line.c_str());
    // Of 5000 characters, standard error and the file keep 4095, while early standard output
    // prints them all. Late standard output, switched on below, is cut to 4095 too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), cut);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(ReadFile(m_debugPath), cut);

    Console_SetLateStandardOutput(true);
    testing::internal::CaptureStdout();
    g_DebugConsole->Output("%s", line.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), cut);
}

TEST_F(ConsoleSettings, LateStandardOutputMakesLinePairsOneBreak)
{
    struct BreakCase {
        const char* name;
        const char* text;
        const char* printed;
    };
    // Pairs are taken from the left: CR LF CR LF makes two breaks, and LF LF is no pair, so both
    // stay.
    const BreakCase cases[] = {
        {"CR LF", "a\r\nb\r\n", "a\nb\n"},
        {"LF CR", "a\n\rb", "a\nb"},
        {"lone CR and LF stay", "a\rb\nc", "a\rb\nc"},
        {"LF LF is two breaks", "a\n\nb", "a\n\nb"},
        {"CR LF CR LF", "a\r\n\r\nb", "a\n\nb"},
    };
    Console_SetLateStandardOutput(true);
    Console_SetDebugOutputFile(m_debugPath.c_str());
    // All cases append to one file, so the expected content is the sum of their texts.
    std::string written;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        g_DebugConsole->Output("%s", c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        written += c.text;
    }
    EXPECT_EQ(ReadFile(m_debugPath), written) << "files receive the text unchanged";
}

// A program whose standard output is its own (a benchmark's figures) has the consoles echo to
// another stream, in either standard-output mode; the files are written as before.
TEST_F(ConsoleSettings, TheEchoGoesToTheStreamSetInsteadOfStandardOutput)
{
    Console_SetDebugOutputFile(m_debugPath.c_str());
    Console_SetStandardOutputStream(stderr);
    // Late mode turns the CR LF into a single LF on the stream, but the file gets CR LF in both
    // passes. The error text is missing from the file because only the debug file is set.
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "early");
        Console_SetLateStandardOutput(late);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        g_DebugConsole->Output("line %d\r\n", 1);
        g_ErrorConsole->Output("error %s\n", "two");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), late ? "line 1\nerror two\n" : "line 1\r\nerror two\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(ReadFile(m_debugPath), "line 1\r\nline 1\r\n");
    // Null selects standard output again.
    Console_SetStandardOutputStream(nullptr);
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("back\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "back\n");
}

TEST_F(ConsoleSettings, FilePrintfFormatsIntoAnOpenFile)
{
    FILE* file = std::fopen(m_outputPath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    File_Printf(file, "%s %d\n", "libpng", 7);
    File_Printf(nullptr, "%s", "nowhere");
    // Closing flushes the buffered text, so it has to come before the file is read back. The call
    // with a null file writes nowhere and does no harm.
    std::fclose(file);
    EXPECT_EQ(ReadFile(m_outputPath), "libpng 7\n");
}
