/*
 * Keeps a stack of render-target levels and turns its top level into the views the device draws
 * into. Pushing copies the top level, while setting a slot or popping flushes the vertex batch,
 * changes the stack and calls GR_D3D_ApplyRenderTargets, which gets its views from TopViews and
 * falls back to the back buffer. The screen target and the white texture are held beside the
 * stack, and replacing the screen target also repairs the top level when it was bound there.
 */
#include "gfx/RenderTarget.h"

#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <algorithm>

namespace {

RenderTargetLevel s_levels[kRenderTargetLevels];
// Index of the top level, from 0 to kRenderTargetLevels - 1, so it can index s_levels without a
// check.
int s_top = 0;
Texture* s_screenTarget = nullptr;
Texture* s_whiteTexture = nullptr;

// The top level's views; false when it has neither a colour view nor a depth view.
bool TopViews(GpuRenderTargetViewHandle views[kRenderTargetSlots], GpuDepthStencilViewHandle* depth, bool bind)
{
    RenderTargetLevel& level = s_levels[s_top];
    bool any = false;
    for (int slot = 0; slot < kRenderTargetSlots; ++slot) {
        views[slot] = {};
        Texture* target = level.colour[slot];
        if (!target) continue;
        GR_Texture_EnsureGPU(target, false, -1);
        D3DTextureRecord* record = target->record.get();
        if (!record) continue;
        // Only a real bind changes anything: the multisampled contents become the newer ones
        // because drawing follows. A mere query from GR_D3D_GetBoundTargetViews leaves flags and
        // texture bindings alone.
        if (bind) {
            if (record->flags & kTextureRecordMultisampled) record->flags |= kTextureRecordMsaaNewer;
            // A texture cannot be read and written at once.
            GR_D3D_UnbindTextureEverywhere(target);
        }
        views[slot] = record->targetView;
        any = any || bool(record->targetView);
    }
    *depth = {};
    if (Texture* entry = level.depth) {
        GR_Texture_EnsureGPU(entry, false, -1);
        if (entry->record) *depth = entry->record->depthView;
    }
    // A level with only a depth view still counts, so a depth-only pass does not fall back to the
    // back buffer.
    return any || bool(*depth);
}

} // namespace

bool GR_D3D_PushRenderTarget()
{
    if (s_top == kRenderTargetLevels - 1) return false;
    // The new level starts as a copy, so the device's bindings remain right and neither a flush
    // nor an apply is needed.
    s_levels[s_top + 1] = s_levels[s_top];
    ++s_top;
    return true;
}

bool GR_D3D_PopRenderTarget()
{
    // Batched vertices belong to the closing level, so they must go out before s_top moves. At the
    // base s_top stays 0, but the flush and the apply still happen.
    GR_VB_Flush();
    if (s_top > 0) --s_top;
    GR_D3D_ApplyRenderTargets();
    return true;
}

bool GR_D3D_SetRenderTarget(int slot, Texture* target)
{
    GR_VB_Flush();
    if (slot < 0 || slot >= kRenderTargetSlots) return false;
    s_levels[s_top].colour[slot] = target;
    // Depth follows slot 0 alone: setting slot 0 to null also drops the depth buffer, while slots
    // 1 to 3 leave it as it was.
    if (slot == 0) s_levels[s_top].depth = target;
    GR_D3D_ApplyRenderTargets();
    return true;
}

void GR_D3D_ApplyRenderTargets()
{
    if (!GR_D3D_Context || s_top < 0) return;
    GpuRenderTargetViewHandle views[kRenderTargetSlots];
    GpuDepthStencilViewHandle depth;
    if (TopViews(views, &depth, true)) {
        GR_D3D_Context->OMSetRenderTargets(kRenderTargetSlots, views, depth);
        return;
    }
    // The other three slots are value-initialised to empty views, and no depth view is bound with
    // the back buffer.
    GpuRenderTargetViewHandle backBuffer[kRenderTargetSlots] = {g_GraphicsDevice.backBufferView};
    GR_D3D_Context->OMSetRenderTargets(kRenderTargetSlots, backBuffer, {});
}

