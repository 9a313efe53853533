#include "gfx/RenderTarget.h"

#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <vector>

namespace {

struct Bindings {
    Texture* slots[kRenderTargetSlots] = {};
};

Texture* s_screenTarget = nullptr;
Texture* s_whiteTexture = nullptr;
GpuTextureHandle s_depthTexture;
GpuDepthStencilViewHandle s_depthView;
uint32_t s_depthGeneration = 0;
Bindings s_current;
std::vector<Bindings> s_levels;

void ReleaseDepth()
{
    if (GR_D3D_Device && s_depthGeneration == g_GraphicsDevice.generation) {
        GR_D3D_Device->Release(s_depthView);
        GR_D3D_Device->Release(s_depthTexture);
    }
    s_depthView = {};
    s_depthTexture = {};
}

void MakeDepth(uint32_t width, uint32_t height)
{
    ReleaseDepth();
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = GpuFormat::D24UnormS8Uint;
    desc.bindFlags = kGpuBindDepthStencil;
    if (!GR_D3D_CheckHR(GR_D3D_Device->CreateTexture2D(desc, nullptr, &s_depthTexture), "GR_D3D_Device->CreateTexture2D",
                        __FILE__, __LINE__))
        return;
    GR_D3D_CheckHR(GR_D3D_Device->CreateDepthStencilView(s_depthTexture, &s_depthView),
                   "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__);
    s_depthGeneration = g_GraphicsDevice.generation;
}

void MakeScreenTarget()
{
    int width = g_GraphicsDevice.windowWidth > 0 ? g_GraphicsDevice.windowWidth : g_GraphicsDevice.backBufferWidth;
    int height = g_GraphicsDevice.windowHeight > 0 ? g_GraphicsDevice.windowHeight : g_GraphicsDevice.backBufferHeight;
    if (width <= 0 || height <= 0) return;
    s_screenTarget = GR_Texture_Create(uint32_t(width), uint32_t(height), nullptr, true);
    if (!s_screenTarget || !GR_Texture_Prepare(s_screenTarget)) return;
    MakeDepth(uint32_t(width), uint32_t(height));
}

void Apply()
{
    if (!GR_D3D_Context) return;
    GpuRenderTargetViewHandle views[kRenderTargetSlots];
    GpuDepthStencilViewHandle depth;
    GR_D3D_GetBoundTargetViews(views, &depth);
    GR_D3D_Context->OMSetRenderTargets(kRenderTargetSlots, views, depth);
}

} // namespace

void GR_D3D_CreateScreenTargets()
{
    if (!GR_D3D_Device) return;
    if (!s_whiteTexture) {
        std::vector<uint8_t> white(16 * 16 * 4, 0xFF);
        s_whiteTexture = GR_Texture_Create(16, 16, white.data(), false);
    }
    GR_Texture_Prepare(s_whiteTexture);
    if (!s_screenTarget) MakeScreenTarget();
}

void GR_D3D_FreeScreenTargets()
{
    for (Texture*& slot : s_current.slots)
        if (slot == s_screenTarget) slot = nullptr;
    for (Bindings& level : s_levels)
        for (Texture*& slot : level.slots)
            if (slot == s_screenTarget) slot = nullptr;
    GR_Texture_Free(s_screenTarget);
    s_screenTarget = nullptr;
    GR_Texture_Free(s_whiteTexture);
    s_whiteTexture = nullptr;
    ReleaseDepth();
}

void GR_D3D_RecreateScreenTarget()
{
    if (!GR_D3D_Device) return;
    GR_VB_Flush();
    bool bound = false;
    for (Texture*& slot : s_current.slots) {
        if (slot == s_screenTarget && slot) {
            slot = nullptr;
            bound = true;
        }
    }
    GR_Texture_Free(s_screenTarget);
    s_screenTarget = nullptr;
    MakeScreenTarget();
    if (bound) s_current.slots[0] = s_screenTarget;
    Apply();
}

Texture* GR_D3D_GetScreenTarget()
{
    return s_screenTarget;
}

Texture* GR_D3D_GetWhiteTexture()
{
    return s_whiteTexture;
}

void GR_D3D_SetRenderTarget(int slot, Texture* target)
{
    if (slot < 0 || slot >= kRenderTargetSlots) return;
    GR_VB_Flush();
    s_current.slots[slot] = target;
    Apply();
}

Texture* GR_D3D_GetRenderTarget(int slot)
{
    return (slot >= 0 && slot < kRenderTargetSlots) ? s_current.slots[slot] : nullptr;
}

void GR_D3D_GetBoundTargetViews(GpuRenderTargetViewHandle views[kRenderTargetSlots], GpuDepthStencilViewHandle* depth)
{
    bool any = false;
    for (int i = 0; i < kRenderTargetSlots; ++i) {
        views[i] = {};
        Texture* target = s_current.slots[i];
        if (target && GR_Texture_Prepare(target)) {
            views[i] = target->targetView;
            any = true;
        }
    }
    *depth = {};
    if (!any) {
        views[0] = g_GraphicsDevice.backBufferView;
    } else if (s_current.slots[0] == s_screenTarget && s_screenTarget) {
        // The depth buffer is made with the screen target; a loss takes both.
        if (s_depthGeneration != g_GraphicsDevice.generation) MakeDepth(s_screenTarget->width, s_screenTarget->height);
        *depth = s_depthView;
    }
}

void GR_D3D_PushRenderTargetLevel()
{
    s_levels.push_back(s_current);
}

void GR_D3D_PopRenderTargetLevel()
{
    if (s_levels.empty()) return;
    GR_VB_Flush();
    s_current = s_levels.back();
    s_levels.pop_back();
    Apply();
}
