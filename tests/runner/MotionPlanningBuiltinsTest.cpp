// The motion-planning front ends through the function table, as compiled code calls them: the
// refused grid size, the missing path raised before anything moves, instances marked by their
// object, a route and the planners' steps for self, and the settings' floor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCallSupport.h"
#include "CollisionTestSupport.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/builtins/MotionBuiltins.h"
#include "runner/world/CPath.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "sim/MotionGrid.h"
#include "sim/MotionPlanning.h"

namespace {

// Sets up two kinds of object: 0 is a one-pixel mover and 1 a solid 16-pixel wall. Grids, paths
// and the potential settings are shared by the whole program, so TearDown resets all three before
// the base class cleans up.
class MotionPlanningBuiltins : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        RegisterMotionFunctions();
        AddObject(0).m_spriteIndex = AddSprite(1, 1, SpriteBox{0, 0, 0, 0});
        CObject& wall = AddObject(1);
        wall.m_spriteIndex = Square16();
        wall.m_flags |= OBJECT_SOLID;
    }
    void TearDown() override
    {
        MPGrid_FreeAll();
        Path_FreeAll();
        Motion_ResetPotentialSettings();
        CollisionTest::TearDown();
    }

    double Call(const char* name, std::vector<double> args, PTObjectBase* self = nullptr)
    {
        return CallBuiltin(name, std::move(args), self);
    }
    std::string Raised(const char* name, std::vector<double> args, PTObjectBase* self = nullptr)
    {
        return RaisedBy(name, std::move(args), self);
    }
};

TEST_F(MotionPlanningBuiltins, RefusalsAndMissingPaths)
{
    CInstance* me = MakeInstance(0, 100001, 0, 0);
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    };
    // The third size is 67108864 cells, over the limit although each number is fine alone. In the
    // mp_grid_path case grid 0 does not exist either, yet the missing path 3 is what gets
    // reported. The planners could all take a first step toward (10, 0), so an unchanged position
    // shows that the path is checked first.
    const Case cases[] = {
        {"mp_grid_create", {0, 0, 4, 4, 0, 16}, "mp_grid_create() - invalid grid size"},
        {"mp_grid_create", {0, 0, -4, 4, 16, 16}, "mp_grid_create() - invalid grid size"},
        {"mp_grid_create", {0, 0, 8192, 8192, 1, 1}, "mp_grid_create() - invalid grid size"},
        {"mp_grid_path", {0, 3, 0, 0, 8, 8, 1}, "Trying to assign to a non-existing path."},
        {"mp_linear_path", {3, 10, 0, 4, 0}, "Trying to assign to a non-existing path."},
        {"mp_linear_path_object", {3, 10, 0, 4, 1}, "Trying to assign to a non-existing path."},
        {"mp_potential_path", {3, 10, 0, 4, 2, 0}, "Trying to assign to a non-existing path."},
        {"mp_potential_path_object", {3, 10, 0, 4, 2, 1}, "Trying to assign to a non-existing path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Raised(c.name, c.args, me), c.message);
        EXPECT_EQ(me->m_x, 0) << "nothing moved";
    }
    EXPECT_EQ(MPGrid_CountInUse(nullptr, nullptr), 0);
}

TEST_F(MotionPlanningBuiltins, GridsAndPlannersForSelf)
{
    const double grid = Call("mp_grid_create", {0, 0, 4, 1, 16, 16});
    EXPECT_EQ(grid, 0);
    // The wall covers 32 to 48, which is cell 2 of this one-row grid and nothing else.
    MakeInstance(1, 100002, 32, 0);
    MakeInstance(1, 100003, 16, 0)->SetDeactivated(true); // cell 1, passed over
    Call("mp_grid_add_instances", {grid, 1, 0});
    EXPECT_EQ(Call("mp_grid_get_cell", {grid, 2, 0}), -1) << "the wall's cell";
    EXPECT_EQ(Call("mp_grid_get_cell", {grid, 1, 0}), 0);
    const int32_t path = Path_Add();
    EXPECT_EQ(Call("mp_grid_path", {grid, double(path), 8, 8, 56, 8, 0}), 0) << "the wall cuts the row";
    Call("mp_grid_clear_cell", {grid, 2, 0});
    EXPECT_EQ(Call("mp_grid_path", {grid, double(path), 8, 8, 56, 8, 0}), 1);
    // From 8 to 56 the route crosses cells 0 to 3, giving x values of 8, 24, 40 and 56.
    EXPECT_EQ(Path_Get(path)->GetNumPoints(), 4) << "the start, two centres, the goal";

    CInstance* me = MakeInstance(0, 100001, 0, 0);
    // Returns 0 because one step of 4 does not reach 10; the instance has still moved.
    EXPECT_EQ(Call("mp_linear_step", {10, 0, 4, 0}, me), 0);
    EXPECT_EQ(me->m_x, 4);
    // A step of 30 from 4 would end at 34, inside the wall, so the instance stays where it is.
    EXPECT_EQ(Call("mp_linear_step_object", {40, 0, 30, 1}, me), 0) << "toward the wall's object";
    EXPECT_EQ(me->m_x, 4) << "the wall is in the way";
    // Replaces the four points of the earlier route with 4, 8, 12, 16 and 20. Planning does not
    // move the instance, and the next call depends on that: from (4, 0) the goal (4, 8) is 8 away,
    // within its step of 10, so it arrives and returns 1.
    EXPECT_EQ(Call("mp_linear_path", {double(path), 20, 0, 4, 0}, me), 1);
    EXPECT_EQ(Path_Get(path)->GetNumPoints(), 5) << "4 to 20 in steps of 4";
    EXPECT_EQ(Call("mp_potential_step", {4, 8, 10, 1}, me), 1);
    EXPECT_EQ(me->m_y, 8);
    EXPECT_EQ(Call("mp_linear_step", {10, 0, 4, 0}, nullptr), 0) << "self is no instance";
    // The first three settings are raised to at least 1, even the fraction 0.5, while the last is
    // a plain switch.
    Call("mp_potential_settings", {0, -1, 0.5, 0});
    EXPECT_EQ(Motion_PotentialSettings().maxRotation, 1);
    EXPECT_EQ(Motion_PotentialSettings().rotationStep, 1);
    EXPECT_EQ(Motion_PotentialSettings().lookAhead, 1);
    EXPECT_FALSE(Motion_PotentialSettings().rotateOnSpot);
}

} // namespace
