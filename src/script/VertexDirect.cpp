#include "script/VertexDirect.h"

// Why the plain store looks as it does (bench/vertexbuffer.cpp, 1,000,000 vertices of three
// elements, against a loop filling an array of the same vertices). Stored through the buffer,
// the offset and both counters went back through memory for every element, and each element
// waited on the last one's store: about 3.5 to 4 times the loop. Typed lane stores alone (the
// compiler then keeps the target between elements) gave about a quarter of that back; the
// buffer's fields were still read again after every merge with the slow path. With the cursor
// in the target, one field, and the slow path returning it, the offset stays in a register
// through a vertex but was read again at the top of each: about 1.8 times the loop. Reading the
// cursor, data and room limit before the buffer check, on every path, lets them stay in
// registers round the loop too: about 1.5 times. A tighter room check (one compare of a 32-bit
// end) measured no different, and was not kept.

#include <algorithm>
#include <limits>

namespace {

VertexDirectHooks s_hooks;

constexpr VertexWriteTarget kNoTarget{std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr, -1, 0, 0};

int64_t FastLimit(const VertexWriteState* state)
{
    return int64_t(state->capacity) - std::max<int64_t>(state->stride, 16);
}

// Whether the buffer has room for that element at the write offset (and at least a stride).
bool Fits(const VertexWriteState* state, uint32_t offset, uint32_t bytes)
{
    return uint64_t(offset) + std::max(state->stride, bytes) <= state->capacity;
}

// Brings the target buffer's own fields up to date with the cursor.
void WriteBack()
{
    VertexWriteTarget& target = g_VertexWriteTarget;
    VertexWriteState* state = target.state;
    if (!state) return;
    const uint32_t offset = uint32_t(target.cursor);
    const uint32_t elements = uint32_t(target.cursor >> 32);
    state->writeOffset = offset;
    // With no elements a vertex, every element completes one (as each write once did).
    const uint32_t perVertex = target.elementsPerVertex;
    state->vertexCount += int32_t(perVertex == 0 ? elements : elements / perVertex);
    state->elementIndex = perVertex == 0 ? 0 : elements % perVertex;
    target.cursor = offset | uint64_t(state->elementIndex) << 32;
}

} // namespace

VertexWriteTarget g_VertexWriteTarget = kNoTarget;

void VertexDirect_SetTarget(double index, VertexWriteState* state)
{
    WriteBack();
    g_VertexWriteTarget = {index,
                           state,
                           state->data.data(),
                           FastLimit(state),
                           state->elementsPerVertex,
                           state->writeOffset | uint64_t(state->elementIndex) << 32};
}

void VertexDirect_ForgetTarget(const VertexWriteState* state)
{
    if (state != nullptr && g_VertexWriteTarget.state != state) return;
    WriteBack();
    g_VertexWriteTarget = kNoTarget;
}

VertexDirectHooks& VertexDirect_Hooks()
{
    return s_hooks;
}

uint64_t VertexDirect_StoreSlow(double vbuffer, VertexDirectLanes values, uint32_t bytes)
{
    VertexWriteTarget& target = g_VertexWriteTarget;
    // The lookup makes the buffer found the target.
    if (!(vbuffer == target.index) && !s_hooks.findTarget(vbuffer)) return target.cursor;
    VertexWriteState* state = target.state;
    if (!Fits(state, uint32_t(target.cursor), bytes)) {
        WriteBack();
        if (!s_hooks.grow(state, bytes)) return target.cursor;
        target.data = state->data.data();
        target.fastLimit = FastLimit(state);
    }
    VertexDirect_Put(target, values, bytes);
    return target.cursor;
}
