// The GPU state built-ins' pixels on llvmpipe: additive, "max" and subtractive blending, the
// alpha test, the colour write mask and fog, each a rectangle drawn over a known background.
#include "../../core/ValueTestSupport.h"
#include "GfxTestSupport.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "draw/DrawShapes.h"
#include "draw/Graphics3D.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

constexpr int kSide = 16;

class GpuStateGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        Code_Function_Free();
        Graphics3D_RegisterFunctions();
        GR_Draw_ResetColourState();
    }
    void TearDown() override
    {
        g_RenderStateManager.SetDefaults();
        GR_Draw_ResetColourState();
        Code_Function_Free();
        Surface_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    void Call(const char* name, std::initializer_list<double> values)
    {
        std::vector<TestValue> args;
        for (double v : values) args.push_back(TestValue::Real(v));
        CallBuiltinByName(name, args);
    }

    // The pixel at the middle after a clear to background and a rectangle in colour and alpha
    // over the whole surface, with the states set by setup.
    Rgba Drawn(uint32_t background, uint32_t colour, float alpha, const std::function<void()>& setup)
    {
        const int32_t surface = Surface_Create(kSide, kSide, -1);
        EXPECT_TRUE(Surface_PushTarget(0, surface));
        GR_SetView2D(0, 0, float(kSide), float(kSide), 0);
        GR_Draw_Clear(0xFF000000 | background);
        Call("gpu_push_state", {});
        setup();
        GR_Draw_SetColour(colour);
        GR_Draw_SetAlpha(alpha);
        GR_Draw_Rectangle(-1, -1, float(kSide + 1), float(kSide + 1), 0);
        GR_VB_Flush();
        Call("gpu_pop_state", {});
        EXPECT_TRUE(Surface_PopTarget());
        uint8_t* pixels = Surface_GetPixels(surface, kSide / 2, kSide / 2, 1, 1);
        Rgba out{};
        if (pixels) std::memcpy(&out, pixels, 4);
        MemoryManager::Free(pixels);
        Surface_Free(surface, true);
        return out;
    }
};

TEST_F(GpuStateGl, BlendModesAlphaTestColourMaskAndFog)
{
    // Add: source x alpha + destination.
    EXPECT_TRUE(
        GfxTest_Near(Drawn(0x000064, 0x006400, 1, [&] { Call("gpu_set_blendmode", {1}); }), {100, 100, 0, 255}));
    // "Max": source x alpha + destination x (1 - source colour).
    EXPECT_TRUE(
        GfxTest_Near(Drawn(0xC80000, 0x000080, 1, [&] { Call("gpu_set_blendmode", {2}); }), {128, 0, 200, 255}));
    // Subtract: destination x (1 - source colour); the alpha goes with it (1 - source alpha).
    EXPECT_TRUE(GfxTest_Near(Drawn(0xC8C8C8, 0x8000FF, 1, [&] { Call("gpu_set_blendmode", {3}); }), {0, 200, 100, 0}));
    // The alpha test keeps a fragment above the reference and drops one below it.
    const auto alphaTest = [&] {
        Call("gpu_set_alphatestenable", {1});
        Call("gpu_set_alphatestref", {128});
    };
    EXPECT_TRUE(GfxTest_Near(Drawn(0x000000, 0xFFFFFF, 0.4f, alphaTest), {0, 0, 0, 255}));
    EXPECT_TRUE(GfxTest_Near(Drawn(0x000000, 0xFFFFFF, 1.0f, alphaTest), {255, 255, 255, 255}));
    // Red and blue written, green and alpha kept.
    EXPECT_TRUE(GfxTest_Near(Drawn(0x003200, 0xC8C8C8, 1,
                                   [&] {
                                       Call("gpu_set_colourwriteenable", {1, 0, 1, 0});
                                   }),
                             {200, 50, 200, 255}));
    // Fog ending far behind everything: the fog colour replaces the drawn one.
    EXPECT_TRUE(GfxTest_Near(Drawn(0x000000, 0xFF0000, 1,
                                   [&] {
                                       Call("gpu_set_fog", {1, 0x0000FF, -100000, -99999});
                                   }),
                             {255, 0, 0, 255}));
}

} // namespace
