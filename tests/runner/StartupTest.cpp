#include "runner/data/Scheduler.h"
#include "runner/data/Session.h"
#include "runner/shell/Startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DebugInfoWriter.h"
#include "LoaderTestSupport.h"
#include "platform/MessageBox.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"

namespace {

// A scratch folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/runner_startup_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~ScratchFolder()
    {
        for (const std::string& file : m_files) std::remove(file.c_str());
        rmdir(m_path.c_str());
    }
    std::string Write(const std::string& name, const void* bytes, size_t size)
    {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
        m_files.push_back(path);
        return path;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return Write(name, bytes.data(), bytes.size());
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        return Write(name, text.data(), text.size());
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

using Startup = LoaderTest;

TEST_F(Startup, LoadsAGameFromAFolderWithOptionsIniAndDebugFile)
{
    ScratchFolder folder;
    g_Switches.gamePath = folder.Write("game.dat", ImageWithGeneral());
    folder.Write("options.ini", std::string("[DEFAULT]\nTrace=1\n"));
    DataFileWriter debug;
    PackDebugInfo input;
    input.recordIndices = {1, 0, 5};
    input.lineTables = {std::nullopt, std::vector<uint32_t>{10, 20, 30}};
    input.sourceRecords = {4, 8};
    input.instanceWords = {7};
    Pack_WriteDebugInfo(debug, input);
    folder.Write("game.ptdebug", debug.Finish());

    EXPECT_EQ(Startup_LoadGame(), 0);
    EXPECT_STREQ(g_GeneralInfo.gameName, "lanes");
    EXPECT_TRUE(g_Switches.scriptTrace);
    EXPECT_EQ(GameData_IniPath(), GameData_Directory() + "options.ini");
    ASSERT_TRUE(DebugInfo_Loaded());
    const DebugLineTable* lines = DebugInfo_GetForCode(0);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->count, 3u);
    EXPECT_EQ(DebugInfo_GetForCode(1), nullptr); // its table offset is 0
    EXPECT_EQ(DebugInfo_GetForCode(2), nullptr); // record index beyond the tables
    EXPECT_EQ(DebugInfo_GetForCode(3), nullptr);
    EXPECT_EQ(DebugInfo_SourceRecords(), (std::vector<uint32_t>{4, 8}));
    EXPECT_EQ(DebugInfo_InstanceWords(), std::vector<uint32_t>{7});
}

TEST_F(Startup, ASideFileThatIsAFifoIsNeverWaitedOn)
{
    ScratchFolder folder;
    g_Switches.gamePath = folder.Write("game.dat", ImageWithGeneral());
    const std::string fifo = GameData_DebugPath(g_Switches.gamePath);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Startup_LoadGame(), 0);
    EXPECT_FALSE(DebugInfo_Loaded());
    std::remove(fifo.c_str());
}

TEST_F(Startup, AQuitSeenBeforeTheStartEndsTheRunAtItsFirstFrame)
{
    ScratchFolder folder;
    g_Switches.gamePath = folder.Write("game.dat", ImageWithGeneral());
    ASSERT_EQ(Startup_LoadGame(), 0);
    // What the message pump records when the quit message (the window's close, a quit signal)
    // comes while the runner is still starting.
    g_GameWindowState.quitSeen = true;
    Run_Start();
    EXPECT_EQ(g_RunState, 0);
}

TEST_F(Startup, AnUnknownChunkEndsStartUpWithTheLoadersMessage)
{
    ScratchFolder folder;
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    file.Chunk("ZZZZ").U32(0); // a tag no subsystem reads
    g_Switches.gamePath = folder.Write("game.dat", file.Finish());
    EXPECT_EQ(Startup_LoadGame(), 1);
    EXPECT_NE(Debug().find("Failed to load the game\n"), std::string::npos) << Debug();
}

