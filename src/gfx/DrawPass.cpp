#include "gfx/DrawPass.h"

#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags)
{
    if (!GR_D3D_Context) return;
    GR_VB_Flush();
    GpuRenderTargetViewHandle views[kRenderTargetSlots];
    GpuDepthStencilViewHandle depthView;
    GR_D3D_GetBoundTargetViews(views, &depthView);
    if (flags & kClearTarget) {
        // Red in the low byte, as in every vertex colour.
        const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                               float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
        for (const GpuRenderTargetViewHandle& view : views)
            if (view) GR_D3D_Context->ClearRenderTargetView(view, rgba);
    }
    uint32_t depthFlags = ((flags & kClearDepth) ? kGpuClearDepth : 0) |
                          ((flags & kClearStencil) ? kGpuClearStencil : 0);
    if (depthView && depthFlags) GR_D3D_Context->ClearDepthStencilView(depthView, depthFlags, depth, uint8_t(stencil));
}
