// A camera on its own: its matrices and the rectangle it culls by, following a target, its
// scripts and the event_object they see.

#include <gtest/gtest.h>

#include <cmath>

#include "CameraTestSupport.h"
#include "core/Error.h"
#include "gfx/MatrixStore.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/ScriptContext.h"

namespace {

// Allows 0.001 on each value, because the rectangle is worked back from float matrices and needn't
// come out exact.
void ExpectRect(const CameraViewRect& rect, float x, float y, float width, float height, float angle)
{
    EXPECT_NEAR(rect.x, x, 1e-3f);
    EXPECT_NEAR(rect.y, y, 1e-3f);
    EXPECT_NEAR(rect.width, width, 1e-3f);
    EXPECT_NEAR(rect.height, height, 1e-3f);
    EXPECT_NEAR(rect.angle, angle, 1e-3f);
}

// Compares exactly, since a camera that was never built, or was given identity on purpose, holds
// the plain 0 and 1 values.
bool IsIdentity(const Matrix& m)
{
    const Matrix identity = Matrix_Identity();
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != identity.m[i]) return false;
    return true;
}

bool AllFinite(const Matrix& m)
{
    for (float value : m.m)
        if (!std::isfinite(value)) return false;
    return true;
}

using CameraMatrices = CameraTest;

// Identity matrices leave points as they are, so the camera sees the clip square from -1 to 1:
// corner -1, -1 and size 2 by 2. Such a camera can be applied without first being given a size.
TEST_F(CameraMatrices, ANewCameraIsIdentityAndCullsTheClipSquare)
{
    CCamera* camera = Cameras().CreateCamera();
    EXPECT_TRUE(IsIdentity(camera->GetViewMat()));
    EXPECT_TRUE(IsIdentity(camera->GetProjMat()));
    EXPECT_TRUE(IsIdentity(camera->GetViewProjMat()));
    EXPECT_EQ(camera->GetViewWidth(), 0.0f);
    EXPECT_EQ(camera->GetSpeedX(), 0.0f);
    EXPECT_EQ(camera->GetBorderX(), 0.0f);
    EXPECT_EQ(camera->GetTarget(), -1);
    EXPECT_TRUE(camera->Is2D());
    EXPECT_FALSE(camera->IsDirty());
    camera->Apply();
    ExpectRect(camera->ViewRect(), -1, -1, 2, 2, 0);
    // Apply also hands the rectangle to the graphics state. The cull rectangle there is wider than
    // the view: its sides lie near 1.999 where the view ends at 1.
    const View2D view = GR_GetView2D();
    EXPECT_EQ(view.x, -1.0f);
    EXPECT_EQ(view.w, 2.0f);
    const CullRect cull = GR_GetViewCullRect();
    EXPECT_NEAR(cull.left, -1.999f, 1e-4f);
    EXPECT_NEAR(cull.right, 1.999f, 1e-4f);
}

// The rectangle keeps its unturned corner and size and gives the turn separately, counted the
// other way round and brought into 0 to 360: 30 becomes 330, -90 becomes 90, and 180 stays.
TEST_F(CameraMatrices, AnOrthographicCameraCullsItsRectangleAndItsTurnAsDegreesAround)
{
    struct Case {
        float angle;
        float expected;
    };
    for (const Case& c : {Case{0, 0}, Case{30, 330}, Case{-90, 90}, Case{180, 180}}) {
        SCOPED_TRACE(c.angle);
        CCamera* camera = Cameras().CreateCamera();
        camera->SetViewX(100);
        camera->SetViewY(50);
        camera->SetViewWidth(640);
        camera->SetViewHeight(360);
        camera->SetAngle(c.angle);
        // The setters only store values. Marking the camera dirty is what makes Apply rebuild the
        // matrices from them, and Apply clears the mark.
        camera->SetDirty(true);
        camera->Apply();
        EXPECT_FALSE(camera->IsDirty()) << "applied cameras are rebuilt first";
        ExpectRect(camera->ViewRect(), 100, 50, 640, 360, c.expected);
        EXPECT_TRUE(camera->Is2D()) << "a turn about z stays 2D";
    }
}

