// The camera and view built-ins as scripts call them: results, argument counts, matrices,
// targets, the default camera, and the views of the current room.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CameraTestSupport.h"
#include "core/Array.h"

namespace {

using CameraBuiltins = CameraTest;

// A new array value; the test's collector world frees it.
TV NewArray()
{
    return TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
}

TEST_F(CameraBuiltins, CreateViewFillsWhatIsGivenAndDefaultsTheRest)
{
    // Four arguments are the fewest the function takes; the loop below reads back the defaults for
    // the others: speeds and target -1, angle and borders 0.
    const double id = Number(Call("camera_create_view", {R(0), R(0), R(640), R(360)}));
    struct Case {
        const char* getter;
        double expected;
    };
    for (const Case& c :
         {Case{"camera_get_view_width", 640}, Case{"camera_get_view_height", 360}, Case{"camera_get_view_speed_x", -1},
          Case{"camera_get_view_speed_y", -1}, Case{"camera_get_view_border_x", 0}, Case{"camera_get_view_border_y", 0},
          Case{"camera_get_view_angle", 0}, Case{"camera_get_view_target", -1}}) {
        SCOPED_TRACE(c.getter);
        EXPECT_EQ(Number(Call(c.getter, {R(id)})), c.expected);
    }
    // After position and size come the angle (15), the target (3), the two speeds (2, 4) and the
    // two borders (6, 8). The eleventh argument, 99, follows the last setting and does not make
    // the call raise.
    const double full = Number(
        Call("camera_create_view", {R(10), R(20), R(100), R(50), R(15), R(3), R(2), R(4), R(6), R(8), R(99)}));
    EXPECT_EQ(Number(Call("camera_get_view_angle", {R(full)})), 15);
    EXPECT_EQ(Number(Call("camera_get_view_speed_y", {R(full)})), 4);
    EXPECT_EQ(Number(Call("camera_get_view_border_y", {R(full)})), 8);
    EXPECT_FALSE(Cameras().GetCamera(int32_t(full))->IsDirty()) << "built at once";
}

TEST_F(CameraBuiltins, WrongArgumentCountsRaiseEachBuiltinsOwnMessage)
{
    // Makes sure a camera exists, so the errors below concern the argument count alone.
    Call("camera_create");
    struct Case {
        const char* name;
        std::vector<TV> args;
        const char* message;
    };
    // camera_set_view_pos is tried with one argument too few and one too many, as it takes an
    // exact count, while camera_create_view has only a minimum.
    const Case cases[] = {
        {"camera_create", {R(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {R(0), R(0), R(640)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_set_view_pos", {R(0), R(1)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_set_view_pos", {R(0), R(1), R(2), R(3)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_destroy", {}, "camera_destroy() - wrong number of arguments"},
        {"camera_get_view_x", {R(0), R(0)}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_mat", {R(0)}, "camera_set_view_mat() - wrong number of arguments"},
        // A wrong count raises before the camera is looked up.
        {"camera_apply", {R(55), R(1)}, "camera_apply() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TV> args = c.args;
        EXPECT_EQ(RaisedText([&] { CallBuiltinByName(c.name, args); }), c.message);
    }
}

// No camera is created here, so id 7 is unknown. Each function then answers the number -1 and
// raises nothing, even camera_get_view_mat, which otherwise returns an array.
TEST_F(CameraBuiltins, AMissingCameraAnswersMinusOneAndChangesNothing)
{
    for (const char* name : {"camera_get_view_x", "camera_get_view_mat", "camera_apply", "camera_destroy",
                             "camera_get_begin_script", "camera_get_view_target"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Number(Call(name, {R(7)})), -1);
    }
    EXPECT_EQ(Number(Call("camera_set_view_pos", {R(7), R(1), R(2)})), -1);
}

TEST_F(CameraBuiltins, PositionSizeAndAngleRebuildOnTheNextMatrixRead)
{
    const double id = Number(Call("camera_create_view", {R(0), R(0), R(640), R(360)}));
    Call("camera_set_view_pos", {R(id), R(100), R(50)});
    // Setting the position only marks the camera; its matrices stay out of date until one of them
    // is read.
    EXPECT_TRUE(Cameras().GetCamera(int32_t(id))->IsDirty());
    TV view = Call("camera_get_view_mat", {R(id)});
    ASSERT_EQ(view.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_Length(view.get()->AsArray()), 16);
    const Matrix& rebuilt = Cameras().GetCamera(int32_t(id))->GetViewMat();
    EXPECT_FALSE(Cameras().GetCamera(int32_t(id))->IsDirty());
    // Exact equality holds because the floats are only widened to doubles on their way into the
    // array.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Array_Element(view.get()->AsArray(), i)->AsReal(), rebuilt.m[i]);
    // The inverse view holds the camera's centre, so x is the new left edge plus half the width:
    // 100 + 640 / 2 = 420.
    EXPECT_NEAR(Cameras().GetCamera(int32_t(id))->GetInverseView().m[12], 420, 1e-3);

    TV projection = Call("camera_get_proj_mat", {R(id)});
    // The script receives the projection as the device uses it, so the comparison is with
    // DeviceProjection.
    const Matrix device = Cameras().GetCamera(int32_t(id))->DeviceProjection();
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Array_Element(projection.get()->AsArray(), i)->AsReal(), device.m[i]);
    EXPECT_LT(Array_Element(projection.get()->AsArray(), 5)->AsReal(), 0) << "y flipped for the device";

    Call("camera_set_view_speed", {R(id), R(3), R(4)});
    Call("camera_set_view_border", {R(id), R(5), R(6)});
    EXPECT_FALSE(Cameras().GetCamera(int32_t(id))->IsDirty()) << "speeds and borders move nothing";
}

TEST_F(CameraBuiltins, AMatrixOfOtherThanSixteenEntriesRaisesAndChangesNothing)
{
    const double id = Number(Call("camera_create_view", {R(0), R(0), R(640), R(360)}));
    // A copy and not a reference, since a reference would follow a change and make the comparison
    // below pass regardless.
    const Matrix before = Cameras().GetCamera(int32_t(id))->GetViewMat();
    TV fifteen = NewArray();
    // Filled with 2 so that entries taken over before the length check would show up in the view
    // matrix.
    for (int i = 0; i < 15; ++i) ArrayValue_Push(fifteen.get(), R(2).get());
    EXPECT_EQ(RaisedText([&] {
                  Call("camera_set_view_mat", {R(id), fifteen});
              }),
              "camera_set_view_mat() - must be 16 entries in array");
    // A value that is no array has its own message, separate from the one for a wrong length.
    EXPECT_EQ(RaisedText([&] {
                  Call("camera_set_proj_mat", {R(id), R(3)});
              }),
              "camera_set_proj_mat() - array invalid (has it been created properly?)");
    const Matrix& after = Cameras().GetCamera(int32_t(id))->GetViewMat();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], before.m[i]);

    // Sixteen entries set the matrix, and a perspective projection makes the camera 3D.
    TV sixteen = NewArray();
    // Entries 0, 5, 10 and 15 are 1, which is the identity matrix.
    for (int i = 0; i < 16; ++i) ArrayValue_Push(sixteen.get(), R(i % 5 == 0 ? 1 : 0).get());
    TV perspective = NewArray();
    // Entry 11 is 1 and entry 15 stays 0, so w is taken from z; that is what makes this projection
    // a perspective one.
    for (int i = 0; i < 16; ++i)
        ArrayValue_Push(perspective.get(), R(i == 0 || i == 5 || i == 10 || i == 11 ? 1 : 0).get());
    Call("camera_set_view_mat", {R(id), sixteen});
    EXPECT_EQ(Cameras().GetCamera(int32_t(id))->GetViewMat().m[12], 0.0f);
    Call("camera_set_proj_mat", {R(id), perspective});
    EXPECT_FALSE(Cameras().GetCamera(int32_t(id))->Is2D());
}

TEST_F(CameraBuiltins, ATargetReadsBackAsAnInstanceReferenceOrMinusOne)
{
    const double id = Number(Call("camera_create"));
    Call("camera_set_view_target", {R(id), R(100005)});
    TV target = Call("camera_get_view_target", {R(id)});
    EXPECT_EQ(target.get()->Kind(), VALUE_REF);
    // The reference carries the instance id in its low bits below fixed upper bits, so the whole
    // payload is compared and not just the id.
    EXPECT_EQ(uint64_t(target.get()->RawPayload()), 0x7FF8000000000000ull | 100005u);
    // Clearing the target changes the kind of the answer as well: a plain number -1, not a
    // reference.
    Call("camera_set_view_target", {R(id), R(-1)});
    EXPECT_EQ(Number(Call("camera_get_view_target", {R(id)})), -1);
}

TEST_F(CameraBuiltins, ScriptsComeBackAsStoredAndOnlyScriptValuesAreTaken)
{
    const double id = Number(Call("camera_create"));
    // A script that was never set reads as -1.
    EXPECT_EQ(Number(Call("camera_get_update_script", {R(id)})), -1);
    TV method = MethodOf([](PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**) { return result; });
    Call("camera_set_begin_script", {R(id), method});
    TV back = Call("camera_get_begin_script", {R(id)});
    EXPECT_EQ(back.get()->Kind(), VALUE_OBJECT);
    // The getter returns the very method object that was stored, not a copy of it.
    EXPECT_EQ(back.get()->AsObject(), method.get()->AsObject());
    // A string is refused even if it looks like a script's name; the setter does not look names
    // up.
    EXPECT_EQ(RaisedText([&] {
                  Call("camera_set_end_script", {R(id), TV::String("scr_end")});
              }),
              "camera_set_end_script :: invalid script reference");
}

TEST_F(CameraBuiltins, TheDefaultCameraIsChosenOnlyAmongExistingCameras)
{
    Cameras().CreateDefaultCamera();
    EXPECT_EQ(Number(Call("camera_get_default")), 0);
    const double other = Number(Call("camera_create"));
    // The id was valid a moment ago, so this shows that camera_set_default checks whether the
    // camera exists now.
    Call("camera_destroy", {R(other)});
    TV kept = Call("camera_set_default", {R(other)});
    EXPECT_EQ(kept.get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number(Call("camera_get_default")), 0) << "a destroyed id keeps the previous default";

    Call("camera_destroy", {R(0)});
    EXPECT_EQ(Cameras().DefaultCameraId(), 0) << "destroying the default camera leaves its id";
    // The stored id is still 0, but the built-in also checks that the camera exists, so scripts
    // see -1. A new default can still be chosen afterwards.
    EXPECT_EQ(Number(Call("camera_get_default")), -1);
    const double next = Number(Call("camera_create"));
    Call("camera_set_default", {R(next)});
    EXPECT_EQ(Number(Call("camera_get_default")), next);
}

TEST_F(CameraBuiltins, TheActiveCameraIsTheOneTheDrawPassSet)
{
    EXPECT_EQ(Number(Call("camera_get_active")), -1);
    const double id = Number(Call("camera_create"));
    // Set directly on the manager, in place of a draw pass.
    Cameras().SetActiveCamera(int32_t(id));
    EXPECT_EQ(Number(Call("camera_get_active")), id);
    Call("camera_apply", {R(id)});
    EXPECT_EQ(Number(Call("camera_get_active")), id) << "applying leaves the active camera";
    Call("camera_destroy", {R(id)});
    // Destroying the active camera leaves scripts with -1 and not with a stale id.
    EXPECT_EQ(Number(Call("camera_get_active")), -1);
}

using ViewBuiltins = CameraTest;

TEST_F(ViewBuiltins, TheViewsOfTheCurrentRoomThroughTheirVariables)
{
    const double camera = Number(Call("camera_create"));
    // The camera id is rounded to a whole number, so the added 0.4 disappears.
    Call("view_set_camera", {R(2), R(camera + 0.4)});
    EXPECT_EQ(m_room->m_views[2].cameraId, int32_t(camera));
    EXPECT_EQ(Number(Call("view_get_camera", {R(2)})), camera);

    // The flag is rounded before it is tested: 0.6 becomes 1 and shows the view, while 0.5 becomes
    // 0 and hides it.
    Call("view_set_visible", {R(0), R(0.6)});
    EXPECT_EQ(Number(Call("view_get_visible", {R(0)})), 1);
    Call("view_set_visible", {R(0), R(0.5)});
    EXPECT_EQ(Number(Call("view_get_visible", {R(0)})), 0) << "0.5 rounds to 0";

    Call("view_set_xport", {R(0), R(12.5)});
    EXPECT_EQ(Number(Call("view_get_xport", {R(0)})), 12) << "ties to even";
    EXPECT_EQ(Number(Call("view_get_xport", {R(9)})), 12) << "index 9 reads view 0";
    // An index outside the views falls back to view 0 for writing too, here from below with -1.
    Call("view_set_hport", {R(-1), R(99)});
    EXPECT_EQ(m_room->m_views[0].portHeight, 99);
    Call("view_set_surface_id", {R(3), R(4)});
    EXPECT_EQ(Number(Call("view_get_surface_id", {R(3)})), 4);
}

TEST_F(ViewBuiltins, PortsAreClampedToWholeNumbersBeforeTheyAreStored)
{
    struct Case {
        double value;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double outside the int32 range is undefined in C++, so the value has to be
    // limited first: 3e9 becomes 2147483647, and NaN, which has no nearest limit, becomes 0.
    // Camera ids follow the same rule as port sizes.
    for (const Case& c : {Case{3e9, INT32_MAX}, Case{-3e9, INT32_MIN}, Case{nan, 0}, Case{inf, INT32_MAX},
                          Case{-inf, INT32_MIN}, Case{1e300, INT32_MAX}}) {
        SCOPED_TRACE(c.value);
        Call("view_set_wport", {R(1), R(c.value)});
        EXPECT_EQ(m_room->m_views[1].portWidth, c.expected);
        Call("view_set_camera", {R(1), R(c.value)});
        EXPECT_EQ(m_room->m_views[1].cameraId, c.expected);
    }
}

TEST_F(ViewBuiltins, WithoutARoomGettersAnswerAndSettersStoreNothing)
{
    Run_Room = nullptr;
    // The camera getter answers 0 without a room, unlike the other getters here, which answer -1.
    EXPECT_EQ(Number(Call("view_get_camera", {R(0)})), 0);
    EXPECT_EQ(Number(Call("view_get_visible", {R(0)})), -1);
    EXPECT_EQ(Number(Call("view_get_yport", {R(0)})), -1);
    EXPECT_EQ(Number(Call("view_get_surface_id", {R(0)})), -1);
    // The setter has no view to write to; it still returns undefined and does not raise.
    TV result = Call("view_set_yport", {R(0), R(5)});
    EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);
}

} // namespace
