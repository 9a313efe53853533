// Path following through the path queries, with straight paths installed by the test: starting
// absolute and relative, a refused scale, the four end actions, speed 0, orientation, the
// point speed and a scale of 0.

#include <cmath>

#include "WorldTestSupport.h"
#include "runner/world/PathQuery.h"

namespace {

// Path 0: (0, 0) to (100, 0) at full speed; path 1: the same at half speed; path 2: no length.
bool Exists(int32_t path)
{
    return path >= 0 && path <= 2;
}
float Length(int32_t path)
{
    // Path 2 exists but has no length, which lets a test tell that refusal from the one for an
    // unknown path.
    return path == 2 ? 0.0f : 100.0f;
}
float SpeedAt(int32_t path, float)
{
    return path == 1 ? 50.0f : 100.0f;
}
void PointAt(int32_t path, float f, float* x, float* y)
{
    *x = path == 2 ? 0.0f : 100.0f * f;
    *y = 0.0f;
}

// Replaces the global path queries with the four functions above, so following is tested without a
// path table.
class PathFollow : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PathQueries queries;
        queries.exists = Exists;
        queries.length = Length;
        queries.speedAt = SpeedAt;
        queries.pointAt = PointAt;
        PathQuery_Set(queries);
        AddObject(0);
        m_walker = MakeInstance(0, 100001, 10, 20);
    }
    void TearDown() override
    {
        // Empty queries go back in, so later tests do not find these paths.
        PathQuery_Set(PathQueries{});
        WorldTest::TearDown();
    }
    // Dereferences the record unchecked, so a path must have been started on the walker, or its
    // record asked for, beforehand.
    const PathAndTimeline& Path() const { return *m_walker->PathRecordIfAny(); }

    CInstance* m_walker = nullptr;
};

TEST_F(PathFollow, StartingPlacesTheInstance)
{
    // The arguments are path, speed, scale, orientation, relative and end action. A negative speed
    // starts at position 1 and runs towards 0.
    m_walker->StartPath(0, -4, 1, 0, false, 0);
    EXPECT_EQ(Path().pathIndex, 0);
    EXPECT_EQ(Path().pathPosition, 1.0f);
    EXPECT_EQ(m_walker->m_x, 100.0f) << "absolute, backwards: at the last point";
    // The origin of 100 is where the start above left the walker, so these two calls depend on
    // their order.
    m_walker->StartPath(0, 2, 1, 0, true, 0);
    EXPECT_EQ(Path().pathXOrigin, 100.0f) << "relative: the origin is the position";
    // A negative scale is refused, yet the speed and scale are still stored. Only the index of -1
    // says that no path is followed.
    m_walker->StartPath(0, 3, -1, 0, true, 0);
    EXPECT_EQ(Path().pathIndex, -1);
    EXPECT_EQ(Path().pathSpeed, 3.0f);
    EXPECT_EQ(Path().pathScale, -1.0f);
    m_walker->StartPath(2, 3, 1, 0, true, 0);
    EXPECT_EQ(Path().pathIndex, -1) << "a path of no length";
    m_walker->StartPath(7, 3, 1, 0, true, 0);
    EXPECT_EQ(Path().pathIndex, -1) << "no such path";
}

TEST_F(PathFollow, EndActions)
{
    struct Case {
        const char* name;
        int32_t action;
        float speed;
        float from;
        bool ended;
        float position;
        float speedAfter;
        int32_t index;
        float x;
    };
    // A speed of 2 on 100 pixels is a step of 0.02, so 0.99 goes past the end. Restarting returns
    // to x = 0. Continuing also returns to position 0 but moves the origin by the path's extent,
    // so x stays 100. Reversing keeps position 1 and negates the speed.
    const Case cases[] = {
        {"stop", 0, 2, 0.99f, true, 1, 2, -1, 100},
        {"restart", 1, 2, 0.99f, true, 0, 2, 0, 0},
        {"continue", 2, 2, 0.99f, true, 0, 2, 0, 100},
        {"reverse", 3, 2, 1.0f, true, 1, -2, 0, 100},
        {"speed 0 never ends", 0, 0, 1.0f, false, 1, 0, 0, 100},
        {"an unknown action stops", 9, 2, 0.99f, true, 1, 2, -1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_walker->SetPosition(0, 0);
        m_walker->StartPath(0, c.speed, 1, 0, false, c.action);
        // Set after the start, which places the position itself, so that a single step reaches the
        // end.
        m_walker->PathRecord().pathPosition = c.from;
        EXPECT_EQ(m_walker->AdvancePath(), c.ended);
        EXPECT_FLOAT_EQ(Path().pathPosition, c.position);
        EXPECT_EQ(Path().pathSpeed, c.speedAfter);
        EXPECT_EQ(Path().pathIndex, c.index);
        EXPECT_FLOAT_EQ(m_walker->m_x, c.x);
    }
    // Continuing keeps going right: the next step starts from the shifted origin.
    m_walker->SetPosition(0, 0);
    m_walker->StartPath(0, 2, 1, 0, false, 2);
    m_walker->PathRecord().pathPosition = 0.99f;
    m_walker->AdvancePath();
    // The first step ends the path and shifts the origin to 100. This one covers 2 pixels from
    // there, giving 102.
    m_walker->AdvancePath();
    EXPECT_FLOAT_EQ(m_walker->m_x, 102.0f);
}

TEST_F(PathFollow, OrientationPointSpeedAndScale)
{
    m_walker->StartPath(0, 50, 1, 90, true, 0);
    m_walker->SetPosition(0, 0);
    // The relative start took its origin from the walker's place at that time. Zeroing it leaves
    // only the turned offset: 50 pixels along the path.
    m_walker->PathRecord().pathXOrigin = 0;
    m_walker->PathRecord().pathYOrigin = 0;
    m_walker->AdvancePath();
    // The cosine of 90 degrees does not come out as exactly 0 in floating point, hence the
    // tolerance.
    EXPECT_NEAR(m_walker->m_x, 0.0f, 1e-4) << "turned a quarter counter-clockwise";
    EXPECT_FLOAT_EQ(m_walker->m_y, -50.0f) << "up the screen";
    // Following moves the position directly and leaves the instance's own speed alone.
    EXPECT_EQ(m_walker->m_speed, 0.0f);

    m_walker->StartPath(1, 10, 1, 0, true, 0);
    m_walker->AdvancePath();
    // Speed 10 at a point speed of 50 percent covers 5 of the 100 pixels.
    EXPECT_FLOAT_EQ(Path().pathPosition, 0.05f) << "half the point speed, half the step";

    m_walker->StartPath(0, 10, 1, 0, true, 0);
    // Written into the record after the start, so that it is AdvancePath that meets the 0.
    m_walker->PathRecord().pathScale = 0;
    const float x = m_walker->m_x, y = m_walker->m_y;
    EXPECT_FALSE(m_walker->AdvancePath());
    EXPECT_EQ(m_walker->m_x, x) << "a scale of 0 does not move";
    EXPECT_EQ(m_walker->m_y, y);
    EXPECT_TRUE(std::isfinite(m_walker->m_x));
}

} // namespace
