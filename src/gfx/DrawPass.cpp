#include "gfx/DrawPass.h"

#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

namespace {

// The depth comparison that always passes.
constexpr uint32_t kCompareAlways = 8;

// The size of the first colour target bound, or of the back buffer when none is.
void TargetSize(int* width, int* height)
{
    for (int slot = 0; slot < kRenderTargetSlots; ++slot)
        if (const Texture* target = GR_D3D_GetRenderTarget(slot)) {
            *width = target->width;
            *height = target->height;
            return;
        }
    *width = g_GraphicsDevice.backBufferWidth;
    *height = g_GraphicsDevice.backBufferHeight;
}

// A viewport smaller than the target: a quad over the viewport (identity matrices, the built-in
// shaders) writes the colour and depth the flags ask for, and nothing outside it.
void ClearByQuad(uint32_t colour, float depth, uint32_t flags)
{
    const int shader = Shader_GetCurrentIndex();
    const int kind = Shader_GetCurrentKind();
    const int matrices = Shader_GetCurrentMatricesUniform();
    Shader_SetCurrent(-1, 0, -1);
    GR_D3D_SaveStateBlock();
    g_StateBlock.cullMode = 0;
    g_StateBlock.alphaTestEnable = 0;
    g_StateBlock.blendEnable = 0;
    g_StateBlock.colorWriteMask = (flags & kClearTarget) ? 15 : 0;
    const bool depthToo = (flags & kClearDepth) != 0;
    g_StateBlock.depthEnable = depthToo ? 1 : 0;
    g_StateBlock.depthFunc = kCompareAlways;
    g_StateBlock.depthWrite = depthToo ? 1 : 0;
    g_DeviceDirty |= kDirtyBlend | kDirtyDepthStencil | kDirtyRasterizer | kDirtyPixelMaterial;
    {
        const ClipSpaceMatrices clipSpace;
        if (auto* vertices = static_cast<uint8_t*>(
                GR_VB_AllocVerts(ePrimTriangleStrip, GR_D3D_GetWhiteTexture(), 24, 4))) {
            const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            for (int i = 0; i < 4; ++i)
                QuadVertex_Write(vertices + i * 24, corners[i][0], corners[i][1], depth, colour, 0.0f, 0.0f);
        }
        GR_VB_Flush();
    }
    GR_D3D_RestoreStateBlock();
    Shader_SetCurrent(shader, kind, matrices);
}

} // namespace

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags)
{
    if (!GR_D3D_Context || flags == 0) return;
    GR_VB_Flush();
    int width = 0, height = 0;
    TargetSize(&width, &height);
    // Before any viewport is set (start-up, a device just made) the whole target is meant.
    const int* port = g_FramePacing.deviceViewport;
    const bool unset = port[2] <= 0 || port[3] <= 0;
    if (!unset && (port[0] != 0 || port[1] != 0 || port[2] != width || port[3] != height)) {
        ClearByQuad(colour, depth, flags);
        return;
    }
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
