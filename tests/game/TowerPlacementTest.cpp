// Tower placement on the packed game, the mouse given through the input layer (player 0's cursor
// placed, the buttons sent as window messages and ticked by the input library): the cells the
// cursor snaps to, the block's edges, the start grid's taken cells, placing with "select" and the
// refund with "refund", alone and in one step, and the tint of the placing draw.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GameTestSupport.h"

using namespace twl;
using namespace game;

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 2;

class Placement : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseKeyboardAndMouse();
        InputFrame();
    }

    // A bought ballista (cost 100) in its placing state, its price paid, two closed shop buttons.
    Value Carried(double x = 300, double y = 300)
    {
        m_buttons = {Create(kObjButton, 160, 20), Create(kObjButton, 224, 20)};
        for (const Value& button : m_buttons) Set(button, n_available, Bool(false));
        const Value tower = NewTower("ballista", x, y);
        ChangeState(tower, "placing");
        SetGlobal(n_gold, Real(100));
        return tower;
    }

    // One step of the tower with the cursor at (x, y) and the buttons pressed in that frame.
    static void StepAt(const Value& tower, double x, double y, std::initializer_list<int> pressed = {})
    {
        for (int button : pressed) ButtonDown(button);
        InputFrame();
        PointAt(x, y);
        Step(tower);
        for (int button : pressed) ButtonUp(button);
        InputFrame();
    }

    static std::string Cell(int row, int column)
    {
        const Value cell = GetGlobal(n_towers).At(Real(row)).At(Real(column));
        return cell.IsUndefined() ? "free" : cell.ToText();
    }

    // The grid as text, row by row.
    static std::string Grid()
    {
        std::string text;
        for (int row = 0; row < kGridRows; ++row)
            for (int column = 0; column < kGridColumns; ++column) text += Cell(row, column) + " ";
        return text;
    }

    bool ShopOpen() const
    {
        for (const Value& button : m_buttons)
            if (!Get(button, n_available)) return false;
        return true;
    }

    std::vector<Value> m_buttons;
};

TEST_F(Placement, TheCursorSnapsToTheCellsOfTheBlockAndFollowsOutsideIt)
{
    const struct {
        double cursorX, cursorY;
        bool valid;
        double x, y;
    } cases[] = {
        {0, 40, true, 40, 80},           // the block's top left corner: column 0, row 0
        {240, 360, true, 200, 320},      // its right and bottom edges belong to the last column and row
        {80, 120, true, 120, 160},       // a border belongs to the cell right of and below it
        {79.9, 119.9, true, 40, 80},     // just before it
        {160, 280, true, 200, 320},      // column 2, row 3
        {240.5, 200, false, 240.5, 200}, // outside: exactly under the cursor
        {100, 39.5, false, 100, 39.5},   {-1, 100, false, -1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursorX) + ", " + std::to_string(c.cursorY));
        const Value tower = Carried();
        const std::string grid = Grid();
        StepAt(tower, c.cursorX, c.cursorY);
        EXPECT_EQ(bool(Get(tower, n_valid)), c.valid);
        EXPECT_EQ(Number(tower, n_colour), c.valid ? 65280 : 255);
        EXPECT_DOUBLE_EQ(Number(tower, n_x), c.x);
        EXPECT_DOUBLE_EQ(Number(tower, n_y), c.y);
        StepAt(tower, c.cursorX, c.cursorY, {kLeft});
        if (c.valid) {
            EXPECT_EQ(StateOf(tower), "idle");
        } else {
            EXPECT_EQ(StateOf(tower), "placing") << "select does nothing off the grid";
            EXPECT_EQ(Grid(), grid);
        }
        Call(f_instance_destroy, nullptr, nullptr, tower);
        SetGlobal(n_towers, NewStartGrid());
    }
}

