#include "runner/Startup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Clock.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void Touch(const std::string& path, mode_t mode = 0644)
{
    close(open(path.c_str(), O_CREAT | O_WRONLY, mode));
}

TEST(StartupShell, FlattenedFilesMoveIntoTheirDirectoriesAndNeverOutOfIt)
{
    char pattern[] = "/tmp/runner_flat_XXXXXX";
    const std::string root = mkdtemp(pattern);
    Touch(root + "/sounds@music@theme.ogg");
    Touch(root + "/data@level.txt");
    Touch(root + "/.hidden@file");
    Touch(root + "/locked@file", 0444);
    Touch(root + "/..@escape");
    Touch(root + "/@absolute");
    Touch(root + "/a@@b");
    mkdir((root + "/dir@name").c_str(), 0755);

    EXPECT_EQ(RenameFlattenedFiles(root.c_str()), 2);
    EXPECT_TRUE(Exists(root + "/sounds/music/theme.ogg"));
    EXPECT_TRUE(Exists(root + "/data/level.txt"));
    const char* leftAlone[] = {"/.hidden@file", "/locked@file", "/..@escape", "/@absolute", "/a@@b", "/dir@name"};
    for (const char* name : leftAlone) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Exists(root + name));
    }
    EXPECT_FALSE(Exists(root + "/../escape"));

    for (const char* name : leftAlone) std::remove((root + name).c_str());
    std::remove((root + "/sounds/music/theme.ogg").c_str());
    rmdir((root + "/sounds/music").c_str());
    rmdir((root + "/sounds").c_str());
    std::remove((root + "/data/level.txt").c_str());
    rmdir((root + "/data").c_str());
    rmdir(root.c_str());
}

TEST(StartupShell, TheTimerPeriodCapsTheSleepMarginUntilItEnds)
{
    Clock_SetSleepMargin(10);
    SetSchedulerResolution(1);
    EXPECT_EQ(GetSchedulerResolution(), 1u);
    EXPECT_EQ(Clock_GetSleepMargin(), 1);
    SetSchedulerResolution(5000000); // clamped to the longest period
    EXPECT_EQ(GetSchedulerResolution(), 1000000u);
    EXPECT_EQ(Clock_GetSleepMargin(), 10);
    SetSchedulerResolution(0);
    EXPECT_EQ(GetSchedulerResolution(), 0xFFFFFFFFu);
    EXPECT_EQ(Clock_GetSleepMargin(), 10);
}

} // namespace
