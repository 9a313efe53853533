// The straight-line and potential-field planners as tables of cases on instances of small
// sprites: directions, a step onto a free or occupied goal, a path stopped by a wall, the turn
// limit and the turn on the spot, the settings' floor, a factor below 1, and the step limit of a
// path computation toward a far goal in tiny steps.
#include "sim/MotionPlanning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "runner/world/CPath.h"
#include "runner/world/Object.h"

namespace {

// The first three are the object indices that SetUp fills in the table. kAll is the object
// argument of the calls that name no single object, and the flag after it then chooses between
// solid instances only and every instance.
constexpr int32_t kMover = 0, kWall = 1, kMarker = 2;
constexpr int32_t kAll = -3;

class MotionPlanning : public CollisionTest {
protected:
    // Each test starts with three objects and no instances. Rows create the instances they need
    // through Make, so whatever a row leaves in place can still block the rows after it.
    void SetUp() override
    {
        CollisionTest::SetUp();
        // The potential-field settings are global to the planner, not part of a call or an
        // instance. They are reset both here and in TearDown, so a test that changes them cannot
        // alter the steps of the next one.
        Motion_ResetPotentialSettings();
        // A 1 x 1 mover, a solid 16 x 16 wall, a 16 x 16 marker that is not solid.
        AddObject(kMover).m_spriteIndex = AddSprite(1, 1, SpriteBox{0, 0, 0, 0});
        CObject& wall = AddObject(kWall);
        wall.m_spriteIndex = Square16();
        wall.m_flags |= OBJECT_SOLID;
        AddObject(kMarker).m_spriteIndex = Square16();
    }
    void TearDown() override
    {
        Motion_ResetPotentialSettings();
        CollisionTest::TearDown();
    }

    // Takes a fresh id from m_nextId on each call, so a table can create a mover or a wall per row
    // without two instances sharing an id.
    CInstance* Make(int32_t object, float x, float y) { return MakeInstance(object, m_nextId++, x, y); }

    int32_t m_nextId = 100001;
};

// Turns a path into short strings so that a table row can list its points as text. "%g" drops
// trailing zeros, so 4.0f becomes "4" and the point (4, 0) reads "4,0". The speed is checked on
// the way, which is why the paths here are seeded with points of speed 100 too.
std::vector<std::string> Points(const CPath& path)
{
    std::vector<std::string> points;
    for (int32_t i = 0; i < path.GetNumPoints(); ++i) {
        const PathPoint& p = path.GetPoint(i);
        EXPECT_EQ(p.speed, 100.0f);
        char text[48];
        std::snprintf(text, sizeof(text), "%g,%g", p.x, p.y);
        points.push_back(text);
    }
    return points;
}

TEST_F(MotionPlanning, DirectionsAreCounterClockwiseWithYDown)
{
    struct Case {
        float x2, y2, direction;
    };
    // Up on the screen is a negative y, so (0, -5) is 90 and (0, 5) is 270. Two equal points have
    // no direction and give 0, and the diagonal down to the right gives 315, not -45.
    const Case cases[] = {{0, 0, 0}, {0, -5, 90}, {0, 5, 270}, {5, 0, 0}, {-5, 0, 180}, {5, -5, 45}, {5, 5, 315}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x2) + "," + std::to_string(c.y2));
        EXPECT_FLOAT_EQ(Motion_PointDirection(0, 0, c.x2, c.y2), c.direction);
    }
}

