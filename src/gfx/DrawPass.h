#pragma once
// DrawPass: the per-frame draw pass (only the clear, so far).

#include <cstdint>

constexpr uint32_t kClearTarget = 0x1;
constexpr uint32_t kClearDepth = 0x2;
constexpr uint32_t kClearStencil = 0x4;

// Clears what is bound: the colour targets to colour (0xAABBGGRR, red in the low byte), the
// depth-stencil buffer to depth and stencil, as the flags select. A viewport smaller than the
// target is cleared by drawing a quad over it, so nothing outside it changes (the stencil then
// stays). The batch is flushed first; flags 0 do nothing.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
