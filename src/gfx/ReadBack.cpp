/*
 * Moves texels between the CPU and GPU textures, and puts one texture over another by a device
 * copy or a drawn quad. Reads share one path: the rectangle is clipped, copied into a staging
 * texture, mapped and repacked into a tight block; the screen grab and the single pixel read are
 * thin callers of it. The vertex batch is flushed before texels are touched, because queued draws
 * may still write or sample the textures involved. Reads and writes clip with the same helper, and
 * the viewport test serves only the whole-target copy.
 */
#include "gfx/ReadBack.h"

#include "core/MemoryManager.h"
#include "gfx/CheckHR.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSourceFile = "Graphics_FunctionsM";

// left and top are never negative, and width and height are 0 rather than negative when nothing
// overlaps.
struct Clip {
    int32_t left, top, width, height;
};

// The part of (x, y, w, h) on a texture of tw x th; empty when a side is below 1.
Clip ClipTo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw, int32_t th)
{
    Clip clip;
    clip.left = std::max(x, 0);
    clip.top = std::max(y, 0);
    // The sums are made in 64 bits because x + w can pass the 32-bit range. With x = -3, w = 10
    // and tw = 8, left is 0 and right is 7, so the width is 7; with x = 9, right is 8 and left 9,
    // and the negative width becomes 0.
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

// The corners of (x, y, w, h) at the draw depth land on the clip rectangle's corners, inside the
// depth range, through the world, view and projection matrices: the drawn quad covers the
// viewport exactly and samples every texel at its centre.
bool QuadCoversViewport(float x, float y, float w, float h)
{
    Matrix world, view, projection, worldView, all;
    GR_GetMatrix(eMatrixWorld, &world);
    GR_GetMatrix(eMatrixView, &view);
    GR_GetMatrix(eMatrixProjection, &projection);
    Matrix_Multiply(&worldView, &world, &view);
    Matrix_Multiply(&all, &worldView, &projection);
    const float z = GR_GetDrawDepth();
    const float corners[4][4] = {{x, y, -1, 1}, {x + w, y, 1, 1}, {x, y + h, -1, -1}, {x + w, y + h, 1, -1}};
    // Clip space is 2 units wide, so on a target 1280 pixels wide this tolerance is about 0.0006
    // of a pixel.
    constexpr float kNear = 1e-6f;
    for (const auto& corner : corners) {
        float clip[4];
        // The corner is a row vector (X, Y, z, 1), which is why the matrices are multiplied in the
        // order world, view, projection and m[12] to m[15] are added unscaled.
        for (int c = 0; c < 4; ++c)
            clip[c] = corner[0] * all.m[c] + corner[1] * all.m[4 + c] + z * all.m[8 + c] + all.m[12 + c];
        // The comparisons are negated so that a NaN in a matrix counts as a miss and the caller
        // draws instead of copying.
        if (!(std::fabs(clip[3] - 1.0f) <= kNear) || !(std::fabs(clip[0] - corner[2]) <= kNear) ||
            !(std::fabs(clip[1] - corner[3]) <= kNear) || !(clip[2] >= 0.0f && clip[2] <= 1.0f))
            return false;
    }
    return true;
}

} // namespace

uint8_t* GR_Texture_ReadPixels(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!texture || !GR_D3D_Device || !SideInRange(width) || !SideInRange(height)) return nullptr;
    // Draws still in the batch may target this texture, and a copy made before them would return
    // old texels.
    GR_VB_Flush();
    Clip clip = ClipTo(x, y, width, height, texture->width, texture->height);
    if (clip.width < 1 || clip.height < 1) return nullptr;

    GpuTexture2DDesc desc;
    // The staging texture has the requested size, not the clipped one; the clipped part is copied
    // to its top left corner and moved to its proper place later.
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
        // Right and bottom are exclusive: a clip at left 5 of width 3 gives the box 5 to 8.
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
    // The result is packed without gaps, while rows of the mapped texture are rowPitch apart,
    // which can be more than width * 4; hence the copy row by row.
    size_t rowBytes = size_t(width) * 4;
    auto* pixels = static_cast<uint8_t*>(MemoryManager::Alloc(rowBytes * size_t(height), __FILE__, __LINE__, true));
    if (pixels) {
        // Negative x or y leaves a margin before the copied part. With x = -3 and y = -2 the first
        // texel goes to row 2, byte 12. The negation cannot overflow, since an x that far below 0
        // has already given an empty clip.
        size_t column = size_t(std::max(-x, 0)) * 4;
        size_t firstRow = size_t(std::max(-y, 0));
        const auto* from = static_cast<const uint8_t*>(mapped.data);
        for (int32_t row = 0; row < clip.height; ++row)
            std::memcpy(pixels + (firstRow + size_t(row)) * rowBytes + column, from + size_t(row) * mapped.rowPitch,
                        size_t(clip.width) * 4);
    }
    // Also reached when the allocation gave null, so the staging texture is unmapped and released
    // either way.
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
    // Quads already queued must sample the texels from before this write.
    GR_VB_Flush();
    Clip clip = ClipTo(x, y, width, height, texture->width, texture->height);
    if (clip.width < 1 || clip.height < 1) return;
    GR_Texture_EnsureGPU(texture, true, -1);
    if (!texture->record || !texture->record->texture) return;
    GpuTextureHandle handle = texture->record->texture;
    // Nothing was cut off, so the caller's block can go up in one call with its own row length.
    if (clip.width == width && clip.height == height) {
        GpuBox box;
        box.left = uint32_t(x);
        box.top = uint32_t(y);
        box.right = uint32_t(x + width);
        box.bottom = uint32_t(y + height);
        GR_D3D_Context->UpdateSubresource(handle, 0, &box, pixels, uint32_t(width) * 4);
        return;
    }
    // A clipped block goes up one row at a time, each from its own address in the caller's block.
    // With x = -3, y = -2 and width 8, texture row 0 starts at texel 2 * 8 + 3 = 19, byte 76.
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
    // Compared while still unsigned, so a huge value cannot turn negative in the casts below. A
    // side of 0 passes here and is refused by the read.
    if (*width > uint32_t(kSurfaceMaxReadSide) || *height > uint32_t(kSurfaceMaxReadSide)) return nullptr;
    return GR_Texture_ReadPixels(GR_D3D_GetScreenTarget(), x, y, int32_t(*width), int32_t(*height));
}

