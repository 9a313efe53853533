// Script-built geometry on the null device: 1,000,000 vertices of 3D position, colour and
// texture coordinate (24 bytes) written through compiled code's direct entries (the kit's inline
// writers, the drawing layer's begin, end, lookup and growth behind their hooks), beside a plain
// loop storing the same vertices into a preallocated array and beside the validating built-ins;
// and a 60,000-vertex triangle list submitted unfrozen (copied into the batch) and frozen (drawn
// from its own GPU buffer).
#include "BenchDevice.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/VertexBuffer.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "script/VertexDirect.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kVertices = 1000000;
constexpr int kSubmitVertices = 60000;

// The memory layout of one vertex: 12 bytes of position, 4 of colour and 8 of texture coordinate,
// which is the order in which Format adds its elements. The assert below keeps padding from
// changing the byte count the buffers are sized with.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

// The static initialiser runs once per process, so the device, the hooks and the format are set up
// by whichever benchmark asks first, and later calls return the same id. A benchmark must call
// this before it touches a vertex buffer.
uint32_t Format()
{
    static const uint32_t format = [] {
        Bench_StartNullDevice(64, 64);
        // The direct entries reach the drawing layer through these hooks, so they are filled in
        // before any VertexFast call.
        VertexDirectHooks& hooks = VertexDirect_Hooks();
        hooks.begin = VertexFast_Begin;
        hooks.end = VertexFast_End;
        hooks.findTarget = VertexBuffer_FindWriteTarget;
        hooks.grow = VertexBuffer_Grow;
        VertexFormat_Begin("bench");
        VertexFormat_Add("bench", eVET_Float3, eVU_Position);
        VertexFormat_Add("bench", eVET_Colour, eVU_Colour);
        VertexFormat_Add("bench", eVET_Float2, eVU_TexCoord);
        return VertexFormat_End();
    }();
    return format;
}

void BM_PlainLoop(benchmark::State& state)
{
    std::vector<Vertex> vertices(kVertices);
    for (auto _ : state) {
        Vertex* out = vertices.data();
        for (int i = 0; i < kVertices; ++i) {
            const float f = float(i);
            // 0xFF00FF00 is opaque green, the counterpart of colour 0x00FF00 with alpha 1 in the
            // other benchmarks. Vertex 7 gets the position (7, 8, 2).
            out[i] = Vertex{f, f + 1, 2, 0xFF00FF00u, 0.5f, 0.25f};
        }
        // Nothing reads the array, so these two calls keep the compiler from dropping the stores.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_DirectEntries(benchmark::State& state)
{
    const double format = Format();
    // Sized for the whole run of vertices, 1,000,000 x 24 = 24,000,000 bytes. The id is kept as a
    // double, as the direct entries are given it, and cast back for the delete.
    const double vb = VertexBuffer_Create(kVertices * sizeof(Vertex));
    for (auto _ : state) {
        twl::VertexFast_Begin(vb, format);
        for (int i = 0; i < kVertices; ++i) {
            const double f = i;
            twl::VertexFast_Position3D(vb, f, f + 1, 2);
            twl::VertexFast_Colour(vb, 0x00FF00, 1);
            twl::VertexFast_Texcoord(vb, 0.5, 0.25);
        }
        twl::VertexFast_End(vb);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    VertexBuffer_Delete(int32_t(vb));
}
BENCHMARK(BM_DirectEntries)->Unit(benchmark::kMillisecond);

// The validating built-ins, called as compiled code calls a built-in.
void BM_CheckedBuiltins(benchmark::State& state)
{
    const double format = Format();
    // The benchmark library may call this function several times while it settles the iteration
    // count; the static keeps the registration to one.
    static const bool registered = [] {
        VertexBuffer_RegisterFunctions();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    BuiltinFunction position = nullptr, colour = nullptr, texcoord = nullptr;
    // The three names are resolved to function pointers before the timing, so the loop pays for
    // the calls and their arguments but not for the lookup.
    for (auto [name, slot] : {std::pair{"vertex_position_3d", &position}, std::pair{"vertex_colour", &colour},
                              std::pair{"vertex_texcoord", &texcoord}}) {
        int32_t id = -1, argc = 0;
        FunctionEntry* entry = nullptr;
        Code_Function_Find(name, &id);
        Code_Function_GetEntry(id, &entry, slot, &argc);
    }
    const double vb = VertexBuffer_Create(kVertices * sizeof(Vertex));
    RValue args[4], result;
    RValue_MakeUndefined(&result);
    for (auto _ : state) {
        VertexBuffer_Begin(int32_t(vb), int32_t(format));
        for (int i = 0; i < kVertices; ++i) {
            // The buffer id in slot 0 is set once a vertex and serves all three calls. Slots 1 and
            // 2 are rewritten for each call, and slot 3 counts only for the position, since the
            // other two pass an argument count of 3.
            RValue_MakeReal(&args[0], vb);
            RValue_MakeReal(&args[1], i);
            RValue_MakeReal(&args[2], i + 1);
            RValue_MakeReal(&args[3], 2);
            position(&result, nullptr, nullptr, 4, args);
            RValue_MakeReal(&args[1], 0x00FF00);
            RValue_MakeReal(&args[2], 1);
            colour(&result, nullptr, nullptr, 3, args);
            RValue_MakeReal(&args[1], 0.5);
            RValue_MakeReal(&args[2], 0.25);
            texcoord(&result, nullptr, nullptr, 3, args);
        }
        VertexBuffer_End(int32_t(vb));
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    VertexBuffer_Delete(int32_t(vb));
}
BENCHMARK(BM_CheckedBuiltins)->Unit(benchmark::kMillisecond);

// A 60,000-vertex triangle list submitted and flushed: state.range(0) 1 freezes it first.
void BM_Submit(benchmark::State& state)
{
    // The geometry is built and, if asked, frozen before the loop, so only submission, flush and
    // end of frame are timed.
    const double format = Format();
    const double vb = VertexBuffer_Create(kSubmitVertices * sizeof(Vertex));
    twl::VertexFast_Begin(vb, format);
    for (int i = 0; i < kSubmitVertices; ++i) {
        // The remainders keep every point inside the 64 x 64 device: vertex 100 lands at (36, 4).
        twl::VertexFast_Position3D(vb, i % 64, i % 48, 0);
        twl::VertexFast_Colour(vb, 0xFFFFFF, 1);
        twl::VertexFast_Texcoord(vb, 0, 0);
    }
    twl::VertexFast_End(vb);
    VertexBuffer* buffer = VertexBuffer_Get(int32_t(vb));
    // With argument 0 the freeze is not called at all; a result other than 0 counts as failure.
    // There is no return after the error because the library then does not enter the timed loop,
    // and the buffer is still deleted below.
    if (state.range(0) != 0 && VertexBuffer_Freeze(buffer) != 0) state.SkipWithError("the buffer could not be frozen");
    for (auto _ : state) {
        VertexBuffer_SubmitCore(buffer, ePrimTriangleList, nullptr, false);
        // Flushed in every pass, so the unfrozen case pays for drawing the vertices it has just
        // copied into the batch instead of letting them pile up.
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSubmitVertices);
    VertexBuffer_Delete(int32_t(vb));
}
BENCHMARK(BM_Submit)->Arg(0)->Arg(1)->ArgName("frozen")->Unit(benchmark::kMicrosecond);

} // namespace