// Points are row vectors, so column 1 of each row feeds the clip y. Negating elements 1, 5, 9 and
// 13 therefore flips y and leaves the other axes and the camera's own projection alone.
TEST_F(CameraMatrices, TheDeviceProjectionIsTheProjectionWithYFlipped)
{
    CCamera* camera = Camera(0, 0, 640, 360);
    const Matrix device = camera->DeviceProjection();
    const Matrix& p = camera->GetProjMat();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(device.m[row * 4 + column], column == 1 ? -p.m[row * 4 + column] : p.m[row * 4 + column]);
}

// Element 11 carries depth into w, and a value other than 0 there marks a projection as
// perspective. RebuildMatrices looks at the current projection to choose its kind, so a
// perspective camera stays one when it is moved.
TEST_F(CameraMatrices, AProjectionWithPerspectiveMakesRebuildsPerspectiveWithTheEyeAViewWidthAway)
{
    CCamera* camera = Camera(100, 50, 640, 360);
    Matrix projection = camera->GetProjMat();
    projection.m[11] = 1.0f;
    camera->SetProjMat(projection);
    EXPECT_FALSE(camera->Is2D());
    camera->SetViewX(200);
    camera->SetDirty(true);
    camera->RebuildMatrices();
    const Matrix& eye = camera->GetInverseView();
    // The eye is over the middle of the view, at 200 + 320 = 520 and 50 + 180 = 230, and a view
    // width of 640 back along z.
    EXPECT_NEAR(eye.m[12], 200 + 320, 1e-2f);
    EXPECT_NEAR(eye.m[13], 50 + 180, 1e-2f);
    EXPECT_NEAR(eye.m[14], -640, 1e-2f);
    EXPECT_NE(camera->GetProjMat().m[11], 0.0f);
    // A perspective camera culls by the whole room.
    ExpectRect(camera->ViewRect(), 0, 0, 1000, 800, 0);
}

// The eye's distance is the view width, which is 0 for a camera whose width was never set. The
// rebuild then falls back to identity for both matrices, and Apply passes only finite numbers on
// to culling.
TEST_F(CameraMatrices, APerspectiveRebuildOfAnEmptyWidthGivesIdentityNotInfinities)
{
    CCamera* camera = Cameras().CreateCamera();
    Matrix projection = Matrix_Identity();
    projection.m[11] = 1.0f;
    projection.m[15] = 0.0f;
    camera->SetProjMat(projection);
    camera->SetViewHeight(100);
    camera->RebuildMatrices();
    EXPECT_TRUE(IsIdentity(camera->GetViewMat()));
    EXPECT_TRUE(IsIdentity(camera->GetProjMat()));
    camera->Apply();
    const CameraViewRect rect = camera->ViewRect();
    for (float value : {rect.x, rect.y, rect.width, rect.height, rect.angle}) EXPECT_TRUE(std::isfinite(value));
    const CullRect cull = GR_GetViewCullRect();
    for (float value : {cull.left, cull.top, cull.right, cull.bottom}) EXPECT_TRUE(std::isfinite(value));
}

// Scaling z by 0 makes the determinant 0, so there is no inverse to compute. The inverse view is
// then the matrix itself, which keeps infinities out of whatever is worked out from it.
TEST_F(CameraMatrices, ASingularMatrixIsItsOwnInverse)
{
    CCamera* camera = Cameras().CreateCamera();
    Matrix flat = Matrix_Identity();
    flat.m[10] = 0.0f;
    camera->SetViewMat(flat);
    EXPECT_EQ(camera->GetInverseView().m[10], 0.0f);
    EXPECT_TRUE(AllFinite(camera->GetInverseView()));
}

using CameraFollowing = CameraTest;

