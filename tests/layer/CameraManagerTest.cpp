// The camera table: slots and their reuse, lookups through the caches, the active and default
// cameras, copies for rooms and what room end keeps of them.

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "runner/data/format/RoomFormat.h"
#include "runner/world/ScriptContext.h"

namespace {

using CameraTable = CameraTest;

// Creation scans for the first empty slot, so ids run from 0 in order. The fifth camera no longer
// fits in 4 slots, and doubling gives the 8 checked here. Emptying slot 3 makes the next creation
// take 3 rather than 5.
TEST_F(CameraTable, CamerasTakeTheFirstEmptySlotAndTheTableDoubles)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(Cameras().CreateCamera()->GetID());
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Cameras().Capacity(), 8);
    Cameras().DestroyCamera(3);
    EXPECT_EQ(Cameras().GetCamera(3), nullptr);
    EXPECT_EQ(Cameras().CreateCamera()->GetID(), 3) << "slot 3 is the first empty one";
    // Creation also moves the last hit to the new camera's slot. SetFirstReusableSlotFromLastHit
    // depends on this.
    EXPECT_EQ(Cameras().LastHit(), 3);
}

// The first reusable slot is a floor for the search, which keeps ids given out before it from
// passing to later cameras. With the floor at 2 and slots 0 and 2 empty, the next two cameras get
// 2 and 3, and 0 stays empty.
TEST_F(CameraTable, SlotsBelowTheFirstReusableOneAreNotTakenAgain)
{
    for (int i = 0; i < 3; ++i) Cameras().CreateCamera();
    Cameras().SetFirstReusableSlotFromLastHit(); // as after the rooms are read: slot 2
    EXPECT_EQ(Cameras().FirstReusableSlot(), 2);
    Cameras().DestroyCamera(0);
    Cameras().DestroyCamera(2);
    EXPECT_EQ(Cameras().CreateCamera()->GetID(), 2);
    EXPECT_EQ(Cameras().CreateCamera()->GetID(), 3);
}

// The active camera has to be forgotten when it is destroyed, or GetActiveCamera would hand out a
// dead pointer. Id -1 is accepted too and also means that no camera is active.
TEST_F(CameraTable, DestroyingTheActiveCameraLeavesNone)
{
    CCamera* camera = Cameras().CreateCamera();
    Cameras().SetActiveCamera(camera->GetID());
    EXPECT_EQ(Cameras().GetActiveCamera(), camera);
    Cameras().DestroyCamera(camera->GetID());
    EXPECT_EQ(Cameras().GetActiveCamera(), nullptr);
    Cameras().SetActiveCamera(-1);
    EXPECT_EQ(Cameras().GetActiveCamera(), nullptr);
}

// Entry 0 holds the default camera and entry n + 1 the camera of view n, so view 2 is read at
// entry 3.
TEST_F(CameraTable, TheViewEntriesServeLookupsAndNeverOutliveTheirCameras)
{
    Cameras().CreateDefaultCamera();
    CCamera* viewCamera = Cameras().CreateCamera();
    // The id must be in the room before CreateScriptInstance, which is the call that fills the
    // entries here.
    m_room->m_views[2].cameraId = viewCamera->GetID();
    Cameras().CreateScriptInstance();
    EXPECT_EQ(Cameras().ViewCameraEntry(0), Cameras().GetCamera(Cameras().DefaultCameraId()));
    EXPECT_EQ(Cameras().ViewCameraEntry(3), viewCamera);
    EXPECT_EQ(Cameras().GetCamera(viewCamera->GetID()), viewCamera);

    // Without a current room the refresh leaves the entries alone, but not one that is deleted.
    Run_Room = nullptr;
    // With Run_Room null no refresh can clear the entry, so DestroyCamera has to null it itself.
    // The default camera took slot 0, which puts the view's camera in slot 1.
    Cameras().DestroyCamera(viewCamera->GetID());
    EXPECT_EQ(Cameras().ViewCameraEntry(3), nullptr);
    EXPECT_EQ(Cameras().GetCamera(1), nullptr);
    EXPECT_NE(Cameras().ViewCameraEntry(0), nullptr);
}

// AddCamera takes ownership and stores the camera under the id given, growing the table when the
// id lies past its end. The lambda writes the id into the view's x, so a later lookup tells which
// call filled a slot.
TEST_F(CameraTable, PlacingByIdGrowsTheTableAndLetsGoWhatNamesNoSlot)
{
    auto placed = [](int32_t id) {
        auto camera = std::make_unique<CCamera>();
        camera->SetViewX(float(id));
        Cameras().AddCamera(std::move(camera), id);
    };
    placed(5);
    EXPECT_EQ(Cameras().Capacity(), 21) << "past twice the capacity: id + 16";
    ASSERT_NE(Cameras().GetCamera(5), nullptr);
    EXPECT_EQ(Cameras().GetCamera(5)->GetID(), 5);
    placed(5); // replaces the camera there
    // Id -1 asks for the first empty slot, which is 0 here, so the camera found there has x = -1.
    placed(-1);
    EXPECT_EQ(Cameras().GetCamera(0)->GetViewX(), -1.0f);
    // A negative id other than -1, or one no table can reach, keeps nothing (and leaks nothing).
    for (int32_t id : {-2, -100, INT32_MAX - 5}) {
        placed(id);
        EXPECT_EQ(Cameras().Capacity(), 21) << id;
    }
}

