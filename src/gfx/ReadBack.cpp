#include "gfx/ReadBack.h"

#include "core/MemoryManager.h"
#include "gfx/CheckHR.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSourceFile = "Graphics_FunctionsM";

struct Clip {
    int32_t left, top, width, height;
};

// The part of (x, y, w, h) on a texture of tw x th; empty when a side is below 1.
Clip ClipTo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw, int32_t th)
{
    Clip clip;
    clip.left = std::max(x, 0);
    clip.top = std::max(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + w, tw);
    int64_t bottom = std::min<int64_t>(int64_t(y) + h, th);
    clip.width = int32_t(std::max<int64_t>(right - clip.left, 0));
    clip.height = int32_t(std::max<int64_t>(bottom - clip.top, 0));
    return clip;
}

bool SideInRange(int32_t side)
{
    return side >= 1 && side <= kSurfaceMaxReadSide;
}

} // namespace

uint8_t* GR_Texture_ReadPixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!texture || !GR_D3D_Device || !SideInRange(width) || !SideInRange(height)) return nullptr;
    GR_VB_Flush();
    Clip clip = ClipTo(x, y, width, height, texture->width, texture->height);
    if (clip.width < 1 || clip.height < 1) return nullptr;

    GpuTexture2DDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.mipLevels = 1;
    desc.format = GpuFormat::R8G8B8A8Unorm;
    desc.usage = GpuUsage::Staging;
    desc.cpuAccessFlags = kGpuCpuAccessRead;
    GpuTextureHandle staging;
    if (!GR_D3D_CheckHR(GR_D3D_Device->CreateTexture2D(desc, nullptr, &staging), "GR_D3D_Device->CreateTexture2D",
                        kSourceFile, __LINE__) ||
        !staging)
        return nullptr;
    GR_Texture_EnsureGPU(texture, true, -1);
    if (texture->record && texture->record->texture) {
        GpuBox box;
        box.left = uint32_t(clip.left);
        box.top = uint32_t(clip.top);
        box.right = uint32_t(clip.left + clip.width);
        box.bottom = uint32_t(clip.top + clip.height);
        GR_D3D_Context->CopySubresourceRegion(staging, 0, 0, 0, texture->record->texture, 0, &box);
    }
    GpuMappedSubresource mapped;
    if (!GR_D3D_CheckHR(GR_D3D_Context->Map(staging, 0, GpuMap::Read, &mapped), "GR_D3D_Context->Map", kSourceFile,
                        __LINE__) ||
        !mapped.data) {
        GR_D3D_Device->Release(staging);
        return nullptr;
    }
    size_t rowBytes = size_t(width) * 4;
    auto* pixels = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * size_t(height), __FILE__, __LINE__, true));
    if (pixels) {
        size_t column = size_t(std::max(-x, 0)) * 4;
        size_t firstRow = size_t(std::max(-y, 0));
        const auto* from = static_cast<const uint8_t*>(mapped.data);
        for (int32_t row = 0; row < clip.height; ++row)
            std::memcpy(pixels + (firstRow + size_t(row)) * rowBytes + column, from + size_t(row) * mapped.rowPitch,
                        size_t(clip.width) * 4);
    }
    GR_D3D_Context->Unmap(staging, 0);
    GR_D3D_Device->Release(staging);
    return pixels;
}

uint8_t* GR_Texture_GetPixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return GR_Texture_ReadPixels(texture, x, y, width, height);
}

void GR_Texture_WritePixels(const uint8_t* pixels, Texture* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height)
{
    if (!pixels || !texture || !GR_D3D_Context || width < 1 || height < 1) return;
    GR_VB_Flush();
    Clip clip = ClipTo(x, y, width, height, texture->width, texture->height);
    if (clip.width < 1 || clip.height < 1) return;
    GR_Texture_EnsureGPU(texture, true, -1);
    if (!texture->record || !texture->record->texture) return;
    GpuTextureHandle handle = texture->record->texture;
    if (clip.width == width && clip.height == height) {
        GpuBox box;
        box.left = uint32_t(x);
        box.top = uint32_t(y);
        box.right = uint32_t(x + width);
        box.bottom = uint32_t(y + height);
        GR_D3D_Context->UpdateSubresource(handle, 0, &box, pixels, uint32_t(width) * 4);
        return;
    }
    size_t column = size_t(std::max(-x, 0));
    for (int32_t row = clip.top; row < clip.top + clip.height; ++row) {
        GpuBox box;
        box.left = uint32_t(clip.left);
        box.top = uint32_t(row);
        box.right = uint32_t(clip.left + clip.width);
        box.bottom = uint32_t(row + 1);
        const uint8_t* from = pixels + (size_t(row - y) * size_t(width) + column) * 4;
        GR_D3D_Context->UpdateSubresource(handle, 0, &box, from, uint32_t(clip.width) * 4);
    }
}

uint8_t* GR_D3D_GrabScreen(int, int, int32_t x, int32_t y, uint32_t* width, uint32_t* height)
{
    GR_VB_Flush();
    if (*width > uint32_t(kSurfaceMaxReadSide) || *height > uint32_t(kSurfaceMaxReadSide)) return nullptr;
    return GR_Texture_ReadPixels(GR_D3D_GetScreenTarget(), x, y, int32_t(*width), int32_t(*height));
}

uint32_t GR_GetPixel(int32_t x, int32_t y)
{
    uint8_t* pixel = GR_Texture_ReadPixels(GR_D3D_GetScreenTarget(), x, y, 1, 1);
    if (!pixel) return 0;
    uint32_t value;
    std::memcpy(&value, pixel, 4);
    MemoryManager::Free(pixel);
    return value;
}

void GR_D3D_CopySurface(Texture* destination, int32_t x, int32_t y, Texture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height)
{
    if (!destination || !source || source->width <= 0 || source->height <= 0) return;
    GR_VB_Flush();
    Matrix saved[kMatrixSlots];
    for (int slot = 0; slot < kMatrixSlots; ++slot) GR_GetMatrix(slot, &saved[slot]);
    float dw = float(destination->width), dh = float(destination->height);
    if (Surface_Services().setView2D) {
        Surface_Services().setView2D(0, 0, dw, dh, 0);
    } else {
        GR_SetView2D(0, 0, dw, dh, 0);
    }
    float sw = float(source->width), sh = float(source->height);
    const float corners[8] = {float(x),         float(y),          float(x + width), float(y),
                              float(x + width), float(y + height), float(x),         float(y + height)};
    const float uv[4] = {float(sx) / sw, float(sy) / sh, float(sx + width) / sw, float(sy + height) / sh};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (GR_TextureServices().textureEmitQuad) GR_TextureServices().textureEmitQuad(source, corners, uv, white);
    GR_VB_Flush();
    GR_SetMatrix(eMatrixView, &saved[eMatrixView]);
    GR_SetMatrix(eMatrixProjection, &saved[eMatrixProjection]);
    GR_SetMatrix(eMatrixWorld, &saved[eMatrixWorld]);
    const int* viewport = g_FramePacing.deviceViewport;
    GR_D3D_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
