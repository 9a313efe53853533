#include "GfxTestCommon.h"

#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "platform/Gpu.h"

#include <cstring>

void GfxTest_ResetGraphicsState(int windowWidth, int windowHeight)
{
    Gpu_TestHooks() = GpuTestHooks{};
    // The device generation only ever rises, as in a run: objects of an earlier test's device
    // must never pass for the next one's.
    uint32_t generation = g_GraphicsDevice.generation;
    g_GraphicsDevice = GraphicsDeviceState{};
    g_GraphicsDevice.generation = generation;
    g_FramePacing = FramePacingState{};
    g_StateBlock = g_SavedStateBlock = GR_D3D_InitialStateBlock();
    g_DeviceDirty = 0;
    GR_MatrixStore_Reset();
    g_RenderStateManager = RenderStateManager{};
    GR_SetWindowSize(windowWidth, windowHeight);
}

void GfxTest_Vertex16(uint8_t* out, float x, float y, float z, uint32_t colour)
{
    const float xyz[3] = {x, y, z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
}

void GfxTest_Vertex24(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v)
{
    const float uv[2] = {u, v};
    const float xyz[3] = {x, y, z};
    std::memcpy(out, uv, 8);
    std::memcpy(out + 8, &colour, 4);
    std::memcpy(out + 12, xyz, 12);
}

void GfxTest_Vertex36(uint8_t* out, float x, float y, float z, const float normal[3], uint32_t colour, float u, float v)
{
    const float xyz[3] = {x, y, z};
    const float uv[2] = {u, v};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, normal, 12);
    std::memcpy(out + 24, &colour, 4);
    std::memcpy(out + 28, uv, 8);
}
