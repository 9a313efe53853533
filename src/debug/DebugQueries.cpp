/*
 * Answers the debugger's read requests: each writer takes its arguments from a DebugRequest and
 * appends its results to a DebugAnswer, which the caller owns and sends. Debug_ReadCommand picks
 * the writer by command number. List requests share one shape: a count, echoed first, then one
 * answer per entry in request order, where a thing that cannot be found gets a short marker so
 * that the rest still line up. A failed read ends the writer at once, leaving in the answer what
 * was written so far. The status answer also consumes state, emptying the queues of DebugLink, and
 * applies the debugger's settings.
 */
#include "debug/DebugQueries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DebugMemory.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/ReadBack.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/VariableNames.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDumps.h"
#include "debug/DebugGameData.h"
#include "debug/DebugLink.h"
#include "debug/DebugRequest.h"
#include "debug/DebugWatches.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "runner/data/Code.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Profiler.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"

namespace {

// Stands where the buffer's size would be when the id names no buffer; nothing more follows for
// that entry.
constexpr uint32_t kNoBuffer = 0xFFFFFFFF;

// Writes 12 bytes: the low 32 bits of the memory in use, then the pools as 64 bits. The peak is
// fetched because the call returns it, but is not sent.
void WriteMemory(DebugAnswer& out)
{
    int64_t inUse = 0;
    int64_t pools = 0;
    int64_t peak = 0;
    Debug_GetMemoryUsage(&inUse, &pools, &peak);
    out.U32(uint32_t(inUse));
    out.U64(uint64_t(pools));
}

void WriteConsoleText(DebugAnswer& out)
{
    // The captured texts, each kept with its zero, go as one text: the zeros between them become
    // newlines so that the debugger's text ends at its own zero only.
    std::string text = Debug_TakeConsoleText();
    // The last zero goes first, or it would turn into a trailing newline: "a", zero, "b", zero
    // becomes "a", newline, "b".
    if (!text.empty() && text.back() == '\0') text.pop_back();
    std::replace(text.begin(), text.end(), '\0', '\n');
    out.Text(text.c_str());
}

void WriteProfile(DebugAnswer& out)
{
    Buffer_Standard buffer;
    Profiler_Get().Serialise(&buffer);
    // The larger of the used size and the cursor is taken as the end of the data. No byte count is
    // put in front here.
    out.Bytes(buffer.m_data, size_t(std::max(buffer.m_usedSize, buffer.m_cursor)));
}

} // namespace

void Debug_WriteStatus(DebugAnswer& out, DebugRequest& in)
{
    uint32_t echo = 0;
    int32_t flags = 0;
    // Both words are read before anything is written or taken, so a request that is too short
    // leaves the queues and settings untouched.
    if (!in.U32(&echo) || !in.S32(&flags)) return;
    out.U32(Debug_IsPaused() ? 1 : 0);
    out.U32(echo);
    // The layout depends on the data file. The current runtime gets a sample count, the samples
    // and the measured rate; older files get a single whole-number average, cut and not rounded,
    // so 119 over 2 samples gives 59.
    if (g_GeneralInfo.CurrentRuntime()) {
        const std::vector<float> samples = Debug_TakeFrameRateSamples();
        out.U32(uint32_t(samples.size()));
        for (float sample : samples) out.F32(sample);
        out.S32(g_FrameClock.measuredFps);
    } else {
        // No sample since the last status: an average of 0, not a division by zero.
        const int32_t count = Debug_FrameRateCount();
        out.S32(count > 0 ? int32_t(Debug_FrameRateSum() / float(count)) : 0);
        Debug_ResetFrameRateSum();
    }
    WriteMemory(out);
    if (g_GeneralInfo.CurrentRuntime()) {
        const std::vector<DebugOutputMessage> messages = Debug_TakeOutput(nullptr);
        // 16 bits are enough for the count, as the queue holds at most kDebugOutputCap (4096)
        // messages. Older data files get no message section, not even a zero count.
        out.U16(uint16_t(messages.size()));
        for (const DebugOutputMessage& message : messages) {
            out.U16(uint16_t(message.kind));
            out.Text(message.text.c_str());
        }
    }
    WriteConsoleText(out);
    // Bit 0 turns the profiler on, bit 1 turns frame pacing off: flags of 3 do both, 0 gives a
    // paced game without profiling. Each status request sets both anew. The profile written next
    // is serialised after the switch.
    Profiler_Get().SetEnabled((flags & 1) != 0);
    g_FrameClock.pacingOn = (flags & 2) == 0;
    WriteProfile(out);
}

