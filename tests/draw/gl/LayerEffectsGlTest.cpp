// Layer filters on llvmpipe, their pixels read back within 2 per channel: a single-layer invert
// filter between two plain layers, a whole-target greyscale filter, and probe shaders that write
// out the surface size and the camera offset the filter gives them, and the size of the sprite a
// sampler parameter names.
#include "../../core/GCTestSupport.h"
#include "../ShaderTestSupport.h"
#include "../RowSpriteSupport.h"
#include "GfxTestSupport.h"
#include "draw/DrawShapes.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "draw/ShaderAsset.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "runner/world/EventDispatch.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs filters made from small fragment shaders over little surfaces and checks single pixels. The
// fixture compiles and packs the shaders and registers a filter definition for each; a test then
// creates an instance by name, pushes a target, brackets the layer with LayerBegin and LayerEnd,
// pops and reads. Two shaders change colours in a predictable way, and two write uniforms out as
// colours so that a pixel shows the numbers the filter passed.
constexpr const char* kInvert = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    vec4 c = texture(tw_BaseTexture, v_uv);
    o_colour = vec4(vec3(c.a) - c.rgb, c.a);
}
)";

// The weights add up to 1, so grey input keeps its brightness. Pure red gives 255 x 0.299 = 76 and
// pure blue 255 x 0.114 = 29, the values the greyscale test expects.
constexpr const char* kGrey = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    vec4 c = texture(tw_BaseTexture, v_uv);
    o_colour = vec4(vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), c.a);
}
)";

// Dividing by 255 makes a uniform of value n come back as byte n, which works for 0 to 255; test
// sizes and offsets must stay in that range. The base texture is sampled with weight 0 so that it
// stays in use without changing the numbers.
constexpr const char* kProbe = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec2 tw_pSurfaceDimensions;
uniform vec2 tw_pCamOffset;
void main()
{
    o_colour = vec4(tw_pSurfaceDimensions / 255.0, tw_pCamOffset / 255.0) + texture(tw_BaseTexture, v_uv) * 0.0;
}
)";

// The sampler's texture is read (or the compiler would drop it) but adds nothing.
constexpr const char* kSamplerProbe = R"(#version 330 core
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform sampler2D g_Noise;
uniform vec2 g_NoiseDimensions;
uniform vec2 g_NoiseTexelSize;
void main()
{
    o_colour = vec4(g_NoiseDimensions / 255.0, g_NoiseTexelSize * 60.0 / 255.0)
             + (texture(g_Noise, v_uv) + texture(tw_BaseTexture, v_uv)) * 0.0;
}
)";

class LayerEffectsGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        m_collector.emplace();
        Effects_Reset();
        // The three arrays run in parallel, one index per filter. A parameters text starts with a
        // comma because it is spliced in after the name and before the closing brace of the
        // description.
        const char* names[] = {"fx_invert", "fx_grey", "fx_probe", "fx_sampler"};
        const char* fragments[] = {kInvert, kGrey, kProbe, kSamplerProbe};
        const char* parameters[] = {"", "", "",
                                    R"(, "parameters": [{"name": "g_Noise", "type": "sampler", "elements": 1}])"};
        std::vector<PackShader> shaders(std::size(names));
        for (size_t i = 0; i < std::size(names); ++i) {
            // The description holds no shader name, so the filter's name plus "_shader" is what
            // ties the two together; change both or neither.
            shaders[i].name = std::string(names[i]) + "_shader";
            Pack_CompileShaderTexts(kFilterVertexShader, fragments[i], &shaders[i]);
            auto info = std::make_unique<FilterInfo>();
            const std::string description = std::string(R"({"type": "filter", "name": ")") + names[i] + "\"" +
                                            parameters[i] + "}";
            // A fatal failure in SetUp skips the test body, but TearDown still runs.
            ASSERT_TRUE(FilterInfo_Parse(info.get(), description.c_str())) << description;
            Effects_Definitions().Insert(names[i], std::move(info));
        }
        m_image = PackShaders(shaders);
        ASSERT_TRUE(LoadShaders(m_image));
        g_EventType = 8;
        g_EventNumber = 0;
    }
    void TearDown() override
    {
        // These are globals, so they are put back for the tests that follow in the same process.
        g_EventType = g_EventNumber = 0;
        CameraManager_Get().Reset();
        Effects_Reset();
        // The effects are reset while the collector scope still exists; shaders, surfaces and the
        // device go after it.
        m_collector.reset();
        Shader_FreeAssets();
        Shader_FreeAll();
        g_RenderStateManager.SetDefaults();
        Surface_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
        Sprite_FreeAll();
        TexturePage_FreeAll();
    }

    static FilterHost* Host(const char* name, bool singleLayer)
    {
        EffectInstance* instance = Effects_CreateFilterHost(name);
        // ASSERT macros can't be used in a function that returns a value, so a missing filter is
        // recorded here, null is returned, and the callers assert on the result.
        EXPECT_NE(instance, nullptr) << name;
        if (instance == nullptr) return nullptr;
        const double flag = singleLayer ? 1 : 0;
        // Numeric parameters are passed as doubles even when the type is int, here one element;
        // the last argument is for strings and stays null.
        FX_SetParamValue(instance, "twAffectsSingleLayerOnly", kFilterParamInt, 1, &flag, nullptr);
        return FilterHost_Of(instance->host);
    }
    static void Rectangle(float x1, float y1, float x2, float y2, uint32_t colour)
    {
        GR_Draw_SetColour(colour);
        // Both corners are included: (0, 0, 7, 0) colours one full row of an 8 pixel wide target.
        GR_Draw_Rectangle(x1, y1, x2, y2, 0);
    }

    // Optional, so that SetUp can start the scope after the device is up and TearDown can end it
    // at a chosen step.
    std::optional<CollectorTestScope> m_collector;
    // A member rather than a local, so the bytes given to LoadShaders stay valid for the whole
    // test.
    std::vector<uint8_t> m_image;
};