TEST_F(MotionPlanning, StraightLineSteps)
{
    // A result of true means that the walk is over, not that the goal was reached. An occupied
    // goal within one step also gives true, while the mover stays at 0.
    struct Case {
        const char* name;
        float wallX; // a solid wall's left edge (its top at -8), none when NaN
        float markerX;
        float goalX, step;
        int32_t object;
        bool all;
        bool result;
        float x, direction;
    };
    // NaN stands for "no instance" because any ordinary number, 0 included, is a usable x. It has
    // to be tested with std::isnan, since NaN compares unequal even to itself.
    const float none = std::nanf("");
    const Case cases[] = {
        {"a free step", none, none, 10, 4, kAll, false, false, 4, 0},
        {"a step backward toward a goal behind", none, none, -10, 4, kAll, false, false, -4, 180},
        {"a free goal within a step", none, none, 3, 4, kAll, false, true, 3, 0},
        {"an occupied goal within a step", 2, none, 3, 4, kAll, false, true, 0, 90},
        {"at the goal", none, none, 0, 4, kAll, false, true, 0, 90},
        {"a marker does not stop solid-only steps", none, 2, 3, 4, kAll, false, true, 3, 0},
        {"a marker stops steps of all", none, 2, 3, 4, kAll, true, true, 0, 90},
        {"a marker stops steps of its object", none, 2, 3, 4, kMarker, true, true, 0, 90},
        {"a wall does not stop steps of the marker's object", 2, none, 3, 4, kMarker, true, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* me = Make(kMover, 0, 0);
        // The start direction is one that no move along this horizontal line can produce. A row
        // that expects 90 therefore shows that the call left the direction alone, and a row that
        // expects 0 or 180 shows that the step set it.
        me->SetDirection(90);
        // With its top at -8 and a height of 16, the wall spans the line y = 0 that the mover
        // walks on. At a left edge of 2 it covers the goal at 3 but not the start at 0.
        CInstance* wall = std::isnan(c.wallX) ? nullptr : Make(kWall, c.wallX, -8);
        CInstance* marker = std::isnan(c.markerX) ? nullptr : Make(kMarker, c.markerX, -8);
        EXPECT_EQ(Motion_LinearStep(me, c.goalX, 0, c.step, c.object, c.all), c.result);
        EXPECT_EQ(me->m_x, c.x);
        EXPECT_EQ(me->m_y, 0);
        EXPECT_EQ(me->m_direction, c.direction);
        // Instances stay in the room for the whole test. Without moving them far off, the wall of
        // one row would block the next row's goal near the origin.
        for (CInstance* gone : {me, wall, marker})
            if (gone != nullptr) gone->SetPosition(-10000, -10000);
    }
}

TEST_F(MotionPlanning, StraightLinePaths)
{
    // The points are the complete path expected after the call. Rows that are walked begin with
    // the start and add one point per step, and the last step is shortened to land on the goal: 8
    // to 10 with a step of 4.
    struct Case {
        const char* name;
        float wallX;
        float goalX, step;
        bool result;
        std::vector<std::string> points;
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"an open line", none, 10, 4, true, {"0,0", "4,0", "8,0", "10,0"}},
        {"a wall ahead: up to the last free place", 20, 60, 4, false, {"0,0", "4,0", "8,0", "12,0", "16,0"}},
        {"an occupied goal within a step: the path ends at the goal", 2, 3, 4, true, {"0,0", "3,0"}},
        {"a step of 0", none, 10, 0, false, {"9,9"}},
        {"a negative step", none, 10, -4, false, {"9,9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* me = Make(kMover, 0, 0);
        me->SetDirection(90);
        CInstance* wall = std::isnan(c.wallX) ? nullptr : Make(kWall, c.wallX, -8);
        CPath path;
        // This point shows whether the call cleared the path. Rows with a usable step lose it and
        // begin at "0,0"; rows with a step of 0 or less are refused before the path is touched and
        // still hold "9,9".
        path.AddPoint(9, 9, 100);
        EXPECT_EQ(Motion_LinearPath(me, &path, c.goalX, 0, c.step, kAll, false), c.result);
        EXPECT_EQ(Points(path), c.points);
        // The planner tries its steps with the instance itself, so position and direction must
        // both be restored, whether or not the goal was reached.
        EXPECT_EQ(me->m_x, 0) << "put back";
        EXPECT_EQ(me->m_direction, 90);
        for (CInstance* gone : {me, wall})
            if (gone != nullptr) gone->SetPosition(-10000, -10000);
    }
    // A null path is a plain failure, even though the line to the goal is open.
    EXPECT_FALSE(Motion_LinearPath(Make(kMover, 0, 0), nullptr, 10, 0, 4, kAll, false));
}

TEST_F(MotionPlanning, PathComputationsStopAfterTheStepLimit)
{
    // A goal 100,000 pixels away in steps of 0.01 would take 10^7 steps.
    CInstance* me = Make(kMover, 0, 0);
    // Both planners share the one limit, so the same goal and step are run through each. The fifth
    // argument of the potential version is its factor, 2 here, which the straight line does not
    // have.
    for (bool potential : {false, true}) {
        SCOPED_TRACE(potential ? "potential field" : "straight line");
        CPath path;
        const bool found = potential ? Motion_PotentialPath(me, &path, 100000, 0, 0.01f, 2, kAll, false)
                                     : Motion_LinearPath(me, &path, 100000, 0, 0.01f, kAll, false);
        EXPECT_FALSE(found);
        EXPECT_EQ(path.GetNumPoints(), kMotionMaxPathSteps + 1) << "the start and each step";
        // The last point must lie near 1000, which takes about 100,000 steps of 0.01. This shows
        // that the walk advanced up to the limit instead of standing still and adding equal
        // points.
        EXPECT_GT(path.GetPoint(kMotionMaxPathSteps).x, 999.0f);
        EXPECT_EQ(me->m_x, 0) << "put back";
    }
}

TEST_F(MotionPlanning, PotentialFieldSteps)
{
    // Straight toward a free goal, then onto it.
    CInstance* me = Make(kMover, 0, 0);
    // The steps go 0, 4, 8, 10. The first two return false because the goal is still ahead; from 8
    // the remaining 2 is less than a step, so the third lands exactly on 10 and returns true.
    EXPECT_FALSE(Motion_PotentialStep(me, 10, 0, 4, kAll, false));
    EXPECT_EQ(me->m_x, 4);
    EXPECT_EQ(me->m_direction, 0);
    EXPECT_FALSE(Motion_PotentialStep(me, 10, 0, 4, kAll, false));
    EXPECT_TRUE(Motion_PotentialStep(me, 10, 0, 4, kAll, false));
    EXPECT_EQ(me->m_x, 10);
    EXPECT_TRUE(Motion_PotentialStep(me, 10, 0, 4, kAll, false)) << "at the goal";
    // An occupied goal within a step: true, and no move.
    CInstance* wall = Make(kWall, 12, -8);
    // The mover stands at 10 and the goal at 13 is within a step of 4, but the wall begins at 12
    // and covers it.
    EXPECT_TRUE(Motion_PotentialStep(me, 13, 0, 4, kAll, false));
    EXPECT_EQ(me->m_x, 10);
    wall->SetPosition(-10000, -10000);

    // Facing right with the goal straight up: no step turns more than 30 degrees.
    me->SetPosition(0, 0);
    me->SetDirection(0);
    float previous = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Motion_PotentialStep(me, 0, -1000, 4, kAll, false));
        // The plain difference is too large when the direction crosses 0: from 350 to 10 it is
        // 340, and the line below makes it 20.
        float turn = std::fabs(me->m_direction - previous);
        if (turn > 180) turn = 360 - turn;
        EXPECT_LE(turn, 30.0f + 1e-3f);
        if (i == 0) {
            EXPECT_FLOAT_EQ(me->m_direction, 30) << "the goal's direction less 60, the first within 30";
        }
        previous = me->m_direction;
    }
    // At no more than 30 a step, the quarter turn from 0 to 90 needs at least three steps, so six
    // leave room for it. The tolerance is needed because the mover drifts to the right while
    // turning, which puts the goal slightly past 90.
    EXPECT_NEAR(me->m_direction, 90, 10) << "turned toward the goal";

    // Boxed in (inside a wall, every place blocked): a turn of 30 on the spot each step.
    CInstance* boxed = Make(kMover, 500, 500);
    Make(kWall, 492, 492);
    boxed->SetDirection(350);
    // The turn adds 30 and wraps at 360: 350 becomes 20, then 50, then 80. It keeps going past 0,
    // the direction of the goal at x 600, so it is not a turn toward the goal.
    for (float expected : {20.0f, 50.0f, 80.0f}) {
        EXPECT_FALSE(Motion_PotentialStep(boxed, 600, 500, 4, kAll, false));
        EXPECT_FLOAT_EQ(boxed->m_direction, expected);
        EXPECT_EQ(boxed->m_x, 500);
    }
    // The last argument is the switch for the turn on the spot. The boxed mover then keeps both
    // its place and the 80 it had reached.
    Motion_SetPotentialSettings(30, 10, 3, false);
    EXPECT_FALSE(Motion_PotentialStep(boxed, 600, 500, 4, kAll, false));
    EXPECT_FLOAT_EQ(boxed->m_direction, 80) << "no turn on the spot when switched off";
}

