// Device state objects: the code maps, the descriptions made from the state block and what a
// commit rebuilds and binds.
#include "RecordTestSupport.h"

#include "gfx/GraphicsDevice.h"
#include "gfx/Lights.h"
#include "gfx/RenderState.h"
#include "gfx/StateObjects.h"
#include "gfx/Texture.h"

#include <algorithm>

// Each row gives one engine code and its four mapped values. Direct3D accepts no colour factors
// for alpha blending, so codes 3, 4, 9 and 10 become 5, 6, 7 and 8 there. Codes outside a map,
// such as 99, fall back to 1 for blending, 8 for comparison and 1 for stencil operations.
TEST(StateObjectMaps, EngineCodesToDeviceValues)
{
    struct Case {
        uint32_t code, blend, blendAlpha, compare, stencilOp;
    };
    const Case cases[] = {
        {0, 1, 1, 8, 1},  {1, 1, 1, 1, 1},    {2, 2, 2, 2, 2},    {3, 3, 5, 3, 3},
        {4, 4, 6, 4, 4},  {5, 5, 5, 5, 5},    {6, 6, 6, 6, 6},    {7, 7, 7, 7, 7},
        {8, 8, 8, 8, 8},  {9, 9, 7, 8, 1},    {10, 10, 8, 8, 1},  {11, 11, 11, 8, 1},
        {12, 1, 1, 8, 1}, {14, 14, 14, 8, 1}, {15, 15, 15, 8, 1}, {99, 1, 1, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GR_D3D_MapBlend(c.code), c.blend);
        EXPECT_EQ(GR_D3D_MapBlendAlpha(c.code), c.blendAlpha);
        EXPECT_EQ(GR_D3D_MapCompare(c.code), c.compare);
        EXPECT_EQ(GR_D3D_MapStencilOp(c.code), c.stencilOp);
    }
}

// The build functions read only the global block, so no device is started. Changes pile up from
// one step to the next, and the initial block is put back at the end for the tests that follow.
TEST(StateObjectDescs, FromTheStateBlock)
{
    g_StateBlock = GR_D3D_InitialStateBlock();
    // Equal start and end would divide by zero, so the factor is 1 in that case. With 100 and 200
    // it is 1 / (200 - 100) = 0.01.
    g_StateBlock.fogStart = g_StateBlock.fogEnd = 100.0f;
    EXPECT_EQ(GR_D3D_BuildVertexMaterial().rcpFogRange, 1.0f) << "an empty fog range";
    g_StateBlock.fogEnd = 200.0f;
    EXPECT_FLOAT_EQ(GR_D3D_BuildVertexMaterial().rcpFogRange, 0.01f);

    // 7 is no known cull mode and gives no culling.
    g_StateBlock.cullMode = 7;
    EXPECT_EQ(GR_D3D_BuildRasterizerDesc().cullMode, GpuCullMode::None);
    g_StateBlock.cullMode = 1;
    EXPECT_EQ(GR_D3D_BuildRasterizerDesc().cullMode, GpuCullMode::Front);
    g_StateBlock.fillMode = 2;
    EXPECT_EQ(GR_D3D_BuildRasterizerDesc().fillMode, GpuFillMode::Wireframe);
    EXPECT_TRUE(GR_D3D_BuildRasterizerDesc().scissorEnable);

    // Mip filter 2 selects anisotropic filtering by itself, even with the other two filters at 0.
    g_StateBlock.mipFilter[0] = 2;
    g_StateBlock.magFilter[0] = g_StateBlock.minFilter[0] = 0;
    EXPECT_EQ(GR_D3D_BuildSamplerDesc(0).filter, kGpuFilterAnisotropic);
    g_StateBlock.mipFilter[0] = 0;
    g_StateBlock.magFilter[0] = 1;
    g_StateBlock.addressU[0] = 0;
    GpuSamplerDesc sampler = GR_D3D_BuildSamplerDesc(0);
    EXPECT_EQ(sampler.filter, kGpuFilterMagLinear);
    EXPECT_EQ(sampler.addressU, GpuAddress::Wrap);
    // addressV was not touched, so it shows the initial value and that the two axes are mapped
    // separately.
    EXPECT_EQ(sampler.addressV, GpuAddress::Clamp);

    g_StateBlock.fogColor = 0x00FF8000; // red 0, green 0x80, blue 0xFF
    g_StateBlock.alphaRef = 255;
    // Byte values are divided by 255: green 0x80 is 128 and becomes about 0.502, and an alpha
    // reference of 255 becomes 1.
    PixelMaterialConstants pixel = GR_D3D_BuildPixelMaterial();
    EXPECT_FLOAT_EQ(pixel.fogColour[0], 0.0f);
    EXPECT_FLOAT_EQ(pixel.fogColour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(pixel.fogColour[2], 1.0f);
    EXPECT_FLOAT_EQ(pixel.alphaRef, 1.0f);
    g_StateBlock = GR_D3D_InitialStateBlock();
}

// A light keeps its index in the array of its kind, and the other array holds a neutral entry at
// that index. Light 3 is disabled but has a direction and a white colour, so the checks fail if
// those values get through.
TEST(StateObjectDescs, LightsFillTheArrayOfTheirKind)
{
    for (Light& light : g_Lights) light = Light{};
    g_Lights[2] = Light{true, eLightPoint, {1, 2, 3}, 50.0f, {1, 0.5f, 0.25f, 1}};
    g_Lights[3] = Light{false, eLightDirectional, {0, 0, 1}, 0.0f, {1, 1, 1, 1}};
    LightConstants lights = GR_D3D_BuildLights();
    EXPECT_EQ(lights.point[2].range, 50.0f);
    EXPECT_EQ(lights.point[2].posdir[2], 3.0f);
    EXPECT_EQ(lights.directional[2].range, 1.0f) << "the other array keeps the neutral entry";
    EXPECT_EQ(lights.directional[3].posdir[1], 1.0f) << "a disabled light is neutral";
    EXPECT_EQ(lights.directional[3].colour[0], 0.0f);
    g_Lights[2] = Light{};
}

// Before any script defines an ambient colour the lights' constants carry opaque black, as after
// a reset.
TEST(StateObjectDescs, TheAmbientColourStartsOpaqueBlack)
{
    const LightConstants lights = GR_D3D_BuildLights();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lights.ambient[i], i == 3 ? 1.0f : 0.0f) << "channel " << i;
}

