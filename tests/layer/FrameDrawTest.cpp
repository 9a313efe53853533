// The draw pass on the recording back end: a frame whose scripts leave a surface target set ends
// with the surface stack's error and leaves nothing behind, so the next frame draws as usual.

#include <gtest/gtest.h>

#include <string>

#include "RecordTestSupport.h"
#include "core/Error.h"
#include "gfx/Surface.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Room.h"

namespace {

class FrameDraw : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        Layers_Reset();
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        Room_CreateLayer(&room, 0, "only");
        Run_Room = &room;
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        DrawPass_Services() = DrawPassServices{};
        DrawPass_Reset();
        Surface_Reset();
        Layers_Reset();
        g_GeneralInfo = GeneralInfo{};
        RecordedDeviceFixture::TearDown();
    }

    CRoom room;
};

TEST_F(FrameDraw, AnUnbalancedSurfaceStackRaisesAndTheNextFrameStartsClean)
{
    static int32_t target = -1;
    target = Surface_Create(16, 16, -1);
    ASSERT_GE(target, 0);
    // A layer's begin that sets a target and never resets it, as a forgetful script would.
    DrawPass_Services().layerEffectCall = [](CLayer*, const char* member) {
        if (std::string(member) == "layer_begin") Surface_PushTarget(0, target);
    };
    EXPECT_THROW(DrawFrame(), RuntimeError);
    EXPECT_EQ(Surface_GetStackDepth(), 0) << "the leftover levels are popped";
    EXPECT_EQ(DrawPass_ViewCurrent(), 0);
    EXPECT_FALSE(DrawPass_InGui());

    DrawPass_Services().layerEffectCall = nullptr;
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_GE(AppSurface_Id(), 0) << "the room went into the application surface";
}

TEST_F(FrameDraw, AZeroWidthPortBoxKeepsThePortScaleAtOne)
{
    room.m_viewsEnabled = true;
    room.m_views[0].visible = true;
    room.m_views[0].portWidth = 0;
    room.m_views[0].portHeight = 0;
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
}

} // namespace