TEST_F(Startup, AMissingFileEndsStartUp)
{
    g_Switches.gamePath = "/nonexistent/folder/game.dat";
    EXPECT_EQ(Startup_LoadGame(), 1);
    EXPECT_NE(Errors().find("FAILED to load File /nonexistent/folder/game.dat"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("Unable to find game!!: /nonexistent/folder/game.dat"), std::string::npos);
    g_Switches.gamePath.clear();
    EXPECT_EQ(Startup_LoadGame(), 1);
}

// A data file that is there but cannot be read as one is named for what it is, never waited on
// (opening a FIFO for reading blocks until a writer comes) and never "not found".
TEST_F(Startup, ADataFileThatCannotBeReadIsReportedWithTheReason)
{
    char pattern[] = "/tmp/runner_unreadable_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string fifo = folder + "/fifo.dat";
    const std::string loop = folder + "/loop.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {fifo, "Unable to read the game file: " + fifo + " is not a regular file"},
        {folder, "Unable to read the game file: " + folder + " is not a regular file"},
        {loop, "Unable to read the game file: " + loop + " is unreadable (Too many levels of symbolic links)"},
        {folder + "/missing.dat", "Unable to find game!!: " + folder + "/missing.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_Switches.gamePath = c.path;
        EXPECT_EQ(Startup_LoadGame(), 1);
        EXPECT_NE(Errors().find(c.message + "\n"), std::string::npos) << Errors();
    }
    std::remove(fifo.c_str());
    std::remove(loop.c_str());
    rmdir(folder.c_str());
}

// A file that is no data file, or a data file whose size word is wrong, fails the load as such:
// said on the error console, never raised as an error of the game's code.
TEST_F(Startup, AFileThatIsNoDataFileIsSaidToBeNone)
{
    std::vector<uint8_t> shortForm = ImageWithGeneral();
    shortForm.resize(shortForm.size() - 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        {"junk",
         {'j', 'u', 'n', 'k', 1, 2, 3, 4},
         "Data file error: not a data file: it does not start with \"FORM\"\n"},
        {"cut short", shortForm,
         "Data file error: unexpected size " + std::to_string(shortForm.size()) + ", the file says " +
             std::to_string(shortForm.size() + 4) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        g_Switches.gamePath = folder.Write("game.dat", c.bytes);
        const size_t before = Errors().size();
        EXPECT_EQ(Startup_LoadGame(), 1);
        EXPECT_EQ(Errors().substr(before), c.message);
        EXPECT_NE(Debug().find("Failed to load the game\n"), std::string::npos) << Debug();
        FreeGameData();
    }
}

// Without a data file the user is asked for one; the answer is loaded, a cancel ends the run.
TEST_F(Startup, WithoutADataFileTheOpenFileDialogIsAsked)
{
    ScratchFolder folder;
    static std::string s_answer;
    static int s_asked;
    s_asked = 0; // the count of this run of the test, not of every run in the process
    s_answer = folder.Write("chosen.dat", ImageWithGeneral());
    GameData_Services().askForGameFile = [](std::string* path) {
        ++s_asked;
        *path = s_answer;
        return !s_answer.empty();
    };
    EXPECT_EQ(Startup_LoadGame(), 0);
    EXPECT_EQ(GameData_Path(), s_answer);
    FreeGameData();
    s_answer.clear(); // cancelled
    EXPECT_EQ(Startup_LoadGame(), 1);
    g_Switches.headless = true; // headless runs never ask
    EXPECT_EQ(Startup_LoadGame(), 1);
    EXPECT_EQ(s_asked, 2);
    GameData_Services().askForGameFile = nullptr;
}

// "No game file was given" is followed by a line naming each place looked in and what was found
// there, on the error console and in the message box alike.
TEST_F(Startup, WithoutAGameFileTheMessageNamesThePlacesLookedIn)
{
    static std::string s_boxText;
    MessageBox_SetHandler([](MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int) {
        s_boxText = text;
        return 0;
    });
    const std::string beside = GameData_DefaultPath();
    ASSERT_FALSE(beside.empty());
    ASSERT_NE(access(beside.c_str(), F_OK), 0) << "the test program has no game.dat beside it";
    const struct {
        const char* what;
        bool headless, emptyGameOption;
        std::string places;
    } cases[] = {
        {"headless, no -game", true, false,
         "Looked for " + beside +
             " (beside the program): not found; no -game <file> was given; no open-file dialog in a headless run"},
        {"windowed, -game with no path, the dialog cancelled", false, true,
         "Looked for " + beside +
             " (beside the program): not found; -game was given an empty path; no file was chosen in the "
             "open-file dialog (or none could be shown)"},
    };
    GameData_Services().askForGameFile = [](std::string*) { return false; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Switches.headless = c.headless;
        g_Switches.gamePathGiven = c.emptyGameOption;
        s_boxText.clear();
        const size_t before = Errors().size();
        EXPECT_EQ(Startup_LoadGame(), 1);
        const std::string message = "No game file was given\n" + c.places;
        EXPECT_EQ(Errors().substr(before), message + "\n");
        EXPECT_EQ(s_boxText, message);
    }
    GameData_Services().askForGameFile = nullptr;
    MessageBox_SetHandler(nullptr);
}

TEST_F(Startup, AnUnsoundDebugFileIsLeftUnused)
{
    ScratchFolder folder;
    g_Switches.gamePath = folder.Write("game.dat", ImageWithGeneral());
    DataFileWriter debug;
    ChunkWriter& lines = debug.Chunk("DBGI");
    lines.U32(1);
    lines.U32(0);
    lines.U32(1);
    lines.U32(0x7FFFFFF0); // a line table far outside the file
    folder.Write("game.ptdebug", debug.Finish());
    EXPECT_EQ(Startup_LoadGame(), 0);
    EXPECT_FALSE(DebugInfo_Loaded());
    EXPECT_NE(Errors().find("is not used"), std::string::npos) << Errors();
}

} // namespace