int GR_D3D_GetRenderTargetTop()
{
    return s_top;
}

const RenderTargetLevel& GR_D3D_GetRenderTargetLevel(int level)
{
    return s_levels[std::clamp(level, 0, kRenderTargetLevels - 1)];
}

Texture* GR_D3D_GetRenderTarget(int slot)
{
    return (slot >= 0 && slot < kRenderTargetSlots) ? s_levels[s_top].colour[slot] : nullptr;
}

void GR_D3D_ForgetRenderTarget(Texture* texture)
{
    if (!texture) return;
    // Goes through all levels, not just those up to s_top, because a pop leaves its pointers
    // behind in the closed level. Nothing is sent to the device here.
    for (RenderTargetLevel& level : s_levels) {
        for (Texture*& colour : level.colour)
            if (colour == texture) colour = nullptr;
        if (level.depth == texture) level.depth = nullptr;
    }
}

bool GR_D3D_IsColourTargetOnStack(Texture* texture)
{
    for (int level = 0; level <= s_top; ++level)
        for (Texture* colour : s_levels[level].colour)
            if (colour == texture) return true;
    return false;
}

void GR_D3D_GetBoundTargetViews(GpuRenderTargetViewHandle views[kRenderTargetSlots], GpuDepthStencilViewHandle* depth)
{
    if (TopViews(views, depth, false)) return;
    for (int slot = 0; slot < kRenderTargetSlots; ++slot) views[slot] = {};
    views[0] = g_GraphicsDevice.backBufferView;
    *depth = {};
}

void GR_D3D_ResetRenderTargetStack()
{
    for (RenderTargetLevel& level : s_levels) level = RenderTargetLevel{};
    s_top = 0;
}

void GR_D3D_CreateScreenTarget()
{
    const GraphicsDeviceState& g = g_GraphicsDevice;
    // Each axis falls back by itself: a window width of 0 with a back buffer width of 1280 gives
    // 1280, and if both are 0 the max below gives 1.
    int width = g.windowWidth > 0 ? g.windowWidth : g.backBufferWidth;
    int height = g.windowHeight > 0 ? g.windowHeight : g.backBufferHeight;
    uint32_t flags = kTextureCreateRenderTarget | kTextureCreateDepth | kTextureCreateKeepOverFlush;
    s_screenTarget = GR_Texture_Create(std::max(1, width), std::max(1, height), 0, flags, 6);
    GR_Texture_EnsureGPU(s_screenTarget, true, -1);
}

void GR_D3D_CreateScreenTargets()
{
    if (!GR_D3D_Device) return;
    GR_D3D_FreeScreenTargets();
    s_whiteTexture = GR_D3D_CreateWhiteTexture();
    GR_D3D_CreateScreenTarget();
}

void GR_D3D_FreeScreenTargets()
{
    // Freed while still known as the screen target, which may be freed while bound.
    GR_Texture_Free(s_screenTarget);
    s_screenTarget = nullptr;
    GR_Texture_Free(s_whiteTexture);
    s_whiteTexture = nullptr;
}

void GR_D3D_RecreateScreenTarget()
{
    if (!GR_D3D_Device) return;
    GR_VB_Flush();
    Texture* old = s_screenTarget;
    // Must be worked out before the free, which takes the texture out of every level and would
    // make this comparison fail.
    bool bound = old && s_levels[s_top].colour[0] == old;
    GR_Texture_Free(old);
    s_screenTarget = nullptr;
    GR_D3D_CreateScreenTarget();
    // A frame in progress goes on drawing into the new target.
    if (bound) {
        s_levels[s_top].colour[0] = s_levels[s_top].depth = s_screenTarget;
    }
    GR_D3D_ApplyRenderTargets();
}

Texture* GR_D3D_GetScreenTarget()
{
    return s_screenTarget;
}

Texture* GR_D3D_GetWhiteTexture()
{
    return s_whiteTexture;
}
