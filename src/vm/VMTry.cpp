// Try blocks and the way a thrown value takes to them. A try block's record lives on the frame of
// the function that runs it; a throw (a script's, or a runtime error that the run loop catches)
// goes to the newest record with a catch or finally position, leaving every frame and activation
// above it. The code there starts with the thrown value on top of the stack as it stood after the
// hook's call, which is the stack the verifier gave those positions.

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMVerify.h"

namespace {

VMExecContext* s_target = nullptr;
int32_t s_targetDistance = 0;
int32_t s_recordsInUse = 0;
int32_t s_itemMapsMade = 0;

VMTryRecord* RecordOf(const VMFrameHeader* frame)
{
    return static_cast<VMTryRecord*>(frame->tryRecord);
}

void CheckMarker(const VMFrameHeader* frame, const VMExecContext* context)
{
    if (frame->marker != VM_FRAME_MARKER) {
        std::fprintf(stderr, "the interpreter's stack is corrupt: a frame without its marker in %s\n", context->name);
        std::abort();
    }
}

// The frame's newest record that still has somewhere to go; spent ones on top are freed.
VMTryRecord* UsableRecord(VMFrameHeader* frame)
{
    VMTryRecord* record = RecordOf(frame);
    while (record != nullptr && record->catchPosition < 0 && record->finallyPosition < 0) {
        frame->tryRecord = record->previous;
        delete record;
        --s_recordsInUse;
        record = RecordOf(frame);
    }
    return record;
}

// The frames of a context, innermost first: its running function's, then each caller's.
template <class Visit>
bool ForEachFrame(VMExecContext* context, Visit visit)
{
    uint8_t* end = context->stackBlock + context->stackSize;
    VMFrameHeader* frame = context->frame;
    for (int32_t depth = context->callDepth; frame != nullptr; --depth) {
        CheckMarker(frame, context);
        if (visit(frame)) return true;
        if (depth == 0 || frame->callerFrameDistance < 0) break;
        frame = reinterpret_cast<VMFrameHeader*>(end - frame->callerFrameDistance);
    }
    return false;
}

bool Usable(const VMTryRecord* record)
{
    for (; record != nullptr; record = record->previous)
        if (record->catchPosition >= 0 || record->finallyPosition >= 0) return true;
    return false;
}

bool IsInstructionStart(const VMExecContext* context, int32_t position)
{
    return position >= 0 && position < context->codeLength && position % 4 == 0 && context->offsets[position / 4] >= 0;
}

// The items a frame's code has on the stack before the instruction at position (bottom first),
// and how many of the top ones that instruction reads, from the verifier's flow over the code:
// run at the first throw through the code from its entry, and kept with its buffer, so a loop
// that throws does not follow the code again each time round. Code that ran has passed the
// loader's checks, so the tables only need to let it through again.
struct Items {
    const uint8_t* types = nullptr;
    size_t count = 0;
    size_t read = 0;
};

const VMItemMap* ItemMapOf(const VMExecContext* context)
{
    VMBuffer* buffer = context->buffer;
    for (const std::unique_ptr<VMItemMap>& map : buffer->m_itemMaps)
        if (map->entry == uint32_t(context->entry)) return map.get();
    auto map = std::make_unique<VMItemMap>();
    map->entry = uint32_t(context->entry);
    VMVerifyTables tables;
    tables.stringCount = UINT32_MAX;
    tables.debugStringCount = INT64_MAX;
    tables.functionExists = [](int32_t) { return true; };
    tables.variableExists = [](int32_t) { return true; };
    tables.itemMap = map.get();
    std::string fault;
    // A refusal is not kept: the code may hold a debugger's breakpoint words only for a while.
    if (!VM_Verify(buffer->m_code, uint32_t(buffer->m_length), {map->entry}, tables, &fault)) return nullptr;
    buffer->m_itemMaps.push_back(std::move(map));
    ++s_itemMapsMade;
    return buffer->m_itemMaps.back().get();
}

bool ItemsAt(const VMExecContext* context, int32_t position, Items* items)
{
    if (context->buffer == nullptr || !IsInstructionStart(context, position)) return false;
    const VMItemMap* map = ItemMapOf(context);
    const VMItemMap::At* at = map != nullptr ? map->Find(position) : nullptr;
    if (at == nullptr || at->count == 0 || at->read > at->count) return false;
    items->types = map->types.data() + at->first;
    items->count = at->count;
    items->read = at->read;
    return true;
}

// The instruction start before position: the call a caller frame is waiting in.
int32_t InstructionBefore(const VMExecContext* context, int32_t position)
{
    for (int32_t at = position - 4; at >= 0; at -= 4)
        if (context->offsets[at / 4] >= 0) return at;
    return -1;
}

// Releases the items types[first, last) that lie from bottom (the first one's high end) down.
// A with-block's frame holds nothing to release; its lists go with VM_FreeWithLists.
void ReleaseItems(const uint8_t* types, size_t first, size_t last, uint8_t* bottom, const uint8_t* stackBlock)
{
    uint8_t* at = bottom;
    for (size_t i = first; i < last; ++i) {
        if (types[i] == VM_ITEM_WITH_FRAME && at - 24 < stackBlock) return;
        const uint32_t width = types[i] == VM_ITEM_WITH_FRAME ? VM_WithFrameSize(at) : VM_StackWidth(types[i]);
        if (width == 0 || at - width < stackBlock) return;
        at -= width;
        if (types[i] == VM_TYPE_VARIABLE) {
            RValue value;
            std::memcpy(static_cast<void*>(&value), at, 16);
            RValue_Free(&value);
            value.SetRawPayload(0);
            value.flags = 0;
            value.kind = VALUE_UNDEFINED;
            std::memcpy(at, static_cast<const void*>(&value), 16);
        } else if (types[i] == VM_TYPE_STRING) {
            RefString* holder;
            std::memcpy(&holder, at, 8);
            if (holder != nullptr) RefString_Release(holder);
            holder = nullptr;
            std::memcpy(at, &holder, 8);
        }
    }
}

// A frame a throw leaves: the items its code had pushed and the running instruction had not
// taken (what that instruction reads is its own to release, as a call releases its arguments).
void ReleaseFrameItems(VMExecContext* context, int32_t position)
{
    Items items;
    if (!ItemsAt(context, position, &items)) return;
    ReleaseItems(items.types, 0, items.count - items.read, reinterpret_cast<uint8_t*>(context->frame),
                 context->stackBlock);
}

// The frame whose try block takes the throw: only the items above its try point go.
void ReleaseItemsAboveTryPoint(VMExecContext* context, int32_t position, const VMTryRecord* record)
{
    Items atHook;
    if (!ItemsAt(context, record->hookPosition, &atHook)) return;
    Items items;
    if (!ItemsAt(context, position, &items)) return;
    const size_t depth = atHook.count - atHook.read;
    const size_t last = items.count - items.read;
    // The code below the try point must be as it was for the point's address to start the walk.
    if (last <= depth || !std::equal(atHook.types, atHook.types + depth, items.types)) return;
    uint8_t* tryPoint = context->stackBlock + context->stackSize - record->stackDistance;
    ReleaseItems(items.types, depth, last, tryPoint, context->stackBlock);
}

} // namespace