void Debug_WriteStructs(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    // 8 is the size of one entry in the request, a single 64-bit handle.
    if (!in.Count(&n, 8)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t handle = 0;
        if (!in.U64(&handle)) return;
        out.U64(handle);
        PTObjectBase* object = Debug_ResolveHandle(handle);
        // An array handle gets the same 0 as one that resolves to nothing; array contents are
        // answered by Debug_WriteArrays.
        if (object == nullptr || object->m_kind == OBJECT_KIND_ARRAY) {
            out.U32(0);
            continue;
        }
        out.U32(1);
        Debug_WriteStructMembers(out, object, true);
    }
}

void Debug_WriteInstances(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    if (!in.Count(&n, 4)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        if (!in.U32(&id)) return;
        out.U32(id);
        // An id with the top bit set would become negative as a signed number (0xFFFFFFFF is -1),
        // so it is answered as not found without a lookup.
        CInstance* instance = (id & 0x80000000u) != 0 ? nullptr : FindInstanceById(int32_t(id));
        if (instance == nullptr) {
            out.U32(0);
            continue;
        }
        out.U32(1);
        Debug_WriteInstanceData(out, instance);
    }
}

// The first word tells the debugger which layout follows: 1 for a paused game, with memory figures
// and the overview, 0 for a running one, with the running overview alone.
void Debug_WriteOverviewCommand(DebugAnswer& out, DebugRequest& in)
{
    int32_t flags = 0;
    if (!in.S32(&flags)) return;
    const bool paused = Debug_IsPaused();
    out.U32(paused ? 1 : 0);
    if (!paused) return Debug_WriteRunningOverview(out, flags);
    WriteMemory(out);
    Debug_WriteOverview(out, flags);
}

void Debug_WriteArrays(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    if (!in.Count(&n, 12)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t handle = 0;
        int32_t ignored = 0;
        // The second word of the 12-byte entry has no use here but must be read, or the next
        // handle would start 4 bytes early.
        if (!in.U64(&handle) || !in.S32(&ignored)) return;
        out.U64(handle);
        PTObjectBase* object = Debug_ResolveHandle(handle);
        auto* array = object != nullptr && object->m_kind == OBJECT_KIND_ARRAY
                          ? static_cast<RefDynamicArrayOfRValue*>(object)
                          : nullptr;
        const int32_t length = array != nullptr && array->m_items != nullptr ? array->m_length : 0;
        // Length, a zero and the length again come before the values, so 5 items give 5, 0, 5 and
        // five values. A handle that is no array gives 0, 0, 0, the same as an empty array.
        out.U32(uint32_t(length));
        out.U32(0);
        out.U32(uint32_t(length));
        for (int32_t k = 0; k < length; ++k) Debug_WriteValue(out, &array->m_items[k]);
    }
}

void Debug_WriteDsContentsList(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    if (!in.Count(&n, 12)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t kind = 0;
        uint32_t index = 0;
        int32_t start = 0;
        if (!in.U32(&kind) || !in.U32(&index) || !in.S32(&start)) return;
        out.U32(kind);
        out.U32(index);
        // A negative start is echoed as 0, while Debug_WriteDsContents is handed the number as it
        // came.
        out.U32(uint32_t(std::max(start, 0)));
        Debug_WriteDsContents(out, kind, int32_t(index), start);
    }
}