TEST_F(MotionPlanning, PotentialFieldPathsAndSettings)
{
    // The count includes the start: 0 to 20 in steps of 4 is five steps and six points. The rows
    // that fail at once end with a count of 1, the same count the path had before the call.
    struct Case {
        const char* name;
        float startX, goalX, step, factor;
        bool result;
        size_t points;
    };
    const Case cases[] = {
        {"an open line", 0, 20, 4, 2, true, 6},
        {"a factor of 0.5 fails at once", 0, 20, 4, 0.5f, false, 1},
        {"a step of 0 fails at once", 0, 20, 0, 2, false, 1},
        // Inside a wall nothing moves: 101 passes without progress, each adding the same point.
        {"boxed in", 500, 600, 4, 2, false, 102},
    };
    // One wall serves all rows. It spans x from 492, so it encloses the start at 500 and is far
    // from the rows that walk between 0 and 20.
    Make(kWall, 492, -8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* me = Make(kMover, c.startX, 0);
        CPath path;
        path.AddPoint(9, 9, 100);
        EXPECT_EQ(Motion_PotentialPath(me, &path, c.goalX, 0, c.step, c.factor, kAll, false), c.result);
        EXPECT_EQ(size_t(path.GetNumPoints()), c.points);
        if (c.result) {
            EXPECT_EQ(Points(path), (std::vector<std::string>{"0,0", "4,0", "8,0", "12,0", "16,0", "20,0"}));
        }
        EXPECT_EQ(me->m_x, c.startX) << "put back";
        EXPECT_EQ(me->m_direction, 0);
        me->SetPosition(-10000, -10000);
    }
    // Each of the three numbers is below the floor in its own way, zero, negative and a fraction,
    // and each is raised to 1.
    Motion_SetPotentialSettings(0, -5, 0.5f, false);
    // This refers to the live settings, not to a copy, so the second call below is visible through
    // it without asking again.
    const PotentialSettings& s = Motion_PotentialSettings();
    EXPECT_EQ(s.maxRotation, 1);
    EXPECT_EQ(s.rotationStep, 1);
    EXPECT_EQ(s.lookAhead, 1);
    EXPECT_FALSE(s.rotateOnSpot);
    Motion_SetPotentialSettings(45, 15, 2, true);
    EXPECT_EQ(s.maxRotation, 45);
    EXPECT_EQ(s.rotationStep, 15);
    EXPECT_EQ(s.lookAhead, 2);
}

} // namespace
