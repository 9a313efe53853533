// The camera on the packed game: a press of Escape ("cancel") ends the game at the end of that
// frame, with the exit code the runner holds, whatever the game is doing; an Escape held since
// before the camera's room started is no press.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/shell/MainLoop.h"

using namespace twl;
using namespace game;

namespace {

constexpr int kEscape = 27;

// Player 0 holds the keyboard and mouse from the start, as after the hot-swap's first input.
class Camera : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseKeyboardAndMouse();
    }

    // A camera in the room, two quiet frames, then Escape: the frame of the press is the last,
    // and the game ends with the exit code the runner held.
    void EscapeEndsTheGame()
    {
        Create(kObjCamera, 0, 0);
        ASSERT_EQ(RunFrames(2), 2) << "no press, no end";
        KeyDown(kEscape);
        EXPECT_EQ(RunFrames(3), 1) << "the frame of the press is the last";
        EXPECT_NE(g_RunState, 1);
        EXPECT_EQ(GameEnd_ExitCode(), 0) << "game_end() keeps the runner's exit code";
    }
};

TEST_F(Camera, AnEscapePressEndsTheGameAtTheEndOfThatFrame)
{
    EscapeEndsTheGame();
}

TEST_F(Camera, AnEscapePressEndsTheGameWhileATowerIsBeingPlaced)
{
    const Value tower = NewTower("ballista", 300, 300);
    ChangeState(tower, "placing");
    EscapeEndsTheGame();
}

TEST_F(Camera, AnEscapeHeldSinceBeforeTheRoomIsNoPress)
{
    KeyDown(kEscape);
    ASSERT_EQ(RunFrames(2), 2) << "no camera yet";
    Create(kObjCamera, 0, 0);
    EXPECT_EQ(RunFrames(5), 5) << "held, never pressed while the camera looked";
    KeyUp(kEscape);
    RunFrames(1);
    KeyDown(kEscape);
    EXPECT_EQ(RunFrames(3), 1) << "released and pressed again";
}

} // namespace
