// The file services through start-up and shutdown: the save area formed from the game's name,
// the high-score table read while the built-ins are registered and written when the run ends,
// files left open saved then, and "options.ini" applied on the way.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../core/ValueTestSupport.h"
#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "lib/Highscore.h"
#include "lib/LoadSave.h"
#include "platform/Clock.h"
#include "runner/data/Session.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"

namespace {

namespace fs = std::filesystem;

// The high-score table outlives a single test, so it is reset both before and after each one.
class FilesAtStartup : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        fs::create_directories(m_root / "game");
        Highscore_Init();
    }
    void TearDown() override
    {
        // The reset comes first because it writes the high scores and open text files. The
        // directories must still point into the scratch area then, and are cleared only
        // afterwards.
        Runtime_Reset();
        Highscore_Init();
        LoadSave_SetDirectories("", "");
        LoaderTest::TearDown();
    }

    // Binary mode keeps the bytes as given, which matters for the packed image and for the line
    // ends in "options.ini".
    void Place(const std::string& name, const std::string& bytes)
    {
        std::ofstream((m_root / "game" / name).string(), std::ios::binary) << bytes;
    }
    // The game's name decides the folder under "data" that start-up uses for saving; the default
    // gives "data/lanes/".
    void PlaceGame(const char* gameName = "lanes")
    {
        PackGeneral general = TestGeneral();
        general.name = gameName;
        const std::vector<uint8_t> image = ImageWithGeneral(general);
        Place("game.dat", std::string(image.begin(), image.end()));
        g_Switches.gamePath = (m_root / "game" / "game.dat").string();
    }
    static std::string Get(const fs::path& path) { return ReadWholeFile(path); }

    ScratchSaveArea m_scratch{"runner_files"};
    // Bound to a path inside m_scratch, so it must stay declared after it: members are initialised
    // in order of declaration.
    const fs::path& m_root = m_scratch.Root();
};

TEST_F(FilesAtStartup, TheHighScoresAreReadAtRegistrationAndWrittenWhenTheRunEnds)
{
    Highscore_Add("earlier", 50);
    const std::vector<uint8_t> before = Highscore_Encode();
    // The live table was used only to produce the file's bytes. Clearing it here means that
    // "earlier" can come back only by being read from disk.
    Highscore_Init();
    fs::create_directories(m_root / "data" / "lanes");
    std::ofstream((m_root / "data" / "lanes" / "hiscore.dat").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
    PlaceGame();

    ASSERT_EQ(Startup_LoadGame(), 0);
    EXPECT_EQ(GetSaveDirectory(), (m_root / "data" / "lanes").string() + "/");
    EXPECT_STREQ(Highscore_GetName(1), "earlier");
    // Reading the file does not count as a change to the table; only the score added next does.
    EXPECT_FALSE(Highscore_Changed());
    Highscore_Add("later", 70);
    Runtime_Reset();

    const std::string written = Get(m_root / "data" / "lanes" / "hiscore.dat");
    // Cleared again so that the names come from the written bytes. The 70 ranks above the 50, so
    // "later" is first.
    Highscore_Init();
    Highscore_Decode(reinterpret_cast<const uint8_t*>(written.data()), int64_t(written.size()));
    EXPECT_STREQ(Highscore_GetName(1), "later");
    EXPECT_STREQ(Highscore_GetName(2), "earlier");
}

TEST_F(FilesAtStartup, ATextFileLeftOpenIsSavedWhenTheRunEnds)
{
    PlaceGame();
    ASSERT_EQ(Startup_LoadGame(), 0);
    std::vector<TestValue> open = {TestValue::String("notes/left-open.txt")};
    const TestValue slot = CallBuiltinByName("file_text_open_write", open);
    std::vector<TestValue> write = {slot, TestValue::String("line one\nline two")};
    CallBuiltinByName("file_text_write_string", write);
    // The text stays in memory while the file is open: nothing is on disk until the reset saves
    // it, which also turns the bare line feed into "\r\n".
    EXPECT_EQ(Get(m_root / "data" / "lanes" / "notes" / "left-open.txt"), "(missing)");
    Runtime_Reset();
    EXPECT_EQ(Get(m_root / "data" / "lanes" / "notes" / "left-open.txt"), "line one\r\nline two");
}

TEST_F(FilesAtStartup, ANegativeSleepMarginInOptionsIniBecomesZero)
{
    PlaceGame();
    Place("options.ini", "[Windows]\r\nSleepMargin=-5\r\n");
    // Starting from 10 shows that the zero comes from the load, where -5 is raised to 0.
    Clock_SetSleepMargin(10);
    ASSERT_EQ(Startup_LoadGame(), 0);
    EXPECT_EQ(Clock_GetSleepMargin(), 0);
}

TEST_F(FilesAtStartup, AGameNameThatClimbsStillNamesOneFolderInTheDataFolder)
{
    for (const char* name : {"../../escape", "a/b", ".."}) {
        SCOPED_TRACE(name);
        PlaceGame(name);
        ASSERT_EQ(Startup_LoadGame(), 0);
        const std::string save = GetSaveDirectory();
        // The save directory ends in a slash, so the first parent_path only drops that slash and
        // the second drops the folder: "data/x/" becomes "data/x", then "data".
        EXPECT_EQ(fs::path(save).parent_path().parent_path(), m_root / "data") << save;
        EXPECT_EQ(save.find("/../"), std::string::npos) << save;
        Runtime_Reset();
        // Forgotten between names so that the next one is turned into a directory afresh.
        Session_ForgetSaveDirectory();
    }
}

} // namespace
