// The platform's file services: the options they read, the temporary directory, the game-file
// dialog, and the whole-file read on the job workers.

#include "lib/FileServices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "core/JobWorker.h"
#include "lib/IniFile.h"
#include "lib/LoadSave.h"
#include "platform/Clock.h"

namespace {

// The hooks and the sleep margin belong to the whole process. A destructor puts them back even
// when a test returns early, so no test passes its settings on to the next.
struct Restore {
    ~Restore()
    {
        FileServices_Hooks() = {};
        Clock_SetSleepMargin(10);
    }
};

TEST(FileServices, WindowsOptionsSetTheSleepMarginAndRunThePreGraphicsHooks)
{
    Restore restore;
    // Static, so the hook can fill it without a capture; cleared first because it would keep its
    // entries if the test ran again in the same process.
    static std::vector<std::string> s_calls;
    s_calls.clear();
    FileServices_Hooks().preGraphicsInit = [](const char* file, const char* argument) {
        s_calls.push_back(std::string(file) + "(" + argument + ")");
    };
    // The two hook entries stand on either side of [Windows], so sections of any name are searched
    // for them.
    const auto ini = IniFile::FromText("[one]\nPreGraphicsInitFile=first.so\nPreGraphicsInitArg=a\n"
                                       "[Windows]\nSleepMargin=-5\n"
                                       "[two]\nPreGraphicsInitFile=second.so\n");
    Clock_SetSleepMargin(10);
    ReadWindowsOptions(ini.get(), false);
    // A negative margin is held at 0, not taken as -5.
    EXPECT_EQ(Clock_GetSleepMargin(), 0);
    // The second section has no argument line; its hook receives an empty string and not null,
    // which could not be joined to the text here.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"second.so()", "first.so(a)"}))
        << "the one last in the file runs first";

    const struct {
        const char* text;
        // True when the margin has already been set by other means; the option in the file is then
        // ignored.
        bool given;
        int margin;
    } cases[] = {
        {"[Windows]\nSleepMargin=4\n", false, 4},
        {"[Windows]\nSleepMargin=4\n", true, 10},
        {"[Windows]\nSleepMargin=many\n", false, 10},
        {"[Other]\nSleepMargin=4\n", false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for each case, so an expected 10 means that the option left the margin alone.
        Clock_SetSleepMargin(10);
        // The parsed file is a temporary that lives until the call returns.
        ReadWindowsOptions(IniFile::FromText(c.text).get(), c.given);
        EXPECT_EQ(Clock_GetSleepMargin(), c.margin);
    }
    // A null file is allowed and simply has no options to read.
    ReadWindowsOptions(nullptr, false);
}

TEST(FileServices, TheTemporaryDirectoryComesFromTheEnvironment)
{
    const char* before = std::getenv("TMPDIR");
    // The text is copied at once, because the pointer from getenv may no longer be valid after
    // setenv changes the variable.
    const std::string saved = before ? before : "";
    // The variables are tried in the order TMPDIR, temp, tmp, and the first one set wins. The
    // value is taken as written: the slash at the end of "/t/tmp/" stays.
    const struct {
        const char* tmpdir;
        const char* temp;
        const char* tmp;
        const char* expected; // null: the system's
    } cases[] = {
        {"/t/dir", "/t/temp", "/t/tmp", "/t/dir"},
        {nullptr, "/t/temp", "/t/tmp", "/t/temp"},
        {nullptr, nullptr, "/t/tmp/", "/t/tmp/"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "(system)");
        const auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("TMPDIR", c.tmpdir);
        set("temp", c.temp);
        set("tmp", c.tmp);
        // Called after each change to the variables, so that the directory is worked out afresh.
        InitTempDirectory();
        EXPECT_EQ(GetTempDirectory(), c.expected ? c.expected : std::filesystem::temp_directory_path().string());
    }
    unsetenv("temp");
    unsetenv("tmp");
    // If TMPDIR was not set at the start there is nothing to do, since the last case left it
    // unset.
    if (before) setenv("TMPDIR", saved.c_str(), 1);
    // Works the directory out once more, so later tests do not keep the one from the last case.
    InitTempDirectory();
}

TEST(FileServices, TheGameFileDialogIsCancelledUntilADialogIsThere)
{
    Restore restore;
    std::string path = "unchanged";
    // Without a hook the answer is the same as when the player cancels: false, with the path left
    // as it was.
    EXPECT_FALSE(ChooseGameFileDialog(&path));
    EXPECT_EQ(path, "unchanged");
    FileServices_Hooks().openFileDialog = [](const char*, std::string* chosen) {
        *chosen = "/games/picked.dat";
        return true;
    };
    EXPECT_TRUE(ChooseGameFileDialog(&path));
    EXPECT_EQ(path, "/games/picked.dat");
}

// Carries the text from the worker thread that runs the callback to the test that waits for it.
struct ReadResult {
    std::promise<std::string> done;
};

void OnRead(uint8_t* block, int64_t size, void* user)
{
    // The callback owns the block, which is held here until the function returns; the text is
    // therefore copied out first. A file that could not be read arrives as a null block.
    const LoadSaveBlock owned(block);
    // The size is passed on, so a zero byte inside the file does not end the text.
    static_cast<ReadResult*>(user)->done.set_value(block ? std::string(reinterpret_cast<char*>(block), size_t(size))
                                                         : std::string("(none)"));
}

TEST(FileServices, AWholeFileIsReadOnAJobWorker)
{
    FileRoots roots;
    FileRoots::Put(roots.game / "shipped.bin", std::string("bytes\0more", 10));
    // Handed to the calls that must be refused at once; nobody waits on its promise.
    ReadResult unused;
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync("shipped.bin", OnRead, &unused)) << "no pool yet";
    JobManager pool;
    pool.Init(1);
    pool.StartThreads();
    LoadSave_SetJobPool(&pool);
    // A missing name or callback is refused directly, even with a pool in place.
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync(nullptr, OnRead, &unused));
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync("shipped.bin", nullptr, &unused));
    // A file that is missing or lies outside the directories is still accepted as a request; the
    // failure reaches the callback instead.
    for (const auto& [name, expected] :
         {std::pair<const char*, std::string>{"shipped.bin", std::string("bytes\0more", 10)},
          {"missing.bin", "(none)"},
          {"../outside.bin", "(none)"}}) {
        SCOPED_TRACE(name);
        ReadResult result;
        std::future<std::string> text = result.done.get_future();
        // An assertion that stops the test is needed here: if the request were refused, no
        // callback would come and text.get() would wait for ever.
        ASSERT_TRUE(LoadSave_ReadBundleFileAsync(name, OnRead, &result));
        EXPECT_EQ(text.get(), expected);
    }
    // The pool is taken away before it shuts down, so no new read can be given to it.
    LoadSave_SetJobPool(nullptr);
    pool.Shutdown();
}

} // namespace
