#pragma once
// The null graphics device with the page table wired as the runner wires it, for the benchmarks
// that draw texture pages without a window.

#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "sprite/TexturePage.h"

// The device at width x height on the null back end; false when it does not start.
inline bool Bench_StartNullDevice(int width, int height)
{
    GraphicsServices& graphics = GR_Services();
    graphics.texturePageFree = TexturePage_Free;
    graphics.textureFlushAll = Texture_FlushAll;
    TextureServices& textures = GR_TextureServices();
    textures.pageDataSize = TexturePage_DataSize;
    textures.pageDataDecode = TexturePage_DecodeData;
    textures.texturePageGetTexture = TexturePage_GetTexture;
    textures.texturePageUpdateGroupStatus = TexturePage_UpdateGroupStatus;
    g_GraphicsDevice.backEnd = "null";
    return GR_D3D_Init(nullptr, width, height, 0);
}
