// Shop buttons on the packed game, the mouse given through the input layer: the purchase at a
// price equal to the gold, red prices and overlays, clicks outside every box, the closed shop
// after a purchase, a purchase that makes another price too high, unknown kinds, the hover box's
// edges (the drawn button's), and the click that buys, which never places.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GameTestSupport.h"

using namespace twl;
using namespace game;

namespace {

constexpr int kLeft = 1;


class Shop : public NullDeviceGameTest {
protected:
    void SetUp() override
    {
        NullDeviceGameTest::SetUp();
        UseKeyboardAndMouse();
        InputFrame();
    }

    Value Button(const char* kind, double x = 160)
    {
        const Value button = Create(kObjButton, x, 20);
        CallMember(button, n_initialise, nullptr, String(kind));
        return button;
    }

    // One frame's Step of the buttons, in order, with the cursor at (x, y) and the buttons pressed.
    static void StepAt(std::initializer_list<Value> buttons, double x, double y,
                       std::initializer_list<int> pressed = {})
    {
        for (int button : pressed) ButtonDown(button);
        InputFrame();
        PointAt(x, y);
        for (const Value& button : buttons) Step(button);
        for (int button : pressed) ButtonUp(button);
        InputFrame();
    }

    static double Towers() { return InstanceCount(kObjTower); }

    static std::string Colour(const Value& button)
    {
        const Value colour = Get(button, n_colour);
        return colour.IsUndefined() ? "none" : std::to_string(int64_t(colour.ToReal()));
    }

    // The draws of the button's Draw event through the direct sprite entry.
    std::vector<DrawnSprite> DrawButton(const Value& button)
    {
        RecordDraws();
        Draw(button);
        return TakeDraws();
    }
};

TEST_F(Shop, AGoldEqualToTheCostBuysAndThePriceIsWhite)
{
    const Value button = Button("scorpion");
    SetGlobal(n_gold, Real(50));
    StepAt({button}, 160, 20);
    EXPECT_EQ(Colour(button), "16777215") << "hovered and affordable: the highlight";
    std::vector<DrawnSprite> draws = DrawButton(button);
    ASSERT_EQ(draws.size(), 3u) << "background, highlight, icon";
    EXPECT_EQ(draws[1].shader, int32_t(kShdHighlight));
    EXPECT_FLOAT_EQ(draws[1].alpha, 0.5f);
    EXPECT_TRUE(TextDrawnNow("[fnt_regular_small][fa_right][fa_middle][c_white]50"));
    EXPECT_TRUE(TextDraws("[fnt_regular_small][fa_right][fa_middle][c_red]50").empty());

    StepAt({button}, 160, 20, {kLeft});
    ASSERT_EQ(Towers(), 1);
    const Value tower = NthInstance(kObjTower, 0);
    EXPECT_EQ(StateOf(tower), "placing");
    EXPECT_EQ(Get(tower, n_name).ToText(), "scorpion");
    EXPECT_EQ(Number(tower, n_x), 160) << "made at the cursor";
    EXPECT_EQ(Number(tower, n_y), 20);
    EXPECT_EQ(GlobalNumber(n_gold), 0);
    EXPECT_FALSE(Get(button, n_available));
}

TEST_F(Shop, ACostAboveTheGoldIsRedAlsoWhileHovered)
{
    const Value button = Button("ballista");
    SetGlobal(n_gold, Real(99));
    for (const double y : {20.0, 100.0}) {
        SCOPED_TRACE(y);
        StepAt({button}, 160, y, {kLeft});
        EXPECT_EQ(Colour(button), "255");
        EXPECT_EQ(Towers(), 0);
        EXPECT_EQ(GlobalNumber(n_gold), 99);
        std::vector<DrawnSprite> draws = DrawButton(button);
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[1].colour, 255);
        EXPECT_EQ(draws[1].shader, -1);
        EXPECT_FLOAT_EQ(draws[1].alpha, 0.25f);
        EXPECT_TRUE(TextDrawnNow("[fnt_regular_small][fa_right][fa_middle][c_red]100"));
    }
}

TEST_F(Shop, SelectOutsideEveryBoxDoesNothing)
{
    const Value scorpion = Button("scorpion", 160);
    const Value ballista = Button("ballista", 224);
    StepAt({scorpion, ballista}, 192, 20, {kLeft}); // between the two drawn buttons
    EXPECT_EQ(Towers(), 0);
    EXPECT_EQ(GlobalNumber(n_gold), 200);
    EXPECT_FALSE(Get(scorpion, n_hover));
    EXPECT_FALSE(Get(ballista, n_hover));
    EXPECT_EQ(Colour(scorpion), "none");
    std::vector<DrawnSprite> draws = DrawButton(scorpion);
    EXPECT_EQ(draws.size(), 2u) << "background and icon, no overlay";
}

