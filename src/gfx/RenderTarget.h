#pragma once
// RenderTarget: the screen render target and the binding of colour targets (only what the
// device core needs so far).
//
// All drawing of a frame goes into the screen target, a texture of the window size with its
// own depth-stencil buffer; the back buffer is bound only when every colour slot is empty.

#include "platform/GpuTypes.h"

struct Texture;

constexpr int kRenderTargetSlots = 4;

// The white 16 x 16 texture and the screen target with its depth-stencil buffer.
void GR_D3D_CreateScreenTargets();
void GR_D3D_FreeScreenTargets();
// Makes the screen target again at the current window size.
void GR_D3D_RecreateScreenTarget();
Texture* GR_D3D_GetScreenTarget();
Texture* GR_D3D_GetWhiteTexture();

// Binds a colour target at a slot (flushing the batch first). With every slot empty the
// back buffer is bound, without depth.
void GR_D3D_SetRenderTarget(int slot, Texture* target);
Texture* GR_D3D_GetRenderTarget(int slot);
// The views a clear applies to.
void GR_D3D_GetBoundTargetViews(GpuRenderTargetViewHandle views[kRenderTargetSlots], GpuDepthStencilViewHandle* depth);

// A level of the render-target stack: the bindings on entry come back when the level closes.
void GR_D3D_PushRenderTargetLevel();
void GR_D3D_PopRenderTargetLevel();
