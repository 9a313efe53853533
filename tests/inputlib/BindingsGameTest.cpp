// The bindings game (fixtures/bindings_game) packed against this program's code manifest and run
// by the runner's own start-up and frame functions on a fake clock, headless but with the input
// tests' window of SDL's offscreen driver, whose events the test pumps after each frame as the
// main loop does: the game's keys, its mouse library's buttons and its virtual pad reach the
// library, and its results equal the golden file (bindings_game_offscreen.sh plays the same game
// in the runner program). And the runner program's code manifest lists the whole library.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "InputLibGameTestSupport.h"
#include "InputTestSupport.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "ScratchSaveArea.h"
#include "ScriptLibraryTestSupport.h"
#include "input/InputUpdate.h"
#include "platform/FakeClock.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostFrames = 400;

class BindingsGame : public InputLibGameTest {
protected:
    BindingsGame() : InputLibGameTest("inputlib_bindings") {}
    void TearDown() override
    {
        IO_End();
        InputLibGameTest::TearDown();
    }
};

TEST_F(BindingsGame, TheKeysButtonsAndPadItSendsReachTheLibraryAsTheGoldenFileSays)
{
    const fs::path fixture = fs::path(INPUTLIB_FIXTURES) / "bindings_game";
    const fs::path folder = m_scratch.Root() / "game";
    const fs::path dataFile = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder);
    // The extensions' libraries lie beside the data file, as the packer copies them.
    fs::copy_file(INPUTLIB_MOUSE_LIBRARY, folder / "libtwlvirtualmouse.so");
    fs::copy_file(INPUTLIB_PADS_LIBRARY, folder / "libtwlvirtualpads.so");

    UseOffscreenWindow(); // the queue the keys are posted to and the window the mouse presses in
    g_Switches.gamePath = dataFile.string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    IO_Init(); // the gamepads, as start-up does once the window exists
    Run_Start();
    PlayFrames(kMostFrames);
    EXPECT_NE(g_RunState, 1) << "the game ends itself once it has played its pad";

    EXPECT_EQ(ReadWholeFile(m_scratch.SaveArea("inputlib_bindings") / "results.txt"),
              ReadWholeFile(fixture / "expected.txt"));
    EXPECT_NE(Debug().find("Input: LOUD bindings game: the library is set up\n"), std::string::npos) << Debug();
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too, beside the game's
// object events) stands in the runner's manifest, with its kind and constructor mark.
TEST(RunnerManifest, ListsEveryInputLibraryEntry)
{
    // The test program's own scripts (the logging gamepad methods) and the lane game's settings
    // scripts (gameinput, which the program links) are no entries of the library.
    const auto isLibrary = [](const std::string& name) {
        return name.rfind("twl_Object_", 0) != 0 && name.rfind("twl_Script_inputlib_test_", 0) != 0 &&
               name.rfind("twl_Script_INPUT_", 0) != 0;
    };
    const std::set<std::string> expected = ManifestEntries(TWL_CODE_MANIFEST_PATH, isLibrary);
    EXPECT_EQ(expected.size(), 424u) << "405 scripts (the constructors and their shared methods among them), 19 global "
                                        "scripts";
    const std::set<std::string> runner = ManifestEntries(RUNNER_CODE_MANIFEST, isLibrary);
    for (const std::string& entry : expected) EXPECT_EQ(runner.count(entry), 1u) << entry;
    for (const char* constructor : {"binding", "source", "verb_state", "player", "cursor", "chord_state", "combo_state",
                                    "trigger_effect_off", "gamepad", "gamepad_mapping", "gamepad_motion"})
        EXPECT_EQ(expected.count("twl_Script___input_class_" + std::string(constructor) + " 0 1"), 1u)
            << constructor << ": the constructor is marked";
}

} // namespace
