#pragma once
// RenderTarget: the render-target stack (up to four colour targets and one depth buffer per
// level), the screen render target every frame is drawn into, and the white texture.
//
// The stack has 9 levels; level 0 is the base. Entries are plain pointers that own nothing:
// a texture takes itself out of every level when it is released or freed. Every change flushes
// the vertex batch first, so no vertex is drawn into the wrong target. With no colour target
// and no depth buffer on the top level the back buffer is bound.

#include "platform/GpuTypes.h"

struct Texture;

constexpr int kRenderTargetSlots = 4;
constexpr int kRenderTargetLevels = 9;

struct RenderTargetLevel {
    Texture* colour[kRenderTargetSlots] = {};
    Texture* depth = nullptr; // always the level's slot-0 texture, whose depth view is bound
};

// Opens a level holding what the level below holds; false when all 9 are open. Sends nothing.
bool GR_D3D_PushRenderTarget();
// Flushes, closes the top level (never the base) and applies the one below.
bool GR_D3D_PopRenderTarget();
// Flushes, then sets a slot of the top level (slot 0 also as its depth entry) and applies it;
// false for a slot outside 0..3.
bool GR_D3D_SetRenderTarget(int slot, Texture* target);
void GR_D3D_ApplyRenderTargets();

int GR_D3D_GetRenderTargetTop();
const RenderTargetLevel& GR_D3D_GetRenderTargetLevel(int level);
// The top level's colour target in a slot.
Texture* GR_D3D_GetRenderTarget(int slot);
// Takes the texture out of every colour and depth entry of every level.
void GR_D3D_ForgetRenderTarget(Texture* texture);
// True when the texture is a colour target of any level from the base to the top.
bool GR_D3D_IsColourTargetOnStack(Texture* texture);
// The views a clear applies to: the top level's, or the back buffer's.
void GR_D3D_GetBoundTargetViews(GpuRenderTargetViewHandle views[kRenderTargetSlots], GpuDepthStencilViewHandle* depth);
// Back to the base level with every entry empty (device start-up), for tests too.
void GR_D3D_ResetRenderTargetStack();

// The screen target: the window's client size (at least 1 x 1), with its own depth buffer,
// kept over texture flushes; built at once.
void GR_D3D_CreateScreenTarget();
// Frees and makes again the white texture and the screen target (device start and reset).
void GR_D3D_CreateScreenTargets();
void GR_D3D_FreeScreenTargets();
// Makes the screen target again at the current window size (window resize).
void GR_D3D_RecreateScreenTarget();
Texture* GR_D3D_GetScreenTarget();
Texture* GR_D3D_GetWhiteTexture();
