/*
 * Checks the steps around a game's start: moving flattened files into directories, the timer
 * period, choosing and placing the splash, switching builtins between two forms, and the message
 * box. Most tests run a table of cases and name the failing one through SCOPED_TRACE. File tests
 * work on real temporary folders, while the others set process-wide state such as g_GeneralInfo,
 * the scheduler period or the release mode. That state outlives a test, so a test sets what it
 * depends on or puts back what it changed.
 */
#include "runner/data/Scheduler.h"
#include "runner/data/Session.h"
#include "runner/shell/Startup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FunctionTable.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "runner/data/GeneralInfo.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/shell/Splash.h"

namespace {

namespace fs = std::filesystem;

// lstat looks at the entry itself, so a symbolic link counts even when its target is gone.
bool Exists(const fs::path& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as an empty string, which fails a comparison with any
// expected text that is not empty.
std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A scratch folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a literal. The path copies it before the array goes out of scope.
        char pattern[] = "/tmp/runner_flat_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    // remove_all deletes a symbolic link without following it, so a link to another scratch folder
    // leaves that folder's contents alone.
    ~ScratchFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }
    void Write(const std::string& name, const std::string& text, mode_t mode = 0644) const
    {
        // The temporary stream is closed before the mode changes. Setting 0444 first could make
        // the write fail, and chmod, unlike creation, is not subject to the umask.
        std::ofstream(m_path / name) << text;
        chmod((m_path / name).c_str(), mode);
    }

private:
    fs::path m_path;
};

TEST(StartupShell, FlattenedFilesMoveIntoTheirDirectoriesAndNeverOutOfIt)
{
    ScratchFolder outside; // what a symbolic link inside would lead to
    ScratchFolder folder;
    const fs::path& root = folder.Path();
    // Its name holds an @ as a flattened file's would, but only files are to be moved.
    fs::create_directory(root / "dir@name");
    fs::create_symlink(outside.Path(), root / "link");
    fs::create_directory(root / "kept");
    folder.Write("kept/file", "older");
    folder.Write("plain", "a file");

    struct Case {
        const char* name;
        mode_t mode;
        const char* movedTo; // null: left where it is
    } cases[] = {
        {"sounds@music@theme.ogg", 0644, "sounds/music/theme.ogg"},
        {"data@level.txt", 0644, "data/level.txt"},
        {".hidden@file", 0644, nullptr},
        {"locked@file", 0444, nullptr},
        {"..@escape", 0644, nullptr},
        {"a@..@escape", 0644, nullptr},
        {"@absolute", 0644, nullptr},
        {"a@@b", 0644, nullptr},
        {"trailing@", 0644, nullptr},
        {"a@.@b", 0644, nullptr},
        {"link@escape", 0644, nullptr}, // the link is not followed out of the folder
        {"plain@file", 0644, nullptr},  // a file on the way is not a directory
        {"kept@file", 0644, nullptr},   // an existing file is not replaced
    };
    // Each file holds its own original name, so its content tells which file it is wherever it
    // ends up. The @ is an ordinary character here: all of them start out directly in the root.
    for (const Case& c : cases) folder.Write(c.name, c.name, c.mode);

    // Of the 13 cases only the sounds and data files move. The count would also show a directory
    // being renamed.
    EXPECT_EQ(RenameFlattenedFiles(root.c_str()), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.movedTo) {
            EXPECT_FALSE(Exists(root / c.name));
            EXPECT_EQ(Read(root / c.movedTo), c.name);
        } else {
            EXPECT_EQ(Read(root / c.name), c.name);
        }
    }
    EXPECT_TRUE(Exists(root / "dir@name")); // directories stay
    EXPECT_EQ(Read(root / "kept/file"), "older");
    // Following the link would have put link@escape here, and taking ".." literally would have put
    // ..@escape beside the root, which the next check covers.
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    EXPECT_FALSE(Exists(root.parent_path() / "escape"));
}