// The start grid's towers stand in row 1 and row 2 of column 2: over them the tower stays where
// it was, and a move from a free cell onto a taken one keeps the free cell's position.
TEST_F(Placement, ATakenCellKeepsTheLastPositionAndRefusesSelect)
{
    const Value tower = Carried(300, 300);
    StepAt(tower, 200, 160);
    EXPECT_FALSE(Get(tower, n_valid));
    EXPECT_EQ(Number(tower, n_colour), 255);
    EXPECT_EQ(Number(tower, n_x), 300) << "never over a free cell: where it was made";
    EXPECT_EQ(Number(tower, n_y), 300);

    StepAt(tower, 130, 230); // column 1, row 2: free
    EXPECT_TRUE(Get(tower, n_valid));
    EXPECT_EQ(Number(tower, n_x), 120);
    EXPECT_EQ(Number(tower, n_y), 240);
    for (const double y : {240.0, 170.0}) {
        SCOPED_TRACE(y);
        StepAt(tower, 230, y, {kLeft}); // column 2, rows 2 and 1: the start towers
        EXPECT_FALSE(Get(tower, n_valid));
        EXPECT_EQ(Number(tower, n_colour), 255);
        EXPECT_EQ(Number(tower, n_x), 120) << "drawn at the free cell's centre";
        EXPECT_EQ(Number(tower, n_y), 240);
        EXPECT_EQ(StateOf(tower), "placing");
        EXPECT_EQ(Cell(1, 1), "free");
        EXPECT_EQ(Cell(2, 1), "free");
    }
}

TEST_F(Placement, SelectOverAFreeCellStandsTheTowerThere)
{
    const Value tower = Carried();
    StepAt(tower, 10, 300, {kLeft}); // column 0, row 3
    EXPECT_EQ(StateOf(tower), "idle");
    EXPECT_EQ(Number(tower, n_x), 40);
    EXPECT_EQ(Number(tower, n_y), 320);
    EXPECT_EQ(Cell(3, 0), "ballista");
    EXPECT_EQ(Grid(), "free free free free free scorpion free free scorpion ballista free free ");
    EXPECT_TRUE(ShopOpen());
    EXPECT_EQ(GlobalNumber(n_gold), 100) << "paid at the purchase";
    EXPECT_EQ(Number(tower, n_attack_cooldown), Number(tower, n_base_attack_cooldown)) << "idle's enter";
    // A press seen by the idle tower changes nothing more.
    StepAt(tower, 100, 100, {kLeft});
    EXPECT_EQ(Cell(0, 1), "free");
}

TEST_F(Placement, RefundAnywhereGivesTheCostBackAndLeavesTheGrid)
{
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{120, 200}, {200, 160}, {500, 20}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const Value tower = Carried();
        const std::string grid = Grid();
        StepAt(tower, x, y, {kRight});
        EXPECT_FALSE(Exists(tower));
        EXPECT_EQ(GlobalNumber(n_gold), 200) << "100 left and the cost of 100 back";
        EXPECT_TRUE(ShopOpen());
        EXPECT_EQ(Grid(), grid);
    }
}

// A refund ends the step: "select" pressed with it over a free cell places nothing where no tower
// stands.
TEST_F(Placement, RefundAndSelectInOneStepOnlyRefund)
{
    const Value tower = Carried();
    const std::string grid = Grid();
    StepAt(tower, 10, 50, {kLeft, kRight});
    EXPECT_FALSE(Exists(tower));
    EXPECT_EQ(GlobalNumber(n_gold), 200);
    EXPECT_TRUE(ShopOpen());
    EXPECT_EQ(Grid(), grid) << "row 0, column 0 stays free";
}

// The placing draw tints the tower lime while it may be placed, red while it may not; the other
// states draw it untinted.
TEST_F(Placement, ThePlacingDrawTintsTheTowerWithItsColour)
{
    const Value tower = Carried();
    RecordDraws();
    for (const auto& [x, y, colour] :
         std::vector<std::tuple<double, double, int32_t>>{{10, 50, 65280}, {200, 160, 255}, {400, 100, 255}}) {
        SCOPED_TRACE(colour);
        StepAt(tower, x, y);
        Draw(tower);
        const std::vector<DrawnSprite> draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].colour, colour);
        EXPECT_EQ(draws[0].sprite, int32_t(Number(tower, n_sprite_index)));
    }
    StepAt(tower, 10, 50, {kLeft});
    Draw(tower);
    EXPECT_EQ(TakeDraws().at(0).colour, kWhite) << "placed: idle's draw";
}

} // namespace
