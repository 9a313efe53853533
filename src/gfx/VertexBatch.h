#pragma once
// VertexBatch: the one door every draw goes through.
//
// A request names a primitive type, a texture and a vertex format value; consecutive requests
// with the same key go into one batch while no render state is pending. Anything that changes
// what the next draw uses flushes first, so queued vertices are always drawn with the state
// they were queued under. A flush copies the batch into a ring of dynamic vertex buffers:
// written with no-overwrite maps until full, and taken again (with a discard map) only in a
// later frame, so the device never waits on a buffer the current frame still reads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/RenderState.h"

struct Texture;

enum PrimitiveKind : int {
    ePrimNone = -1,
    ePrimPointList = 1,
    ePrimLineList = 2,
    ePrimLineStrip = 3,
    ePrimTriangleList = 4,
    ePrimTriangleStrip = 5,
    ePrimTriangleFan = 6,
    // The batch's own: four vertices a quad (corners 0, 1, 2, 3 in order round it), drawn as the
    // triangles 0-1-2 and 2-3-0 through one shared index buffer, so each corner is written,
    // copied and shaded once. Only GR_VB_AllocQuads asks for it.
    ePrimQuadList = 7,
};

constexpr int kMaxBatchVertices = 16384;
constexpr uint32_t kMaxBatchBytes = 0x90000;

// The open batch: its key, stride, vertex count and the CPU array it is written into. Only the
// batch itself changes it; it is here so the continuing path of a request is inline.
struct VertexBatchState {
    int primitive = ePrimNone;
    Texture* texture = nullptr;
    uint32_t format = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
    // Set for strips and fans, which never join on the inline path (fans join in the call), and
    // right after a flush.
    bool strip = true;
    uint8_t* array = nullptr;
    uint32_t capacityVertices = 0;
    uint32_t requests = 0; // this frame
};
extern VertexBatchState g_VertexBatch;

// A request that starts a new batch (or is refused); GR_VB_AllocVerts calls it.
void* GR_VB_AllocVertsNewBatch(int primitive, Texture* texture, uint32_t format, int count);

// Room for count vertices of the format's stride, valid until the next request; the caller
// writes exactly count vertices or gives the rest back with GR_VB_Rewind. Null for a count below
// 1, a primitive outside 1..7, or a format of stride 0 (reported as an invalid format).
inline void* GR_VB_AllocVerts(int primitive, Texture* texture, uint32_t format, int count)
{
    VertexBatchState& b = g_VertexBatch;
    if (primitive == b.primitive && texture == b.texture && format == b.format && !b.strip && count > 0 &&
        uint32_t(count) <= b.capacityVertices - b.count && !g_RenderStateManager.AnyDirty()) {
        ++b.requests;
        uint8_t* out = b.array + size_t(b.count) * b.stride;
        b.count += uint32_t(count);
        return out;
    }
    return GR_VB_AllocVertsNewBatch(primitive, texture, format, count);
}
// Room for the four corners of each of quads quads (ePrimQuadList), as GR_VB_AllocVerts gives it.
inline void* GR_VB_AllocQuads(Texture* texture, uint32_t format, int quads)
{
    return GR_VB_AllocVerts(ePrimQuadList, texture, format, quads * 4);
}
// Draws the open batch, then lets the render-state manager send its pending states.
void GR_VB_Flush();
void GR_VB_Rewind(int count);
int GR_VB_GetMaxBatchVertices();
uint32_t GR_VB_GetMaxBatchBytes();
// Frame end: the frame number rises and any batch left open is closed undrawn.
void GR_VB_EndFrame();
// Releases the ring, the built-in shaders and layouts and their layout caches (device reset,
// shutdown).
void GR_VB_ReleaseAll();
void GR_VB_ShutdownStub();
// The open batch's texture (null when none is open or it is untextured).
Texture* GR_VB_GetBatchTexture();
// The stage the batch texture is bound to: 0, or the base texture sampler of the user shader.
void GR_VB_SetBaseTextureStage(int stage);
int GR_VB_GetBaseTextureStage();

// The requests of this frame are g_VertexBatch.requests.
struct VertexBatchStats {
    uint32_t draws = 0;         // this frame
    uint64_t vertices = 0;      // this frame
    uint64_t peakVertices = 0;  // of any finished frame
    uint32_t largestBatch = 0;  // vertices, of any flush
    uint32_t buffers = 0;       // in the ring
    uint32_t longestSearch = 0; // ring buffers looked at by one flush
    uint64_t frame = 1;
    uint64_t totalDraws = 0;
};
const VertexBatchStats& GR_VB_GetStats();
// Counts a draw made outside the batch (a frozen vertex buffer).
void GR_VB_CountDraw(uint32_t vertices);
// Draws made since start, for tests.
uint64_t GR_VB_GetDrawCount();

#ifdef RUNNER_TEST_BUILD
// What one flush drew: its key, the triangles' vertices one after another (a fan turned into a
// list, quads into their two triangles each, as a list without indices would send them) and the
// state block as committed for the draw.
struct VertexBatchFlushRecord {
    int primitive;      // as requested
    int drawnPrimitive; // as drawn (fans and quads go as triangle lists)
    Texture* texture;
    uint32_t format;
    uint32_t stride;
    uint32_t bufferOffset;
    std::vector<uint8_t> vertices;
    GR_D3D_StateBlock state;
};
// Every later flush that draws is appended to records; null stops recording.
void GR_VB_SetFlushRecorder(std::vector<VertexBatchFlushRecord>* records);
#endif