// Five words come first, then the new value: text if the fifth word is 1, otherwise a 64-bit real.
// A request that ends early returns before Debug_SetDsEntry, so nothing is changed and no result
// is written.
void Debug_SetDsEntryCommand(DebugAnswer& out, DebugRequest& in)
{
    uint32_t kind = 0;
    uint32_t index = 0;
    uint32_t position = 0;
    uint32_t second = 0;
    uint32_t valueKind = 0;
    if (!in.U32(&kind) || !in.U32(&index) || !in.U32(&position) || !in.U32(&second) || !in.U32(&valueKind)) return;
    RValue value;
    RValue_MakeUndefined(&value);
    if (valueKind == 1) {
        std::string text;
        if (!in.Text(&text)) return;
        RValue_SetString(&value, text.c_str());
    } else {
        double real = 0;
        if (!in.F64(&real)) return;
        value.SetReal(real);
    }
    const bool written = Debug_SetDsEntry(kind, int32_t(index), int32_t(position), int32_t(second), &value);
    // The value belongs to this function, which releases it whether or not the entry was written.
    RValue_Free(&value);
    out.U32(written ? 1 : 0);
}

void Debug_BufferPage(int32_t size, uint32_t page, int32_t* start, int32_t* count)
{
    // Worked out in 64 bits, since a large page number times the page size can pass 32 bits.
    int64_t first = int64_t(page) * kDebugBufferPage;
    // A page past the end becomes the last page that has bytes. With pages of P bytes and a size
    // of 2P + 1, page 7 gives start 2P and count 1; with exactly 2P it gives start P and count P,
    // not an empty page. Size 0 gives 0 and 0.
    if (first >= size) first = size > 0 ? (int64_t(size) - 1) / kDebugBufferPage * kDebugBufferPage : 0;
    *start = int32_t(first);
    *count = int32_t(std::max<int64_t>(std::min<int64_t>(size - first, kDebugBufferPage), 0));
}

void Debug_WriteBufferPages(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    if (!in.Count(&n, 8)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        uint32_t page = 0;
        if (!in.S32(&id) || !in.U32(&page)) return;
        out.U32(uint32_t(id));
        // The request is read through a reader of its own, never through a buffer of the table, so
        // no id can name the request itself.
        Buffer_Standard* buffer = GetIBuffer(id);
        if (buffer == nullptr) {
            out.U32(kNoBuffer);
            continue;
        }
        out.U32(uint32_t(buffer->m_size));
        out.U32(buffer->m_kind);
        out.U32(uint32_t(buffer->m_alignment));
        out.U32(uint32_t(buffer->m_cursor));
        int32_t start = 0;
        int32_t count = 0;
        // The start sent is the one really used, which may differ from the page asked for if the
        // buffer has shrunk below it.
        Debug_BufferPage(buffer->m_size, page, &start, &count);
        out.U32(uint32_t(start));
        out.U32(uint32_t(count));
        // A wrapping buffer's bytes are read as they lie, from its data.
        out.Bytes(buffer->m_data + start, size_t(count));
    }
}