void VM_TryHook(int32_t catchPosition, int32_t finallyPosition)
{
    VMExecContext* context = g_VMCurrentContext;
    if (context == nullptr || context->frame == nullptr || context->builtinArguments == nullptr) return;
    // Only a call.i of the hook itself, two arguments: its targets are the constants the verifier
    // followed there (a hook reached through callv or native code names positions nobody checked).
    uint32_t word;
    int32_t id;
    std::memcpy(&word, context->code + context->instructionPosition, 4);
    std::memcpy(&id, context->code + context->instructionPosition + 4, 4);
    if (VM_OpcodeByte(word) != VM_BYTE_CALL_ID || VM_Immediate(word) != 2 || id < 0 || id >= g_BuiltinTable.count ||
        &g_BuiltinTable.entries[id] != CurrentBuiltin)
        return;
    if ((catchPosition >= 0 && !IsInstructionStart(context, catchPosition)) ||
        (finallyPosition >= 0 && !IsInstructionStart(context, finallyPosition)))
        return;
    uint8_t* end = context->stackBlock + context->stackSize;
    auto* record = new VMTryRecord{};
    record->previous = RecordOf(context->frame);
    record->self = context->self;
    record->other = context->other;
    record->stackDistance = int32_t(end - (context->builtinArguments + 32));
    record->catchPosition = catchPosition < 0 ? -1 : catchPosition;
    record->finallyPosition = finallyPosition < 0 ? -1 : finallyPosition;
    record->argumentCount = context->argumentCount;
    record->argumentDistance = int32_t(end - reinterpret_cast<uint8_t*>(context->argumentBase));
    record->hookPosition = context->instructionPosition;
    context->frame->tryRecord = record;
    ++s_recordsInUse;
}