TEST_F(Shop, AfterAPurchaseEveryButtonIgnoresClicksAndAHoveredOneKeepsItsOverlay)
{
    const Value scorpion = Button("scorpion", 160);
    const Value catapault = Button("catapault", 288);
    StepAt({scorpion, catapault}, 160, 20, {kLeft});
    ASSERT_EQ(Towers(), 1);
    EXPECT_EQ(GlobalNumber(n_gold), 150);
    for (int i = 0; i < 3; ++i) StepAt({scorpion, catapault}, 160, 20, {kLeft});
    EXPECT_EQ(Colour(scorpion), "16777215") << "hovered while closed: the overlay it had";
    EXPECT_TRUE(Get(scorpion, n_hover));
    for (int i = 0; i < 3; ++i) StepAt({scorpion, catapault}, 288, 20, {kLeft});
    EXPECT_EQ(Colour(catapault), "none") << "never highlighted while the shop was open";
    EXPECT_EQ(Towers(), 1);
    EXPECT_EQ(GlobalNumber(n_gold), 150);
}

TEST_F(Shop, APurchaseThatDropsTheGoldBelowAnotherPriceTurnsItRedOnItsNextStep)
{
    const Value ballista = Button("ballista", 224);
    const Value scorpion = Button("scorpion", 160);
    SetGlobal(n_gold, Real(120));
    StepAt({ballista, scorpion}, 400, 200);
    EXPECT_EQ(Colour(scorpion), "none");
    StepAt({scorpion}, 224, 20); // the scorpion's step before the purchase
    StepAt({ballista}, 224, 20, {kLeft});
    EXPECT_EQ(GlobalNumber(n_gold), 20);
    EXPECT_EQ(Colour(scorpion), "none") << "not yet stepped";
    DrawButton(scorpion);
    EXPECT_TRUE(TextDrawnNow("[fnt_regular_small][fa_right][fa_middle][c_red]50")) << "its price already red";
    StepAt({scorpion}, 224, 20);
    EXPECT_EQ(Colour(scorpion), "255");
}

TEST_F(Shop, AnUnknownKindLeavesTypeAndCostUndefined)
{
    for (const char* kind : {"trebuchet", "Scorpion", ""}) {
        SCOPED_TRACE(kind);
        const Value button = Button(kind);
        EXPECT_TRUE(Get(button, n_type).IsUndefined());
        EXPECT_TRUE(Get(button, n_cost).IsUndefined());
    }
    const struct {
        const char* kind;
        double cost;
    } prices[] = {{"scorpion", 50}, {"ballista", 100}, {"catapault", 40}, {"onager", 80}};
    for (const auto& price : prices) {
        SCOPED_TRACE(price.kind);
        const Value button = Button(price.kind);
        EXPECT_EQ(Get(button, n_type).ToText(), price.kind);
        EXPECT_EQ(Number(button, n_cost), price.cost);
    }
}

// The box is the drawn button, 32 x 32 about (160, 20) at scale 1: from 144 to 176 and from 4 to
// 36; the row of the placement grid starts at 40.
TEST_F(Shop, TheHoverBoxIsTheDrawnButton)
{
    const struct {
        double x, y;
        bool in;
    } cases[] = {
        {144, 20, true}, {143, 20, false}, {176, 20, true},  {177, 20, false}, {160, 4, true},
        {160, 3, false}, {160, 36, true},  {160, 37, false}, {160, 40, false}, {183, 43, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const Value button = Button("scorpion");
        const double towers = Towers();
        StepAt({button}, c.x, c.y, {kLeft});
        EXPECT_EQ(bool(Get(button, n_hover)), c.in);
        EXPECT_EQ(Towers(), towers + (c.in ? 1 : 0));
        SetGlobal(n_gold, Real(200));
    }
}

// The click that buys is the frame's "select": the new tower steps in that frame with it, over
// the button, which lies above the grid; it stays placing and no cell changes.
TEST_F(Shop, TheClickThatBuysNeverPlaces)
{
    const Value button = Button("onager");
    ButtonDown(kLeft);
    InputFrame();
    PointAt(176, 36); // the box's bottom right corner, the nearest to the grid
    Step(button);
    ASSERT_EQ(Towers(), 1);
    const Value tower = NthInstance(kObjTower, 0);
    Step(tower);
    EXPECT_EQ(StateOf(tower), "placing");
    EXPECT_FALSE(Get(tower, n_valid));
    EXPECT_EQ(Number(tower, n_x), 176) << "under the cursor";
    EXPECT_EQ(GlobalNumber(n_gold), 120);
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            EXPECT_EQ(GetGlobal(n_towers).At(Real(row)).At(Real(column)).IsUndefined(),
                      !((row == 1 || row == 2) && column == 2));
}

} // namespace
