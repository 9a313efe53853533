// The camera table's section of a saved game: its bytes, and sections from outside that are
// damaged, which change nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CameraTestSupport.h"
#include "lib/Buffer.h"
#include "runner/data/SaveValues.h"

namespace {

class CameraSection : public CameraTest {
protected:
    // Returns just the bytes written, from the start of the buffer to its cursor.
    std::vector<uint8_t> Saved()
    {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        Cameras().Serialise(&buffer);
        return {buffer.m_data, buffer.m_data + buffer.m_cursor};
    }

    // Reads a section as a load would, installing it only when it is sound.
    bool Load(std::vector<uint8_t> bytes)
    {
        Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
        // The used size is set by hand so that the buffer counts the given bytes as data to read.
        buffer.m_usedSize = int32_t(bytes.size());
        // The failure state lives outside the buffer, so it is cleared first to keep a section
        // refused earlier from affecting this read.
        Save_ClearReadFailure();
        // The section is read into a table of its own and moved in only on success. A refusal
        // returns before Install, so the live cameras aren't touched.
        SavedCameraTable table;
        if (!CCameraManager::ReadSection(&buffer, &table)) return false;
        Cameras().Install(std::move(table));
        return true;
    }

    // Cameras in slots 0, 2 and 5 of a table of 8.
    void ThreeCameras()
    {
        // Needs an empty table, as the ids are taken to be 0 to 5. Camera i starts at x = 10 * i,
        // y = i, so the one in slot 5 has x = 50. Destroying three leaves gaps between the used
        // slots, and 6 and 7 were never filled.
        for (int i = 0; i < 6; ++i) Camera(float(i * 10), float(i), 320, 240);
        for (int32_t id : {1, 3, 4}) Cameras().DestroyCamera(id);
        CCamera* five = Cameras().GetCamera(5);
        five->SetSpeed(2, -1);
        five->SetBorder(16, 8);
        five->SetAngle(30);
        five->SetTarget(100005);
        five->SetUpdateScript(*R(4).get());
        five->SetDirty(true);
    }
};

// Appends the value as 4 raw bytes in the machine's own order; PutF32 does the same for a float's
// bits.
void PutS32(std::vector<uint8_t>& bytes, int32_t value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(&bytes[at], &value, 4);
}

void PutF32(std::vector<uint8_t>& bytes, float value)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(&bytes[at], &value, 4);
}

// The record as the layout gives it, built field by field from the camera's getters.
void PutCamera(std::vector<uint8_t>& bytes, const CCamera& camera)
{
    PutS32(bytes, camera.GetID());
    // The camera has no getter for these two inverses, so they are worked out here. The bytes are
    // compared exactly, which needs Matrix_Invert to give the very bits that were saved.
    Matrix inverseProjection = camera.GetProjMat();
    Matrix_Invert(&inverseProjection);
    Matrix inverseViewProjection = camera.GetViewProjMat();
    Matrix_Invert(&inverseViewProjection);
    for (const Matrix& m : {camera.GetProjMat(), camera.GetViewMat(), camera.GetViewProjMat(), inverseProjection,
                            camera.GetInverseView(), inverseViewProjection})
        for (float value : m.m) PutF32(bytes, value);
    for (float value :
         {camera.GetViewX(), camera.GetViewY(), camera.GetViewWidth(), camera.GetViewHeight(), camera.GetSpeedX(),
          camera.GetSpeedY(), camera.GetBorderX(), camera.GetBorderY(), camera.GetAngle()})
        PutF32(bytes, value);
    PutS32(bytes, camera.GetTarget());
    // Only a script held as a real is written as its number. A method has no number to save and
    // becomes -1, which reads back as no script.
    for (const RValue* script : {&camera.GetBeginScript(), &camera.GetEndScript(), &camera.GetUpdateScript()})
        PutS32(bytes, script->Kind() == VALUE_REAL ? int32_t(script->AsReal()) : -1);
    PutS32(bytes, camera.Is2D() ? 1 : 0);
    PutS32(bytes, camera.IsDirty() ? 1 : 0);
}