uint32_t GR_GetPixel(int32_t x, int32_t y)
{
    uint8_t* pixel = GR_Texture_ReadPixels(GR_D3D_GetScreenTarget(), x, y, 1, 1);
    // 0 is also what a fully transparent black pixel gives, so callers cannot tell the two apart.
    if (!pixel) return 0;
    uint32_t value;
    std::memcpy(&value, pixel, 4);
    MemoryManager::Free(pixel);
    return value;
}

bool GR_D3D_CopyOverBoundTarget(Texture* source, float x, float y, float width, float height)
{
    if (!source || !GR_D3D_Device || !GR_D3D_Context ||
        !GR_D3D_Device->HasCapability(GpuCapability::WholeCopiesShareTexels))
        return false;
    GR_VB_Flush();
    // The copy replaces a draw into slot 0 alone: a texture cannot be its own source, and a target
    // in another slot would have been drawn to as well.
    Texture* target = GR_D3D_GetRenderTarget(0);
    if (!target || target == source || target->width != source->width || target->height != source->height) return false;
    for (int slot = 1; slot < kRenderTargetSlots; ++slot)
        if (GR_D3D_GetRenderTarget(slot)) return false;
    if (x != 0.0f || y != 0.0f || width != float(target->width) || height != float(target->height)) return false;
    const int* port = g_FramePacing.deviceViewport;
    if (port[0] != 0 || port[1] != 0 || port[2] != target->width || port[3] != target->height) return false;
    const GR_D3D_StateBlock& b = g_StateBlock;
    // A dirty state means g_StateBlock does not yet hold what the next draw would use, so its
    // fields prove nothing until the manager is flushed. The matrix test comes last and runs only
    // when all the cheaper ones pass.
    if (g_RenderStateManager.AnyDirty() || Shader_GetCurrent() || b.blendEnable || b.alphaTestEnable || b.fogEnable ||
        b.lighting || b.fillMode == 1 || b.fillMode == 2 || b.colorWriteMask != 15 || b.depthEnable ||
        b.stencilEnable || !QuadCoversViewport(x, y, width, height))
        return false;
    GR_Texture_EnsureGPU(source, true, -1);
    GR_Texture_EnsureGPU(target, false, -1);
    // The records are read after both calls above, and either may still be missing. A device copy
    // neither converts formats nor resolves samples, so such pairs are left to the draw.
    const D3DTextureRecord* from = source->record.get();
    const D3DTextureRecord* to = target->record.get();
    if (!from || !to || !from->texture || !to->texture || ((from->flags | to->flags) & kTextureRecordMultisampled) ||
        from->desc.format != to->desc.format)
        return false;
    GR_D3D_Context->CopySubresourceRegion(to->texture, 0, 0, 0, from->texture, 0, nullptr);
    return true;
}

void GR_D3D_CopySurface(Texture* destination, int32_t x, int32_t y, Texture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height)
{
    // The source's sides divide the texture coordinates below, so they must be above 0.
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
    // Texel positions become fractions of the source: sx = 64 and width = 128 on a source 256 wide
    // give 0.25 to 0.75.
    const float uv[4] = {float(sx) / sw, float(sy) / sh, float(sx + width) / sw, float(sy + height) / sh};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (GR_TextureServices().textureEmitQuad) GR_TextureServices().textureEmitQuad(source, corners, uv, white);
    // The quad has to leave the batch while the 2D view is set; after the matrices are put back it
    // would land elsewhere.
    GR_VB_Flush();
    GR_SetMatrix(eMatrixView, &saved[eMatrixView]);
    GR_SetMatrix(eMatrixProjection, &saved[eMatrixProjection]);
    GR_SetMatrix(eMatrixWorld, &saved[eMatrixWorld]);
    const int* viewport = g_FramePacing.deviceViewport;
    GR_D3D_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