void Debug_WriteTexturePixels(DebugAnswer& out, DebugRequest& in)
{
    uint32_t n = 0;
    if (!in.Count(&n, 8)) return;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        uint32_t isTexture = 0;
        if (!in.U32(&id) || !in.U32(&isTexture)) return;
        int32_t page = int32_t(id);
        int32_t surface = -1;
        // The id is a surface when isTexture is 0 and a texture page otherwise. A surface is read
        // through its texture page, and both numbers are sent; surface stays -1 for a plain page.
        if (isTexture == 0) {
            surface = int32_t(id);
            page = Surface_Exists(surface) ? Surface_GetTexture(surface) : -1;
        }
        // Without a graphics device the lookup is skipped and the entry ends up as -1.
        Texture* texture = page >= 0 && GR_D3D_Device != nullptr ? TexturePage_GetTexture(page) : nullptr;
        uint8_t* pixels = nullptr;
        if (texture != nullptr) {
            // Batched drawing is flushed first so that the pixels read include what has been drawn
            // so far.
            GR_VB_Flush();
            pixels = GR_Texture_ReadPixels(texture, 0, 0, texture->width, texture->height);
        }
        if (pixels == nullptr) {
            // The marker is the whole entry and carries no id, so the debugger has to match
            // entries by their order.
            out.S32(-1);
            continue;
        }
        // Four bytes a pixel: 256 by 128 gives 131,072. The factors are widened first so that the
        // product is formed in 64 bits.
        const uint64_t bytes = uint64_t(texture->width) * uint64_t(texture->height) * 4;
        out.S32(page);
        out.S32(surface);
        out.U32(uint32_t(texture->width));
        out.U32(uint32_t(texture->height));
        out.U32(uint32_t(bytes));
        out.Bytes(pixels, size_t(bytes));
        // The pixels were allocated for this call and are copied into the answer by now.
        MemoryManager::Free(pixels);
    }
}

void Debug_ReadCommand(uint32_t sub, DebugAnswer& out, DebugRequest& in)
{
    switch (sub) {
    case DEBUG_CMD_STATUS:
        return Debug_WriteStatus(out, in);
    case DEBUG_CMD_STRUCTS:
        return Debug_WriteStructs(out, in);
    case DEBUG_CMD_INSTANCES:
        return Debug_WriteInstances(out, in);
    case DEBUG_CMD_OVERVIEW:
        return Debug_WriteOverviewCommand(out, in);
    case DEBUG_CMD_TEXTURE_PIXELS:
        return Debug_WriteTexturePixels(out, in);
    case DEBUG_CMD_WATCHES:
        return Debug_EvaluateWatches(out, in);
    case DEBUG_CMD_ARRAYS:
        return Debug_WriteArrays(out, in);
    case DEBUG_CMD_DS_CONTENTS:
        return Debug_WriteDsContentsList(out, in);
    case DEBUG_CMD_PICKED:
        // Takes no arguments from the request.
        return out.S32(Debug_PickedInstance());
    case DEBUG_CMD_BUFFER_PAGES:
        return Debug_WriteBufferPages(out, in);
    case DEBUG_CMD_SET_DS_ENTRY:
        return Debug_SetDsEntryCommand(out, in);
    default:
        // Nothing is added to the answer for an unknown command; it is only logged.
        g_DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", int32_t(sub));
        return;
    }
}

void Debug_StepPosition(int32_t* line, const char** code, uint32_t* depth)
{
    // With no code running the position passed is 0, which Debug_PositionOf ignores when the
    // context is null.
    const VMExecContext* context = g_VMCurrentContext;
    Debug_PositionOf(context, context != nullptr ? context->instructionPosition : 0, line, code, depth);
}

// The outputs are set to "unknown" first, so an early return leaves line -1 and no code name. The
// name is a pointer into the code object's own text, not a copy.
void Debug_PositionOf(const VMExecContext* context, int32_t position, int32_t* line, const char** code, uint32_t* depth)
{
    *line = -1;
    *code = nullptr;
    *depth = 0;
    if (context == nullptr) return;
    // Counts each context on the parent chain once plus its own call depth: a context of depth 2
    // under one of depth 0 gives 3 + 1 = 4. The depth is thus filled in even for code without a
    // name.
    for (const VMExecContext* at = context; at != nullptr; at = at->parent) *depth += uint32_t(1 + at->callDepth);
    const CCode* object = context->codeObject;
    if (object == nullptr || object->m_text == nullptr || object->m_text[0] == '\0') return;
    *code = object->m_text;
    DebugLineEntry entry;
    // A position with no line entry keeps line -1, while the code name is still given.
    if (DebugInfo_FindLineEntry(DebugInfo_GetForCode(object->m_index), position, &entry))
        *line = DebugInfo_GetLineNumber(&entry, object->m_text);
}