void VM_TryUnhook()
{
    VMExecContext* context = g_VMCurrentContext;
    if (context == nullptr || context->frame == nullptr) return;
    VMTryRecord* record = RecordOf(context->frame);
    if (record == nullptr) return;
    context->frame->tryRecord = record->previous;
    context->self = record->self;
    context->other = record->other;
    CurrentSelf = context->self;
    delete record;
    --s_recordsInUse;
}

void VM_FreeTryRecords(VMFrameHeader* frame)
{
    while (VMTryRecord* record = RecordOf(frame)) {
        frame->tryRecord = record->previous;
        delete record;
        --s_recordsInUse;
    }
}

bool VM_ScanFramesForHandler()
{
    for (VMExecContext* context = g_VMCurrentContext; context != nullptr; context = context->parent)
        if (ForEachFrame(context, [](const VMFrameHeader* frame) { return Usable(RecordOf(frame)); })) return true;
    return false;
}

bool VM_UnwindToHandler()
{
    if (!VM_ScanFramesForHandler()) return false;
    for (VMExecContext* context = g_VMCurrentContext; context != nullptr; context = context->parent) {
        // The running instruction of the innermost frame; each caller's is the call it waits in.
        int32_t running = context->instructionPosition;
        for (;;) {
            CheckMarker(context->frame, context);
            if (VMTryRecord* record = UsableRecord(context->frame)) {
                ReleaseItemsAboveTryPoint(context, running, record);
                const bool toCatch = record->catchPosition >= 0;
                const int32_t position = toCatch ? record->catchPosition : record->finallyPosition;
                // Spent: a throw from the catch code goes to the finally, one from there further out.
                if (toCatch)
                    record->catchPosition = -1;
                else
                    record->finallyPosition = -1;
                context->position = position;
                context->index = context->offsets[position / 4];
                context->self = record->self;
                context->other = record->other;
                CurrentSelf = context->self;
                uint8_t* end = context->stackBlock + context->stackSize;
                // The with-blocks entered after the try are left with it.
                if (!context->withLists.empty()) VM_FreeWithLists(context, end - record->stackDistance);
                s_target = context;
                s_targetDistance = record->stackDistance;
                ExceptionHook.handlerFrame = context->frame;
                return true;
            }
            ReleaseFrameItems(context, running);
            if (context->callDepth == 0) break;
            VM::PopFrame(nullptr, context);
            running = InstructionBefore(context, context->position);
        }
        // No handler in this activation: it ends, its result not taken.
        context->position = context->codeLength;
    }
    return false; // not reached: the scan found a record
}

bool VM_ResumeAtHandler(VMExecContext* context, uint8_t** sp)
{
    if (context != s_target) return false;
    uint8_t* at = context->stackBlock + context->stackSize - s_targetDistance - 16;
    RValue thrown;
    RValue_CopyWithRef(&thrown, &ExceptionHook.pendingValue);
    std::memcpy(static_cast<void*>(at), &thrown, 16);
    *sp = at;
    ExceptionHook.unwinding = 0;
    s_target = nullptr;
    g_VMCurrentContext = context;
    return true;
}

int32_t VM_TryRecordsInUse()
{
    return s_recordsInUse;
}

int32_t VM_ItemMapsMade()
{
    return s_itemMapsMade;
}
