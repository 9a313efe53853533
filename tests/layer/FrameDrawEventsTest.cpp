// The draw pass's clears around the draw events, on the recording back end: with the room's
// clear-display flag the window colour is cleared right before the first Pre-Draw event runs, so
// what that event draws stays; with no Pre-Draw event it is cleared after the views instead, under
// the application surface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GfxTestCommon.h"
#include "WorldTestSupport.h"
#include "gfx/DrawPass.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Surface.h"
#include "layer/FrameDraw.h"
#include "platform/Gpu.h"
#include "platform/GpuRecording.h"

namespace {

constexpr const char* kBlue = "0,0,1,1";  // the window colour
constexpr const char* kGreen = "0,1,0,1"; // what the Pre-Draw event clears to
constexpr const char* kRed = "1,0,0,1";   // the room's colour, in each view

class FrameDrawEvents : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        GfxTest_ResetGraphicsState(64, 48);
        g_GraphicsDevice.backEnd = "record";
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
        DrawPass_Services().windowColour = [] { return uint32_t(0xFF0000); };
        m_room.m_clearDisplayBuffer = true;
        m_room.m_showBackgroundColour = true;
        m_room.m_backgroundColour = 0x0000FF;
        Gpu_Recording().Clear();
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        DrawPass_Services() = DrawPassServices{};
        DrawPass_Reset();
        Surface_Reset();
        GR_Shutdown();
        Gpu_TestHooks() = GpuTestHooks{};
        Gpu_Recording().Clear();
        // The instances are the test's: the room lets them go before they are deleted.
        while (m_room.m_activeFirst != nullptr) m_room.UnlinkInstance(m_room.m_activeFirst);
        WorldTest::TearDown();
    }

    // The colours of the frame's whole-target clears, in order.
    static std::vector<std::string> Clears()
    {
        std::vector<std::string> colours;
        for (const std::string& text : Gpu_Recording().Texts({"ClearRenderTargetView"}))
            for (const char* colour : {kBlue, kGreen, kRed})
                if (text.find(colour) != std::string::npos) colours.push_back(colour);
        return colours;
    }
};

TEST_F(FrameDrawEvents, APreDrawEventFollowsTheWindowClearAndKeepsWhatItDrew)
{
    CObject& painter = AddObject(0);
    AddEvent(painter, EVENT_DRAW, 76,
             [](PTObjectBase*, PTObjectBase*) { GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, kClearTarget); });
    MakeInstance(0, 100001);
    DrawFrame();
    EXPECT_EQ(Clears(), (std::vector<std::string>{kBlue, kGreen, kRed}));
}

TEST_F(FrameDrawEvents, WithoutAPreDrawEventTheWindowIsClearedAfterTheViews)
{
    AddObject(0);
    MakeInstance(0, 100001);
    DrawFrame();
    EXPECT_EQ(Clears(), (std::vector<std::string>{kRed, kBlue}));
}

} // namespace
