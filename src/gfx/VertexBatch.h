#pragma once
// VertexBatch: the one door every draw goes through (only what the device core needs so far:
// built-in strides and one open batch).
//
// The batch continues while the primitive type, texture and vertex format stay the same and
// no render state is pending; anything that changes what the next draw uses flushes it first,
// so queued vertices are always drawn with the state they were queued under.

#include <cstdint>

struct Texture;

enum PrimitiveKind : int {
    ePrimPointList = 1,
    ePrimLineList = 2,
    ePrimLineStrip = 3,
    ePrimTriangleList = 4,
    ePrimTriangleStrip = 5,
    ePrimTriangleFan = 6,
};

// Room for count vertices of the given built-in stride (16, 24 or 36), valid until the next
// call; null for a count of 0 or less or an unknown format.
void* GR_VB_AllocVerts(int primitive, Texture* texture, uint32_t format, int count);
// Draws what is queued, then sends the pending render states to the state block.
void GR_VB_Flush();
void GR_VB_EndFrame();
// Releases the vertex builder's GPU objects (built-in shaders, layouts, vertex buffer).
void GR_VB_ReleaseAll();
// Draws made since start, for tests.
uint32_t GR_VB_GetDrawCount();
