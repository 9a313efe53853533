// The game's start as the player meets it: the built game.dat started by the runner itself from its
// title (windowed under SDL's offscreen driver, as the other end-to-end runs), its debug console
// read until the game room has played its first frames. The input library starts once and warns of
// nothing: neither its start-up (the game's configuration of it: profiles, verbs, automatic
// profiles, cursor verbs, gamepad databases) nor the first frames write an "Input: Warning!" line.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "GameEndToEndSupport.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"

namespace {

namespace fs = std::filesystem;
using namespace game_e2e;

// Frames of the game room after which the run ends: the library's first ticks and hot-swap's.
constexpr uint64_t kGameRoomFrames = 30;

int CountLinesStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST(GameEndToEnd, TheGameStartsWithoutAnInputWarning)
{
    ASSERT_TRUE(fs::exists(GAME_DATA_FILE)) << "the build packs game.dat beside the runner: " << GAME_DATA_FILE;
    std::string console;
    int32_t firstRoom = -1;
    {
        const DebugCapture capture;
        GameRoomStart start;
        const int exitCode = RunBuiltGame({}, [&] {
            if (firstRoom == -1 && g_RunState == 1 && Run_Room != nullptr) firstRoom = Run_RoomIndex;
            if (start.Reached() && start.Frame() >= kGameRoomFrames) g_RunState = 0;
        });
        EXPECT_EQ(exitCode, 0);
        console = capture.Text();
    }
    EXPECT_EQ(firstRoom, int32_t(game::kRoomTitle)) << "the game begins on its title";
    EXPECT_EQ(CountLinesStarting(console, "Input: Welcome to the input library"), 1)
        << "the library's start-up is in the log once:\n"
        << console;
    EXPECT_EQ(InputWarnings(console), "") << "the whole log:\n" << console;
}

} // namespace
