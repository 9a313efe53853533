// The bindings game (fixtures/bindings_game) packed against this program's code manifest and run
// by the runner's own start-up and frame functions on a fake clock, headless but with the input
// tests' window of SDL's offscreen driver, whose events the test pumps after each frame as the
// main loop does: the game's keys, its mouse library's buttons and its virtual pad reach the
// library, and its results equal the golden file (bindings_game_offscreen.sh plays the same game
// in the runner program). And the runner program's code manifest lists the whole library.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "InputTestSupport.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "input/InputUpdate.h"
#include "platform/FakeClock.h"
#include "runner/data/Session.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostFrames = 400;
constexpr int64_t kFrameMicroseconds = 16'667;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing " + path.string() + ")");
}

class BindingsGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        char pattern[] = "/tmp/inputlib_bindings_XXXXXX";
        m_root = mkdtemp(pattern);
        const char* data = std::getenv("XDG_DATA_HOME");
        m_oldDataHome = data != nullptr ? data : "";
        m_hadDataHome = data != nullptr;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Session_ForgetSaveDirectory();
    }
    void TearDown() override
    {
        IO_End();
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        Session_ForgetSaveDirectory();
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_root);
        LoaderTest::TearDown();
    }

    fs::path m_root;
    std::string m_oldDataHome;
    bool m_hadDataHome = false;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(BindingsGame, TheKeysButtonsAndPadItSendsReachTheLibraryAsTheGoldenFileSays)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "bindings_game";
    std::string error;
    PackGame game;
    std::vector<CodeManifestEntry> manifest;
    ASSERT_TRUE(GameDescription_Load((fixture / "game.json").string(), &game, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error)) << error;
    ASSERT_TRUE(GameDescription_ResolveCode(&game, manifest, &error)) << error;
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    const fs::path folder = m_root / "game";
    fs::create_directories(folder);
    std::ofstream(folder / "game.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    // The extensions' libraries lie beside the data file, as the packer copies them.
    fs::copy_file(INPUTLIB_MOUSE_LIBRARY, folder / "libtwlvirtualmouse.so");
    fs::copy_file(INPUTLIB_PADS_LIBRARY, folder / "libtwlvirtualpads.so");

    UseOffscreenWindow(); // the queue the keys are posted to and the window the mouse presses in
    g_Switches.gamePath = (folder / "game.dat").string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init(); // the gamepads, as start-up does once the window exists
    Run_Start();
    g_FrameClock.pacingOn = false; // the fake clock moves a frame at a time, nothing waits
    int frames = 0;
    for (; frames < kMostFrames && g_RunState == 1; ++frames) {
        m_clock.Advance(kFrameMicroseconds);
        RunFrame();
        ProcessMessages();
    }
    EXPECT_NE(g_RunState, 1) << "the game ends itself once it has played its pad";

    EXPECT_EQ(ReadFile(m_root / "data" / "inputlib_bindings" / "results.txt"), ReadFile(fixture / "expected.txt"));
    EXPECT_NE(Debug().find("Input: LOUD bindings game: the library is set up\n"), std::string::npos) << Debug();
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too, beside the game's
// object events) stands in the runner's manifest, with its kind and constructor mark.
TEST(RunnerManifest, ListsEveryInputLibraryEntry)
{
    std::vector<CodeManifestEntry> ours;
    std::vector<CodeManifestEntry> runner;
    std::string error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &ours, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(RUNNER_CODE_MANIFEST, &runner, &error)) << error;
    const auto line = [](const CodeManifestEntry& entry) {
        return entry.name + " " + std::to_string(int(entry.kind)) + " " + std::to_string(entry.constructor);
    };
    std::set<std::string> expected;
    for (const CodeManifestEntry& entry : ours)
        if (entry.name.rfind("twl_Object_", 0) != 0) expected.insert(line(entry));
    std::set<std::string> listed;
    for (const CodeManifestEntry& entry : runner)
        if (expected.count(line(entry))) listed.insert(line(entry));
    EXPECT_EQ(expected.size(), 65u) << "56 scripts (the constructor and its 19 methods among them), 9 global scripts";
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(expected.count("twl_Script___input_class_binding 0 1"), 1u) << "the constructor is marked";
}

} // namespace