TEST(StartupShell, TheTimerPeriodCapsTheSleepMarginUntilItEnds)
{
    // The margin of 10 is set once and comes back by itself. A period of 1 caps it to 1, a period
    // of 1000000 lies above it and so leaves it at 10, and 0 ends the period, after which the
    // getter reports all bits set.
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

TEST(StartupShell, TheSplashIsTheBuiltInImageWhenAskedForElseTheGamesFile)
{
    ScratchFolder withFile;
    withFile.Write("splash.png", "not checked here");
    ScratchFolder without;
    fs::create_directory(without.Path() / "splash.png"); // a directory of that name is no file
    const std::string withDirectory = withFile.Path().string() + "/";
    const std::string withoutDirectory = without.Path().string() + "/";
    struct Case {
        const char* name;
        uint32_t flags;
        // A reference into the two strings above, which outlive the table.
        const std::string& directory;
        SplashSource source;
    } cases[] = {
        {"flag", GENERAL_FLAG_SPLASH, withoutDirectory, SplashSource::Builtin},
        {"flag wins over the file", GENERAL_FLAG_SPLASH, withDirectory, SplashSource::Builtin},
        {"file", 0, withDirectory, SplashSource::File},
        {"neither", GENERAL_FLAG_SPLASH - 1, withoutDirectory, SplashSource::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Splash_Choose(c.flags, c.directory), c.source);
    }
}

TEST(StartupShell, TheSplashFitsTheWindowWithItsAspectKept)
{
    // The wanted values are edges, not sizes. A 1000 x 1000 image in 1280 x 720 scales by 0.72 to
    // 720 x 720, leaving (1280 - 720) / 2 = 280 on the left and its right edge at 1000. A 1920 x
    // 1080 image in 640 x 960 scales by a third to 640 x 360, from 300 down to 660. An image
    // without size gives an empty rectangle instead of a division by zero.
    struct Case {
        const char* name;
        int windowWidth, windowHeight, imageWidth, imageHeight;
        SplashRect want;
    } cases[] = {
        {"wider window: full height, centred across", 1280, 720, 1000, 1000, {280, 0, 1000, 720}},
        {"taller window: full width, centred down", 640, 960, 1920, 1080, {0, 300, 640, 660}},
        {"same aspect fills", 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
        {"no image", 640, 480, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplashRect rect = Splash_FitRect(c.windowWidth, c.windowHeight, c.imageWidth, c.imageHeight);
        EXPECT_FLOAT_EQ(rect.left, c.want.left);
        EXPECT_FLOAT_EQ(rect.top, c.want.top);
        EXPECT_FLOAT_EQ(rect.right, c.want.right);
        EXPECT_FLOAT_EQ(rect.bottom, c.want.bottom);
    }
}

TEST(StartupShell, WithoutADeviceNoSplashFrameIsShown)
{
    // The flag asks for a splash, so the zero below does not come from there being none to show.
    g_GeneralInfo.flags = GENERAL_FLAG_SPLASH;
    EXPECT_EQ(Splash_Show(), 0);
}

// These three are never called; only their addresses are compared.
void Checked(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}
void Fast(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}
void Other(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}

// Looks the name up afresh on each call, so it sees the function the table holds at that moment.
// The entry and the argument count are filled in but not used.
BuiltinFunction FunctionOf(const char* name)
{
    FunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argumentCount = 0;
    Code_Function_GetEntry(Function_FindBuiltin(name), &entry, &function, &argumentCount);
    return function;
}

TEST(StartupShell, ReleaseModeSwitchesEveryRegisteredBuiltinBetweenItsForms)
{
    Function_Add("probe_get", Checked, 3, 1);
    Function_Add("probe_set", Checked, 4, 1);
    // Gets no pair of forms, so switching the mode has to leave it alone.
    Function_Add("probe_other", Other, 1, 1);
    Runner_AddReleaseModeBuiltin("probe_get", Checked, Fast);
    Runner_AddReleaseModeBuiltin("probe_set", Checked, Fast);
    EXPECT_TRUE(Runner_GetReleaseMode());
    EXPECT_EQ(FunctionOf("probe_get"), &Checked);

    Runner_SetReleaseMode(false);
    EXPECT_FALSE(Runner_GetReleaseMode());
    EXPECT_EQ(FunctionOf("probe_get"), &Fast);
    EXPECT_EQ(FunctionOf("probe_set"), &Fast);
    EXPECT_EQ(FunctionOf("probe_other"), &Other);

    // Registered while fast: it is fast at once; registering again replaces the pair.
    Function_Add("probe_late", Checked, 1, 1);
    Runner_AddReleaseModeBuiltin("probe_late", Checked, Fast);
    EXPECT_EQ(FunctionOf("probe_late"), &Fast);
    // The mode is still false, so the second function of the new pair applies at once: Checked
    // stands in the fast place here.
    Runner_AddReleaseModeBuiltin("probe_late", Other, Checked);
    EXPECT_EQ(FunctionOf("probe_late"), &Checked);

    // Puts back the mode the test began with. probe_late now gives Other, the first function of
    // its second registration, which shows that the earlier pair is gone.
    Runner_SetReleaseMode(true);
    EXPECT_EQ(FunctionOf("probe_get"), &Checked);
    EXPECT_EQ(FunctionOf("probe_late"), &Other);
}

TEST(StartupShell, TheMessageBoxIsTitledWithTheGamesNameAndHasNoIcon)
{
    // Static, so the lambda can write to it without a capture.
    static std::string seen;
    MessageBox_SetHandler(
        [](MessageBoxKind kind, const char* title, const char* text, const MessageBoxButton* buttons, int count) {
            seen = std::string(kind == MessageBoxKind::Plain ? "plain " : "icon ") + title + ": " + text + " [" +
                   buttons[0].text + "]" + std::to_string(count);
            // Answers as if the first button had been pressed, so no window waits for a user.
            return buttons[0].id;
        });
    g_GeneralInfo.displayName = "Lanes";
    ShowMessageBox("Hello");
    EXPECT_EQ(seen, "plain Lanes: Hello [OK]1");
    // A null name and a null text both turn into empty strings. The two spaces expected before the
    // bracket are the one after the colon and the one ahead of the button.
    g_GeneralInfo.displayName = nullptr;
    ShowMessageBox(nullptr);
    EXPECT_EQ(seen, "plain :  [OK]1");
    MessageBox_SetHandler(nullptr); // the process's, which the reset leaves
}

} // namespace