TEST_F(LayerEffectsGl, ASingleLayerInvertBetweenTwoPlainLayers)
{
    FilterHost* invert = Host("fx_invert", true);
    ASSERT_NE(invert, nullptr);
    const int32_t target = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, target));
    GR_Draw_Clear(0xFF0000FF); // the plain layer below: red
    invert->LayerBegin(-1);    // the filtered layer: white on its left half
    Rectangle(0, 0, 3, 7, 0xFFFFFF);
    invert->LayerEnd(-1);
    Rectangle(0, 0, 7, 0, 0x00FF00); // the plain layer above: a green top row
    GR_VB_Flush();
    ASSERT_TRUE(Surface_PopTarget());
    // White at full alpha inverts to 1 - 1 = 0 with alpha kept, hence opaque black.
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 1, 4), {0, 0, 0, 255})) << "inverted white";
    // The shader subtracts from alpha, not from 1, so an empty texel stays (0, 0, 0, 0) and the
    // red below shows through.
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 6, 4), {255, 0, 0, 255}))
        << "red untouched where the layer drew nothing";
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 1, 0), {0, 255, 0, 255})) << "the layer above";
    // Nothing is left on the target stack after the filter's own work and the test's pop.
    EXPECT_EQ(Surface_GetTarget(), -1);
}

TEST_F(LayerEffectsGl, AWholeTargetGreyscale)
{
    FilterHost* grey = Host("fx_grey", false);
    ASSERT_NE(grey, nullptr);
    const int32_t target = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, target));
    GR_Draw_Clear(0xFF0000FF);
    Rectangle(4, 0, 7, 7, 0xFF0000); // blue on the right
    // Nothing is drawn between the two calls, so any grey must come from what the target already
    // held.
    grey->LayerBegin(-1);
    grey->LayerEnd(-1);
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 1, 1), {76, 76, 76, 255})) << "red greyed";
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 6, 1), {29, 29, 29, 255})) << "blue greyed";
}

TEST_F(LayerEffectsGl, TheEngineUniformsReachTheShader)
{
    FilterHost* probe = Host("fx_probe", false);
    ASSERT_NE(probe, nullptr);
    CCamera* camera = CameraManager_Get().CreateCamera();
    // 5 and 7 differ from each other and from the 32 x 16 target, so swapped components or
    // uniforms would show.
    camera->SetViewX(5);
    camera->SetViewY(7);
    CameraManager_Get().SetActiveCamera(camera->GetID());
    const int32_t target = Surface_Create(32, 16, -1);
    ASSERT_TRUE(Surface_PushTarget(0, target));
    probe->LayerBegin(-1);
    probe->LayerEnd(-1);
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 3, 3), {32, 16, 5, 7})) << "surface size and camera offset";
}

TEST_F(LayerEffectsGl, ASamplerParameterGivesTheShaderItsSpritesSize)
{
    static const uint8_t kPixels[8 * 4 * 4] = {};
    const int32_t page = TexturePage_CreateFromRGBA(8, 4, kPixels, sizeof kPixels);
    ASSERT_GE(page, 0);
    // The sprite covers 6 x 3 of an 8 x 4 page, so a filter passing the page's size would fail the
    // check.
    ASSERT_GE(Sprite_Add(DrawTest_RowSprite(1, TexturePageEntry{0, 0, 6, 3, 0, 0, 6, 3, 6, 3, int16_t(page)}, 6, 3),
                         "spr_noise"),
              0);
    EffectInstance* instance = Effects_CreateFilterHost("fx_sampler");
    ASSERT_NE(instance, nullptr);
    const char* sprite[] = {"spr_noise"};
    // A sampler is set by sprite name: the number pointer is null and the string array holds the
    // one element.
    FX_SetParamValue(instance, "g_Noise", kFilterParamSampler, 1, nullptr, sprite);
    FilterHost* probe = FilterHost_Of(instance->host);
    ASSERT_NE(probe, nullptr);
    const int32_t target = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_PushTarget(0, target));
    probe->LayerBegin(-1);
    probe->LayerEnd(-1);
    ASSERT_TRUE(Surface_PopTarget());
    // The texel size is 1/6 by 1/3, and the shader's factor of 60 turns it into 10 and 20, whole
    // numbers a byte can hold.
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 3, 3), {6, 3, 10, 20})) << "the sprite's size and texel size";
}

} // namespace