// A record takes 448 bytes: 4 for the id, 6 * 64 for the matrices, 9 * 4 for the floats and 6 * 4
// for the target, scripts and flags. With the count and eight slot flags that makes 4 + 32 + 3 *
// 448 = 1380.
TEST_F(CameraSection, ThreeCamerasInATableOfEightAre1380BytesInTheLayout)
{
    ThreeCameras();
    ASSERT_EQ(Cameras().Capacity(), 8);
    std::vector<uint8_t> expected;
    PutS32(expected, 8);
    for (int32_t slot = 0; slot < 8; ++slot) {
        const CCamera* camera = Cameras().GetCamera(slot);
        // An empty slot is only its zero flag with no record after it, so record offsets depend on
        // which earlier slots are used.
        PutS32(expected, camera != nullptr ? 1 : 0);
        if (camera != nullptr) PutCamera(expected, *camera);
    }
    const std::vector<uint8_t> saved = Saved();
    EXPECT_EQ(saved.size(), 1380u);
    EXPECT_EQ(saved, expected);
}

TEST_F(CameraSection, ASavedTableLoadsWithEveryFieldAndNoMethod)
{
    ThreeCameras();
    CCamera* zero = Cameras().GetCamera(0);
    zero->SetBeginScript(
        *MethodOf([](PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**) { return result; }).get());
    const std::vector<uint8_t> saved = Saved();
    Cameras().Reset();
    // This camera sits in slot 0, which the saved table also fills, so an x of 0 after the load
    // proves that it was replaced and not merged.
    Cameras().CreateCamera()->SetViewX(999); // replaced by the load
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Cameras().GetCamera(1), nullptr);
    EXPECT_EQ(Cameras().GetCamera(0)->GetViewX(), 0.0f);
    EXPECT_SAME_VALUE(&Cameras().GetCamera(0)->GetBeginScript(), R(-1).get()) << "a method saves as -1";
    const CCamera* five = Cameras().GetCamera(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetID(), 5);
    EXPECT_EQ(five->GetViewX(), 50.0f);
    EXPECT_EQ(five->GetSpeedX(), 2.0f);
    EXPECT_EQ(five->GetBorderY(), 8.0f);
    EXPECT_EQ(five->GetAngle(), 30.0f);
    EXPECT_EQ(five->GetTarget(), 100005);
    EXPECT_SAME_VALUE(&five->GetUpdateScript(), R(4).get());
    EXPECT_TRUE(five->IsDirty());
    EXPECT_EQ(Saved().size(), saved.size()) << "saved again, the same table";
}

// A negative count is sound, not damaged: the load succeeds and the camera that was live goes.
TEST_F(CameraSection, ACountBelowOneLoadsAnEmptyTable)
{
    Cameras().CreateCamera();
    std::vector<uint8_t> bytes;
    PutS32(bytes, -3);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Cameras().GetCamera(0), nullptr);
}

TEST_F(CameraSection, ADamagedSectionIsRefusedAndEveryCameraStays)
{
    ThreeCameras();
    const std::vector<uint8_t> saved = Saved();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The cuts fall inside the count, right after slot 0's flag, inside slot 2's record (byte 690)
    // and one byte short of the last slot's flag.
    for (size_t cut : {size_t(2), size_t(8), saved.size() / 2, saved.size() - 1})
        cases.push_back({"cut short", {saved.begin(), saved.begin() + long(cut)}});
    const auto poked = [&saved](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = saved;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // Even 400 empty slots would need 4 + 400 * 4 = 1604 bytes, more than the 1380 there are. For
    // a count near 2^31 that product no longer fits an int32_t.
    cases.push_back({"a count past the data", poked(0, 400)});
    cases.push_back({"a count near 2^31", poked(0, INT32_MAX)});
    // A table of 8 has ids 0 to 7, so 8 is the smallest one that is too large.
    cases.push_back({"an id past the count", poked(8, 8)}); // slot 0's record starts at 8
    cases.push_back({"an id of 2^31 - 10", poked(8, INT32_MAX - 9)});
    cases.push_back({"a negative id", poked(8, -2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_EQ(Cameras().Capacity(), 8);
        for (int32_t id : {0, 2, 5}) EXPECT_NE(Cameras().GetCamera(id), nullptr) << id;
        EXPECT_EQ(Cameras().GetCamera(5)->GetAngle(), 30.0f);
    }
    // Equal bytes after all the cases show that no field of any camera moved, beyond the few
    // checked in the loop.
    EXPECT_EQ(Saved(), saved);
}

} // namespace
