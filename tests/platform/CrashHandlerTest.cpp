/*
 * Crashes a child process with each of several fatal signals, then reads from the parent the file
 * the handler left. The handler gets a directory and a callback that adds the script stack, and
 * both the signal line and the callback's text must appear in that file.
 */
#include "platform/CrashHandler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

void WriteScriptStack(int fd)
{
    // Runs while a signal is being handled, so it uses plain write, which is async-signal-safe.
    // The size leaves out the terminating null.
    const char text[] = "script_none (line 3)\n";
    (void)!write(fd, text, sizeof text - 1);
}

struct CrashCase {
    const char* name;
    int signal;
};

// The single file a crash left in a directory.
std::string OnlyFileIn(const std::string& directory)
{
    // Stays empty when the directory cannot be opened or holds no visible file, which the caller
    // asserts against.
    std::string found;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') found = directory + "/" + entry->d_name;
        closedir(dir);
    }
    return found;
}

TEST(CrashHandlerDeathTest, AFatalSignalWritesTheBacktraceFileAndExitsWithOne)
{
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/runner_crash_XXXXXX";
    const std::string root = mkdtemp(pattern);
    const CrashCase cases[] = {{"segmentation fault", SIGSEGV}, {"abort", SIGABRT}, {"illegal instruction", SIGILL}};
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each signal keeps one crash's file from being taken for another's.
        const std::string directory = root + "/" + std::to_string(c.signal);
        // Installed in the child only, so the test process keeps the sanitizers' own handlers.
        EXPECT_EXIT(
            {
                CrashHandler_Install(directory.c_str(), WriteScriptStack);
                raise(c.signal);
            },
            testing::ExitedWithCode(1), "");
        const std::string path = OnlyFileIn(directory);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.substr(path.size() - 4), ".txt");
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        // rfind from position 0 can match only at the very start, so the signal line must come
        // first.
        EXPECT_EQ(text.str().rfind("signal " + std::to_string(c.signal) + "\n", 0), 0u) << text.str();
        EXPECT_NE(text.str().find("script_none (line 3)"), std::string::npos) << text.str();
        std::remove(path.c_str());
        // rmdir removes only an empty directory, so the file has to go first.
        rmdir(directory.c_str());
    }
    rmdir(root.c_str());
}

} // namespace
