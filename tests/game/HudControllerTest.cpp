// The heads-up display on the packed game: the four shop buttons it makes, the counters it draws
// (panels, icons and the numbers' texts as written, the globals of the frame), and the loss fade
// of the game controller, which is drawn after them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "runner/world/Instance.h"

using namespace twl;
using namespace game;

namespace {


using Hud = NullDeviceGameTest;

TEST_F(Hud, CreateMakesTheFourShopButtons)
{
    Create(kObjUiController, 0, 0);
    ASSERT_EQ(InstanceCount(kObjButton), 4);
    const struct {
        double x;
        const char* kind;
        double cost;
    } row[] = {{160, "scorpion", 50}, {224, "ballista", 100}, {288, "catapault", 40}, {352, "onager", 80}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(row[i].kind);
        const Value button = NthInstance(kObjButton, i);
        EXPECT_EQ(Number(button, n_x), row[i].x);
        EXPECT_EQ(Number(button, n_y), 20);
        EXPECT_EQ(InstanceOf(button)->GetDepthInt(), 0);
        EXPECT_EQ(Get(button, n_type).ToText(), row[i].kind);
        EXPECT_EQ(Number(button, n_cost), row[i].cost);
        EXPECT_TRUE(Get(button, n_available));
    }
}

TEST_F(Hud, DrawDrawsThePanelsIconsAndTheNumbersAsWritten)
{
    const Value hud = Create(kObjUiController, 0, 0);
    RecordDraws();
    Draw(hud);
    const std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 4u);
    const struct {
        int32_t sprite;
        float x, xscale, yscale;
    } expected[] = {{22, 52, 2, 2.0f / 3}, {10, 20, 1, 1}, {22, 588, 2, 2.0f / 3}, {37, 556, 1, 1}};
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].sprite, expected[i].sprite);
        EXPECT_EQ(draws[i].x, expected[i].x);
        EXPECT_EQ(draws[i].y, 20);
        EXPECT_FLOAT_EQ(draws[i].xscale, expected[i].xscale);
        EXPECT_FLOAT_EQ(draws[i].yscale, expected[i].yscale);
        EXPECT_EQ(draws[i].subimage, 0);
        EXPECT_EQ(draws[i].alpha, 1);
        EXPECT_EQ(draws[i].colour & 0xFFFFFF, 0xFFFFFF);
    }
    EXPECT_TRUE(TextDrawnNow("[fnt_regular][fa_left][fa_middle]200"));
    EXPECT_TRUE(TextDrawnNow("[fnt_regular][fa_left][fa_middle]0"));

    // The globals as the Draw event finds them.
    SetGlobal(n_gold, Real(1234));
    SetGlobal(n_score, Real(7));
    Draw(hud);
    EXPECT_TRUE(TextDrawnNow("[fnt_regular][fa_left][fa_middle]1234"));
    EXPECT_TRUE(TextDrawnNow("[fnt_regular][fa_left][fa_middle]7"));
}

// The counters are drawn in the Draw event and the controller's fade in its Draw End, which the
// runner's draw pass runs after every Draw event: the fade covers them.
TEST_F(Hud, TheControllersFadeIsDrawnOverTheCounters)
{
    const Value hud = Create(kObjUiController, 0, 0);
    const Value controller = Create(kObjController, 0, 0);
    Set(controller, n_fade_alpha, Real(0.5));
    RecordDraws();
    DrawEnd(hud);
    EXPECT_TRUE(TakeDraws().empty()) << "the counters draw nothing at Draw End";
    Draw(hud);
    EXPECT_EQ(TakeDraws().size(), 4u);
    DrawEnd(controller);
    const std::vector<DrawnSprite> fade = TakeDraws();
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0].sprite, int32_t(kSprFade));
}

// The game room places the HUD and the camera beside the game controller: the shop is up from
// the room's first frame.
using GameRoom = NullDeviceGameTest;

TEST_F(GameRoom, PlacesTheHudAndTheCamera)
{
    Call(f_room_goto, nullptr, nullptr, Real(kRoomGame));
    RunFrames(2);
    for (const auto& [object, count] : std::vector<std::pair<double, double>>{
             {kObjController, 1}, {kObjUiController, 1}, {kObjCamera, 1}, {kObjButton, 4}}) {
        SCOPED_TRACE(object);
        EXPECT_EQ(InstanceCount(object), count);
    }
}

} // namespace
