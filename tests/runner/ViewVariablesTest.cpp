// The legacy view variables and the drawing's cull rectangle: writing what a view shows marks the
// rectangle stale, so the next cull is computed from the current matrices again.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/BuiltinVariables.h"
#include "core/RValue.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/InstanceVariables.h"
#include "runner/world/Room.h"

namespace {

class ViewVariables : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        InstanceVariables_Register();
        GlobalVariables_Register();
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        RecordedDeviceFixture::TearDown();
    }

    // Whether writing the variable made the cull rectangle stale: the world cull is brought up to
    // date under the identity, the world matrix then moved without a word to the cull, and only
    // a stale rectangle takes the move at the next update.
    static bool MarksStale(const char* name)
    {
        const Matrix identity = Matrix_Identity();
        Matrix moved = identity;
        moved.m[12] = -100.0f;
        GR_SetMatrix(eMatrixWorld, &identity);
        GR_SetCullRect(0, 0, 10, 10, 0);
        GR_CullRect_Update();
        GR_SetMatrix(eMatrixWorld, &moved);
        RValue value;
        RValue_MakeReal(&value, 5);
        SetBuiltinVariable(nullptr, FindBuiltinVariable(name), 0, &value);
        GR_CullRect_Update();
        return GR_GetWorldCullRect().left != 0.0f;
    }
};

TEST_F(ViewVariables, WritingWhatAViewShowsMarksTheCullRectangleStaleWithOrWithoutARoom)
{
    struct Case {
        const char* name;
        bool stale;
    };
    const Case cases[] = {
        {"view_xview", true},   {"view_yview", true},    {"view_wview", true},    {"view_hview", true},
        {"view_angle", true},   {"view_xport", true},    {"view_yport", true},    {"view_wport", true},
        {"view_hport", true},   {"view_hborder", false}, {"view_visible", false}, {"view_object", false},
        {"view_hspeed", false}, {"background_x", false},
    };
    CRoom room;
    for (CRoom* current : {static_cast<CRoom*>(nullptr), &room}) {
        Run_Room = current;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (current != nullptr ? " in a room" : " without a room"));
            EXPECT_EQ(MarksStale(c.name), c.stale);
        }
    }
    EXPECT_EQ(room.m_views[0].viewX, 5.0f);
}

} // namespace
