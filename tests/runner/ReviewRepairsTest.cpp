// Wrong results that showed when a packed game was played, each played again here through a packed
// game (fixtures/review_game, packed against this program's manifest and started by the runner's
// own start-up, headless): the draw colour of the game's options at the start, room_speed over the
// game speed, the background variables over the background asset and a stretched room background,
// delta_time and current_time over three steps on the fake clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "platform/FakeClock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"
#include "script/Kit.h"

namespace {

// What the review game's events saw.
struct Seen {
    double drawColour = -1;
    double roomSpeed = -1;
    double backgroundWidth = -1;
    double backgroundHeight = -1;
    double stretchedXScale = -1;
    double stretchedYScale = -1;
    double gameSpeedBeforeWrite = -1;
    double roomSpeedAfterWrite = -1;
    double gameSpeedAfterWrite = -1;
    std::vector<double> deltaTimes;
    std::vector<double> currentTimes;
    std::vector<double> eventActions;
};
Seen g_seen;

const twl::Function f_draw_get_colour("draw_get_colour");
const twl::Function f_game_get_speed("game_get_speed");
const twl::Name n_review_room_speed("room_speed");
const twl::Name n_review_background_width("background_width");
const twl::Name n_review_background_height("background_height");
const twl::Name n_review_background_xscale("background_xscale");
const twl::Name n_review_background_yscale("background_yscale");
const twl::Name n_review_delta_time("delta_time");
const twl::Name n_review_current_time("current_time");
const twl::Name n_review_event_action("event_action");

} // namespace

using namespace twl;

// 1 seen.drawColour = draw_get_colour(); seen.roomSpeed = room_speed;
// 2 seen.background = [background_width, background_height, background_xscale, background_yscale];
// 3 seen.gameSpeed = game_get_speed(gamespeed_fps);
//   room_speed = 20; seen.afterWrite = [room_speed, game_get_speed(gamespeed_fps)];
// (A background variable without an index reads record 0.)
TWL_OBJECT_EVENT(obj_review, Create, 0)
{
    frame.Line(1);
    g_seen.drawColour = Call(f_draw_get_colour, self, other).ToReal();
    g_seen.roomSpeed = GetGlobal(n_review_room_speed).ToReal();
    frame.Line(2);
    g_seen.backgroundWidth = GetGlobal(n_review_background_width).ToReal();
    g_seen.backgroundHeight = GetGlobal(n_review_background_height).ToReal();
    g_seen.stretchedXScale = GetGlobal(n_review_background_xscale).ToReal();
    g_seen.stretchedYScale = GetGlobal(n_review_background_yscale).ToReal();
    frame.Line(3);
    g_seen.gameSpeedBeforeWrite = Call(f_game_get_speed, self, other, Real(0)).ToReal();
    SetGlobal(n_review_room_speed, Real(20));
    g_seen.roomSpeedAfterWrite = GetGlobal(n_review_room_speed).ToReal();
    g_seen.gameSpeedAfterWrite = Call(f_game_get_speed, self, other, Real(0)).ToReal();
}

// 1 seen.steps.push([delta_time, current_time, event_action]);
TWL_OBJECT_EVENT(obj_review, Step, 0)
{
    frame.Line(1);
    g_seen.eventActions.push_back(GetGlobal(n_review_event_action).ToReal());
    g_seen.deltaTimes.push_back(Get(self, n_review_delta_time).ToReal());
    g_seen.currentTimes.push_back(GetGlobal(n_review_current_time).ToReal());
}

namespace {

namespace fs = std::filesystem;

class ReviewGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_seen = Seen{};
    }
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        LoaderTest::TearDown();
    }

    // The fixture packed against this program's manifest (of the given major version), loaded
    // and started headless by the runner's start-up.
    void Start(int32_t majorVersion = 2)
    {
        const fs::path fixture = fs::path(TESTS_SOURCE_DIR) / "runner" / "fixtures" / "review_game";
        g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root(), [&](PackGame& game) {
                                  game.general.majorVersion = majorVersion;
                              }).string();
        g_Switches.headless = true;
        ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
        Run_Start();
    }

    ScratchSaveArea m_scratch{"review_game"};
    FakeClock m_clock{1'000'000, 0}; // moves only when the test moves it
    ScopedClockSource m_clockSource{m_clock};
};

// The game's options give red: the game draws in red from its start, not in the white the
// registration of the drawing built-ins starts from (which only a restart used to mend).
TEST_F(ReviewGame, TheOptionsDrawColourIsTheColourFromTheStart)
{
    Start();
    EXPECT_EQ(g_seen.drawColour, 16711680);
}

// Games of the current runtime pace by the game speed: room_speed reads and writes it there, and
// the room's own speed only for older games.
TEST_F(ReviewGame, RoomSpeedIsTheGameSpeedForTheCurrentRuntime)
{
    Start();
    EXPECT_EQ(g_seen.roomSpeed, 60);
    EXPECT_EQ(g_seen.roomSpeedAfterWrite, 20);
    EXPECT_EQ(g_seen.gameSpeedAfterWrite, 20);
    EXPECT_EQ(Run_Room->m_speed, 30) << "the room keeps its own speed";
}

TEST_F(ReviewGame, RoomSpeedIsTheRoomsOwnForOlderGames)
{
    Start(1);
    EXPECT_EQ(g_seen.roomSpeed, 30);
    EXPECT_EQ(g_seen.roomSpeedAfterWrite, 20);
    EXPECT_EQ(Run_Room->m_speed, 20);
    EXPECT_EQ(g_seen.gameSpeedAfterWrite, g_seen.gameSpeedBeforeWrite) << "the game speed is not the older games' pace";
}

// The background variables read the background asset a record names (16 x 10), and a record
// that asks to stretch over it in a 160 x 80 room is scaled to the room; one that does not keeps 1.
TEST_F(ReviewGame, BackgroundSizesAndTheStretchComeFromTheBackgroundAsset)
{
    Start();
    EXPECT_EQ(g_seen.backgroundWidth, 16);
    EXPECT_EQ(g_seen.backgroundHeight, 10);
    EXPECT_EQ(g_seen.stretchedXScale, 10);
    EXPECT_EQ(g_seen.stretchedYScale, 8);
    RValue plain;
    RValue_MakeUndefined(&plain);
    ASSERT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable("background_xscale"), 1, &plain));
    EXPECT_EQ(RValue_ToReal(&plain), 1) << "record 1 does not stretch";
}

// delta_time is the time measured between the frame bodies, in microseconds, and current_time the
// runner's clock in whole milliseconds, so that a run on the fake clock reads the same again.
TEST_F(ReviewGame, DeltaTimeAndCurrentTimeFollowTheRunnersClockOverThreeSteps)
{
    Start();
    g_FrameClock.pacingOn = false; // nothing waits: the clock moves only as the test moves it
    RunFrame();                    // the first body measures from the start
    g_seen.deltaTimes.clear();
    g_seen.currentTimes.clear();
    const int64_t start = Clock_Microseconds();
    for (int64_t step : {5'000, 7'250, 16'667}) {
        m_clock.Advance(step);
        RunFrame();
    }
    EXPECT_EQ(g_seen.deltaTimes, (std::vector<double>{5'000, 7'250, 16'667}));
    // An event runs its first action only: the action being run is action 0.
    EXPECT_EQ(g_seen.eventActions, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(g_seen.currentTimes, (std::vector<double>{double((start + 5'000) / 1000), double((start + 12'250) / 1000),
                                                        double((start + 28'917) / 1000)}));
}

} // namespace