// The view moves only as far as needed to bring the floored target back inside the borders, by at
// most the speed, where -1 sets no limit. The result is then held to the room.
TEST_F(CameraFollowing, TheViewFollowsItsTargetWithinBordersSpeedsAndTheRoom)
{
    struct Case {
        const char* name;
        float viewWidth;
        float border;
        float speed;
        float targetX;
        int32_t roomWidth;
        float expectedX;
    };
    // In the first case 300.7 floors to 300, less the border of 50 gives 250. In the second the
    // right border edge is 100 - 10 = 90, so a target at 95 is 5 past it. In the fifth the room's
    // right side is the limit that wins: 200 - 300 = -100. In the last the view would go to 3 - 10
    // = -7 and stops at 0.
    const Case cases[] = {
        {"a border of half the width centres on the floored x", 100, 50, -1, 300.7f, 1000, 250},
        {"5 past the border edge at speed 3 moves 3", 100, 10, 3, 95, 1000, 3},
        {"5 past the border edge at speed -1 moves the whole way", 100, 10, -1, 95, 1000, 5},
        {"inside the borders nothing moves", 100, 10, -1, 50, 1000, 0},
        {"a view wider than the room ends at a negative x", 300, 0, -1, 150, 200, -100},
        {"never left of the room", 100, 10, -1, 3, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_room->m_width = c.roomWidth;
        // The instance count goes into the id because targets from earlier cases are still in the
        // room, and a shared id could lead to the wrong one.
        CInstance* target = AddInstance(100005 + int32_t(m_instances.size()), c.targetX, 40);
        CCamera* camera = Camera(0, 0, c.viewWidth, 80);
        camera->SetBorder(c.border, 0);
        camera->SetSpeed(c.speed, -1);
        camera->SetTarget(target->m_id);
        ASSERT_TRUE(camera->Update());
        EXPECT_EQ(camera->GetViewX(), c.expectedX);
        EXPECT_EQ(camera->GetViewY(), 0.0f);
        // Update has to rebuild the matrices after a move, or drawing would still use the old
        // place. The eye's x is the view's x plus half its width.
        EXPECT_NEAR(camera->GetInverseView().m[12], c.expectedX + c.viewWidth / 2, 1e-3f) << "rebuilt where it went";
    }
}

// Each of the three flags is enough by itself to stop following, so they are set one at a time and
// cleared again. An id with no instance behaves the same, and in all these cases the view stays
// where it was.
TEST_F(CameraFollowing, ATargetThatIsGoneOrDeactivatedIsNotFollowed)
{
    CInstance* target = AddInstance(100009, 500, 40);
    CCamera* camera = Camera(0, 0, 100, 80);
    camera->SetBorder(50, 0);
    camera->SetSpeed(-1, -1);
    camera->SetTarget(100009);
    for (uint32_t flag :
         {uint32_t(INSTANCE_DESTROYED), uint32_t(INSTANCE_DEACTIVATED), uint32_t(INSTANCE_DESTROY_PENDING)}) {
        target->m_instanceFlags |= flag;
        camera->Update();
        EXPECT_EQ(camera->GetViewX(), 0.0f) << flag;
        target->m_instanceFlags &= ~flag;
    }
    camera->SetTarget(100099); // no such instance
    camera->Update();
    EXPECT_EQ(camera->GetViewX(), 0.0f);
    camera->SetTarget(100009);
    camera->Update();
    // The border of 50 centres the view on the target: 500 - 50 = 450.
    EXPECT_EQ(camera->GetViewX(), 450.0f) << "followed once it counts again";
}

// Having an update script set is enough to switch following off, even when the script leaves the
// view alone. Setting it to -1 brings following back with the same target, borders and speeds.
TEST_F(CameraFollowing, AnUpdateScriptTakesThePlaceOfFollowingUntilItIsMinusOne)
{
    AddInstance(100005, 500, 40);
    CCamera* camera = Camera(0, 0, 100, 80);
    camera->SetBorder(50, 0);
    camera->SetSpeed(-1, -1);
    camera->SetTarget(100005);
    camera->SetUpdateScript(*R(7).get());
    camera->Update();
    EXPECT_EQ(camera->GetViewX(), 0.0f);
    camera->SetUpdateScript(*R(-1).get());
    camera->Update();
    EXPECT_EQ(camera->GetViewX(), 450.0f);
}

// What the camera scripts saw.
struct ScriptSeen {
    int calls = 0;
    int32_t eventObject = 0;
    PTObjectBase* self = nullptr;
};
// CameraScript is a plain function and can't capture anything, so what it saw and what it should
// do pass through these statics. SetUp resets them before each test.
ScriptSeen s_seen;
int32_t s_destroyId = -1;
bool s_raise = false;

RValue* CameraScript(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    ++s_seen.calls;
    // The event object is read during the call, because it is put back by the time the test gets
    // control again.
    s_seen.eventObject = g_EventObject;
    s_seen.self = self;
    // Destroying the camera and filling its slot at once is the hardest case for the caller: a
    // lookup by id succeeds again but finds a different camera.
    if (s_destroyId >= 0) {
        CameraManager_Get().DestroyCamera(s_destroyId);
        CameraManager_Get().CreateCamera(); // the freed slot taken again at once
    }
    // Raising comes last, so the call is already recorded when the error leaves the script.
    if (s_raise) PTError("raised by a camera script");
    return result;
}

class CameraScripts : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        s_seen = {};
        s_destroyId = -1;
        s_raise = false;
    }
};

