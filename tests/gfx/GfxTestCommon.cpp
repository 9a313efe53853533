/*
 * Puts the graphics globals back to a start state between tests, writes vertices as raw bytes, and
 * points the service hooks at the page and texture functions. The reset assigns over the globals
 * and shuts nothing down, so a running device has to be shut down first and the next one started
 * after it. The hooks sit in two tables, one from GR_Services and one from GR_TextureServices, and
 * the reset does not assign to either by name.
 */
#include "GfxTestCommon.h"

#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Texture.h"
#include "platform/Gpu.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturedQuad.h"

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
    // The live block and the saved one start equal.
    g_StateBlock = g_SavedStateBlock = GR_D3D_InitialStateBlock();
    g_DeviceDirty = 0;
    GR_MatrixStore_Reset();
    g_RenderStateManager = RenderStateManager{};
    // Comes last, since the assignments above would wipe a size kept in one of those globals.
    GR_SetWindowSize(windowWidth, windowHeight);
}

void GfxTest_Vertex16(uint8_t* out, float x, float y, float z, uint32_t colour)
{
    const float xyz[3] = {x, y, z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
}

// Here the texture coordinates come first: u, v at 0, colour at 8, position at 12. The other two
// writers start with the position.
void GfxTest_Vertex24(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v)
{
    const float uv[2] = {u, v};
    const float xyz[3] = {x, y, z};
    std::memcpy(out, uv, 8);
    std::memcpy(out + 8, &colour, 4);
    std::memcpy(out + 12, xyz, 12);
}

// Position at 0, normal at 12, colour at 24, texture coordinates at 28, which ends at 36.
void GfxTest_Vertex36(uint8_t* out, float x, float y, float z, const float normal[3], uint32_t colour, float u, float v)
{
    const float xyz[3] = {x, y, z};
    const float uv[2] = {u, v};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, normal, 12);
    std::memcpy(out + 24, &colour, 4);
    std::memcpy(out + 28, uv, 8);
}

void GfxTest_WirePages()
{
    GR_Services().texturePageFreeTable = TexturePage_FreeTable;
    // A negative size would turn into a huge one in the unsigned cast, so it gets -1 here, as does
    // zero. The byte count is 64-bit: 65536 x 65536 x 4 does not fit in 32 bits.
    GR_Services().texturePageCreateFromRGBA = [](const uint8_t* pixels, int width, int height) {
        if (width <= 0 || height <= 0) return -1;
        return TexturePage_CreateFromRGBA(uint32_t(width), uint32_t(height), pixels,
                                          uint64_t(width) * uint64_t(height) * 4);
    };
    GR_Services().texturePageGet = TexturePage_GetTexture;
    GR_Services().texturePageFree = TexturePage_Free;
    GR_Services().textureFlushAll = Texture_FlushAll;
    TextureServices& textures = GR_TextureServices();
    textures.pageDataSize = TexturePage_DataSize;
    textures.pageDataDecode = TexturePage_DecodeData;
    textures.texturePageCreateRenderTarget = [](int width, int height, bool renderTarget) {
        return width > 0 && height > 0
                   ? TexturePage_CreateRenderTarget(uint32_t(width), uint32_t(height), renderTarget, 0)
                   : -1;
    };
    textures.texturePageGetTexture = TexturePage_GetTexture;
    textures.texturePageUpdateGroupStatus = TexturePage_UpdateGroupStatus;
    textures.textureEmitQuad = [](Texture* texture, const float c[8], const float uv[4], const uint32_t colours[4]) {
        return Texture_EmitQuad(texture, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], uv[0], uv[1], uv[2], uv[3],
                                colours[0], colours[1], colours[2], colours[3]);
    };
}