// On the recording back end, so every call a commit makes can be compared.
class StateObjectsCommit : public RecordedDeviceFixture {};

// Passing true commits for the built-in shaders, false for a user shader. The false commit uploads
// no constants but leaves all four buffers owed, so the next true commit sends them although no
// state changed, and the one after that sends none.
TEST_F(StateObjectsCommit, UserShaderDrawLeavesTheFixedFunctionConstantsOwed)
{
    g_DeviceDirty = kDirtyAll;
    GR_D3D_CommitState(true);
    EXPECT_EQ(g_DeviceDirty & ~kDirtySamplers, 0u);
    GR_D3D_CommitState(true);
    Log().Clear();
    GR_D3D_CommitState(false);
    EXPECT_TRUE(Log().Find("UpdateSubresource").empty()) << "a user shader uploads none of them";
    GR_D3D_CommitState(true);
    // The log was not cleared after the user-shader commit, but that one uploaded nothing, so all
    // 4 uploads belong to the last commit: three vertex buffers and one pixel buffer.
    EXPECT_EQ(Log().Find("UpdateSubresource").size(), 4u);
    EXPECT_EQ(Log().Texts({"VSSetConstantBuffers"}),
              (std::vector<std::string>{"VSSetConstantBuffers(0, 1, buffer#1)", "VSSetConstantBuffers(1, 1, buffer#2)",
                                        "VSSetConstantBuffers(2, 1, buffer#3)"}));
    EXPECT_EQ(Log().Texts({"PSSetConstantBuffers"}),
              (std::vector<std::string>{"PSSetConstantBuffers(0, 1, buffer#4)"}));
    EXPECT_TRUE(Log().Find("OMSetBlendState").empty()) << "unchanged state objects are not rebuilt";
    Log().Clear();
    GR_D3D_CommitState(true);
    EXPECT_TRUE(Log().Find("UpdateSubresource").empty());
}

TEST_F(StateObjectsCommit, DirtyStagesBindUpToTheHighestInOneCall)
{
    // Drops what start-up left pending, so that only stages 1 and 5 are dirty in the commit.
    g_DeviceDirty = 0;
    Log().Clear();
    g_DeviceDirty = (kDirtySampler0 << 1) | (kDirtySampler0 << 5);
    GR_D3D_CommitState(true);
    // The highest dirty stage is 5, so one call covers stages 0 to 5, a count of 6. The two dirty
    // stages get new samplers in stage order, and the clean ones between them are passed along as
    // they are.
    EXPECT_EQ(
        Log().Texts({"PSSetSamplers"}),
        (std::vector<std::string>{"PSSetSamplers(0, 6, sampler#0 sampler#1 sampler#0 sampler#0 sampler#0 sampler#2)"}));
    EXPECT_EQ(g_DeviceDirty, 0u);
}

TEST_F(StateObjectsCommit, SamplerOfAnEmptyStageIsRebuiltWhenATextureArrives)
{
    GR_D3D_SetTexture(3, nullptr);
    g_DeviceDirty = 0;
    GR_D3D_SetSamplerState(3, eSS_MagFilter, 0);
    EXPECT_EQ(g_DeviceDirty & (kDirtySampler0 << 3), 0u);
    Texture* texture = GR_Texture_Create(2, 2, 0, 0, 6);
    GR_D3D_SetTexture(3, texture);
    // The filter set while the stage was empty marked nothing, so SetTexture has to mark the
    // sampler. Otherwise the stage would go on with a sampler made from the old filter.
    EXPECT_NE(g_DeviceDirty & (kDirtySampler0 << 3), 0u);
    GR_Texture_Free(texture);
}
