#pragma once
// The null graphics device with the page table wired as the runner wires it, for the benchmarks
// that draw texture pages without a window.

#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "platform/Window.h"
#include "sprite/TexturePage.h"

#include <cstdlib>
#include <memory>
#include <string>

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

// A width x height window (SDL's offscreen driver unless SDL_VIDEODRIVER names another) with the
// device started on it; null when either fails. The device must be shut down before the window goes.
inline std::unique_ptr<IWindow> Bench_StartWindowDevice(int width, int height)
{
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowDesc desc;
    desc.title = "bench";
    desc.width = width;
    desc.height = height;
    std::string error;
    std::unique_ptr<IWindow> window = Window_Create(desc, &error);
    if (!window || !GR_D3D_Init(window.get(), width, height, 0)) return nullptr;
    return window;
}