TEST_F(CameraTable, AViewRecordMakesAnOrthographicCameraAndACopyCarriesEverything)
{
    RoomViewRecord record;
    record.viewX = 10;
    record.viewY = 20;
    record.viewWidth = 320;
    record.viewHeight = 240;
    record.hborder = 16;
    record.vborder = 8;
    record.hspeed = 4;
    record.vspeed = -1;
    record.objectToFollow = 3;
    // A null record gives null and not an empty camera, so callers have to check the result.
    EXPECT_EQ(Cameras().CreateFromRoomView(nullptr), nullptr);
    CCamera* source = Cameras().CreateFromRoomView(&record);
    EXPECT_EQ(source->GetViewWidth(), 320.0f);
    EXPECT_EQ(source->GetBorderX(), 16.0f);
    EXPECT_EQ(source->GetSpeedY(), -1.0f);
    EXPECT_EQ(source->GetTarget(), 3);
    // Element 12 of the inverse view is the eye's x, the middle of the view: 10 + 320 / 2 = 170.
    EXPECT_NEAR(source->GetInverseView().m[12], 170.0f, 1e-3f);
    EXPECT_FALSE(source->IsRoomCopy());
    source->SetUpdateScript(*R(12).get());

    EXPECT_EQ(Cameras().CloneCamera(99), nullptr);
    CCamera* copy = Cameras().CloneCamera(source->GetID());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetID(), source->GetID());
    EXPECT_TRUE(copy->IsRoomCopy());
    EXPECT_FALSE(copy->IsDirty());
    EXPECT_EQ(copy->GetViewY(), 20.0f);
    EXPECT_EQ(copy->GetSpeedX(), 4.0f);
    EXPECT_EQ(copy->GetTarget(), 3);
    EXPECT_SAME_VALUE(&copy->GetUpdateScript(), R(12).get());
    // The matrices are compared exactly because a copy takes them over as they are, and it starts
    // out not dirty.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->GetViewProjMat().m[i], source->GetViewProjMat().m[i]);
    // The second argument decides whether the copy is marked as a room's, which ClearRoomCameras
    // goes by. Left out, it marks the copy.
    EXPECT_FALSE(Cameras().CloneCamera(source->GetID(), false)->IsRoomCopy());
}

// What goes at room end is decided by the room copy and keep marks, not by slot. All four cameras
// sit at or above the reusable floor of 0, yet only the unkept room copy is dropped.
TEST_F(CameraTable, RoomEndDropsTheRoomsCopiesThatAreNotKeptAndTheScriptInstance)
{
    CCamera* definition = Cameras().CreateCamera();
    Cameras().SetFirstReusableSlotFromLastHit();
    const int32_t dropped = Cameras().CloneCamera(definition->GetID())->GetID();
    const int32_t kept = Cameras().CloneCamera(definition->GetID())->GetID();
    const int32_t scripts = Cameras().CreateCamera()->GetID();
    Cameras().GetCamera(kept)->SetKeep(true);
    Cameras().CreateScriptInstance();
    ASSERT_NE(ScriptContext_Get(SCRIPT_CONTEXT_CAMERA), nullptr);

    Cameras().ClearRoomCameras();
    EXPECT_EQ(Cameras().GetCamera(dropped), nullptr);
    EXPECT_NE(Cameras().GetCamera(kept), nullptr);
    EXPECT_NE(Cameras().GetCamera(scripts), nullptr) << "a script's camera is no room's";
    EXPECT_NE(Cameras().GetCamera(definition->GetID()), nullptr);
    EXPECT_FALSE(Cameras().HasScriptInstance());
    EXPECT_EQ(ScriptContext_Get(SCRIPT_CONTEXT_CAMERA), nullptr);

    Cameras().ClearRoomCameras(true); // the game's end: kept copies go too
    EXPECT_EQ(Cameras().GetCamera(kept), nullptr);
    EXPECT_NE(Cameras().GetCamera(scripts), nullptr);
}

// An id with no camera is refused with false and the earlier default stays, so a bad id can't
// leave the views-off frame without a camera.
TEST_F(CameraTable, TheDefaultCameraIsOnlyEverAnExistingOne)
{
    Cameras().CreateDefaultCamera();
    EXPECT_EQ(Cameras().DefaultCameraId(), 0);
    EXPECT_FALSE(Cameras().SetDefaultCameraId(7));
    EXPECT_EQ(Cameras().DefaultCameraId(), 0);
    const int32_t other = Cameras().CreateCamera()->GetID();
    EXPECT_TRUE(Cameras().SetDefaultCameraId(other));
    EXPECT_EQ(Cameras().DefaultCameraId(), other);
}

} // namespace