// RunBeginScript puts the camera's id in g_EventObject for the length of the call. The 77 stands
// for the value of an event already running, which must come back however the script ends.
TEST_F(CameraScripts, AScriptRunsOnTheScriptInstanceWithEventObjectSetAndPutBack)
{
    CCamera* camera = Cameras().CreateCamera();
    camera->SetBeginScript(*MethodOf(CameraScript).get());
    g_EventObject = 77;
    EXPECT_TRUE(camera->RunBeginScript());
    EXPECT_EQ(s_seen.calls, 1);
    EXPECT_EQ(s_seen.eventObject, camera->GetID());
    EXPECT_EQ(g_EventObject, 77);
    EXPECT_FALSE(camera->RunEndScript()) << "-1: no script";
    EXPECT_EQ(s_seen.calls, 1);

    s_raise = true;
    EXPECT_THROW(camera->RunBeginScript(), RuntimeError);
    EXPECT_EQ(g_EventObject, 77) << "put back when the script raises";
}

// A method needs an instance as its self, and one is normally made at room start. Without a room
// RunEndScript makes it on demand and puts it in the camera script context, so later scripts find
// the same one. Its instance id is 0.
TEST_F(CameraScripts, AMethodBeforeTheFirstRoomStartGetsAScriptInstanceMadeForIt)
{
    Run_Room = nullptr;
    ASSERT_FALSE(Cameras().HasScriptInstance());
    CCamera* camera = Cameras().CreateCamera();
    camera->SetEndScript(*MethodOf(CameraScript).get());
    camera->RunEndScript();
    ASSERT_NE(s_seen.self, nullptr);
    EXPECT_EQ(s_seen.self, static_cast<PTObjectBase*>(Cameras().ScriptInstance()));
    EXPECT_EQ(ScriptContext_Get(SCRIPT_CONTEXT_CAMERA), s_seen.self);
    EXPECT_EQ(static_cast<CInstance*>(s_seen.self)->m_id, 0);
}

TEST_F(CameraScripts, ACameraItsOwnUpdateScriptDestroysIsNotTouchedAfterwards)
{
    AddInstance(100005, 500, 40);
    CCamera* camera = Camera(0, 0, 100, 80);
    camera->SetTarget(100005);
    camera->SetUpdateScript(*MethodOf(CameraScript).get());
    s_destroyId = camera->GetID();
    // The id is kept because the camera pointer is dead once the update returns. UpdateCamera goes
    // by id and reports false when the camera it started with is gone, even though the slot is
    // filled again.
    const int32_t id = camera->GetID();
    EXPECT_FALSE(Cameras().UpdateCamera(id)) << "gone after its script";
    EXPECT_EQ(s_seen.calls, 1);
    // The slot's new camera is another one, left as it was made.
    ASSERT_NE(Cameras().GetCamera(id), nullptr);
    EXPECT_EQ(Cameras().GetCamera(id)->GetViewX(), 0.0f);
}

// The setter checks the kind and raises under its own function's name, so a bad script is reported
// where it is set and not when a frame runs. Accepted values are stored in the kind they came in,
// not turned into reals.
TEST_F(CameraScripts, OnlyRealsWholeNumbersBoolsAndMethodsAreScripts)
{
    CCamera* camera = Cameras().CreateCamera();
    EXPECT_EQ(RaisedText([&] { camera->SetBeginScript(*TV::String("scr").get()); }),
              "camera_set_begin_script :: invalid script reference");
    EXPECT_EQ(RaisedText([&] { camera->SetUpdateScript(*TV::Undefined().get()); }),
              "camera_set_update_script :: invalid script reference");
    for (const TV& value : {TV::Real(3), TV::Int32(3), TV::Int64(3), TV::Bool(1)}) {
        EXPECT_EQ(RaisedText([&] { camera->SetEndScript(*value.get()); }), "(no error)");
        EXPECT_SAME_VALUE(&camera->GetEndScript(), value.get());
    }
    // The proxy is there to keep a method alive for the collector, so a camera that has only held
    // numbers has none.
    EXPECT_EQ(camera->Proxy(), nullptr) << "numbers need no proxy";
}

} // namespace
