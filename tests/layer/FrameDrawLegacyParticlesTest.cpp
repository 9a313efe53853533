// Rooms without layers draw the particle systems by depth among their instances: each system
// depth before the first instance below it, the greatest first, and those below every instance
// after the last.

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
#include "runner/data/GeneralInfo.h"

namespace {

// Draw events and the particle hooks append to one shared list, so its order is the order in which
// the frame drew them. The fixture answers the draw pass's depth queries from a plain list of
// system depths, which stands in for real particle systems. Each case swaps that list, empties the
// log, draws one frame and compares the two orders.
std::vector<std::string> s_drawn;
std::vector<float> s_systemDepths;

class FrameDrawLegacyParticles : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedInfo = g_GeneralInfo;
        // Set before any frame is drawn and put back in TearDown, since the general info is global
        // and later tests read it.
        g_GeneralInfo.majorVersion = 1;
        GfxTest_ResetGraphicsState(64, 48);
        g_GraphicsDevice.backEnd = "record";
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
        s_drawn.clear();
        DrawPassServices& pass = DrawPass_Services();
        // The greatest depth is the next one below a bound higher than any depth used here.
        pass.particleMaxDepth = [] { return NextBelow(1e30f); };
        pass.particleNextDepthBelow = NextBelow;
        pass.drawParticlesAtDepth = [](float depth) { s_drawn.push_back("systems " + std::to_string(int(depth))); };
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        DrawPass_Services() = DrawPassServices{};
        DrawPass_Reset();
        Surface_Reset();
        GR_Shutdown();
        Gpu_Recording().Clear();
        while (m_room.m_activeFirst != nullptr) m_room.UnlinkInstance(m_room.m_activeFirst);
        g_GeneralInfo = m_savedInfo;
        WorldTest::TearDown();
    }
    // The comparison is strict, so feeding each result back in walks down the list without
    // repeating: from 30 in {30, 0, -40} it gives 0, then -40, then -1e9 for none left.
    static float NextBelow(float depth)
    {
        float best = -1e9f;
        for (float d : s_systemDepths)
            if (d < depth && d > best) best = d;
        return best;
    }
    // An instance at the depth whose Draw event names it.
    void Instance(int32_t id, float depth)
    {
        CInstance* instance = MakeInstance(0, id);
        // The depth changes while the instance is out of the room's list, so the ordered insert
        // places it by the new value.
        m_room.UnlinkInstance(instance);
        instance->m_depth = depth;
        m_room.InsertInstanceByDepth(instance);
    }
    GeneralInfo m_savedInfo;
};

TEST_F(FrameDrawLegacyParticles, SystemDepthsAreMergedWithTheInstancesGreatestFirst)
{
    CObject& painter = AddObject(0);
    AddEvent(painter, EVENT_DRAW, 0, [](PTObjectBase* self, PTObjectBase*) {
        s_drawn.push_back("instance " + std::to_string(int(static_cast<CInstance*>(self)->m_depth)));
    });
    Instance(100001, 20);
    Instance(100002, -20);
    struct Case {
        const char* what;
        std::vector<float> depths;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"above, between and below",
         {30, 0, -40},
         {"systems 30", "instance 20", "systems 0", "instance -20", "systems -40"}},
        {"at an instance's depth: after it", {20}, {"instance 20", "systems 20", "instance -20"}},
        {"none", {}, {"instance 20", "instance -20"}},
        {"all below", {-30, -50}, {"instance 20", "instance -20", "systems -30", "systems -50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_systemDepths = c.depths;
        // The instances stay in the room from case to case; only the log and the system depths
        // start afresh.
        s_drawn.clear();
        DrawFrame();
        EXPECT_EQ(s_drawn, c.drawn);
    }
}

} // namespace
