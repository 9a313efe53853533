// With-blocks: pushenv resolves the target, saves self and other in a frame on the value stack
// and makes the first instance self (or jumps to the matching popenv when nothing runs); popenv
// moves to the next instance and jumps back to the body, or restores self and other.
//
// The frame, in 8-byte words from the top:
// - single: 0, saved other, saved self;
// - two instances: the second, 1, saved other, saved self; when the second's turn comes, the
//   second goes and the 1 becomes 0, leaving a single frame;
// - list: -1, end pointer, list start, saved other, saved self. The list holds null and then the
//   instances still to run; the end pointer is one past the last of them, so they run from the
//   end down and the null ends the walk.
// The third word from the bottom tells the three apart, so a throw's walk up the stack from a
// frame's bottom knows its size (VM_WithFrameSize).

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/InstanceProvider.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"

namespace {

constexpr uint64_t kListMark = ~uint64_t(0);
// Under a two-instance frame's second instance, while it is still to run.
constexpr uint64_t kSecondMark = 1;

int32_t s_listsInUse = 0;

int32_t DistanceFromEnd(const VMExecContext* context, const uint8_t* address)
{
    return int32_t(context->stackBlock + context->stackSize - address);
}

void FreeList(CInstance** list)
{
    MemoryManager::Free(list);
    --s_listsInUse;
}

uint64_t WordAt(const uint8_t* sp, int32_t index)
{
    uint64_t word;
    std::memcpy(&word, sp + 8 * index, 8);
    return word;
}

uint8_t* PushWord(uint8_t* sp, uint64_t word)
{
    sp -= 8;
    std::memcpy(sp, &word, 8);
    return sp;
}

uint64_t WordOf(const void* pointer)
{
    return uint64_t(reinterpret_cast<uintptr_t>(pointer));
}

template <class T>
T* PointerOf(uint64_t word)
{
    return reinterpret_cast<T*>(uintptr_t(word));
}

uint8_t* PushSingle(uint8_t* sp, PTObjectBase* self, PTObjectBase* other)
{
    sp = PushWord(sp, WordOf(self));
    sp = PushWord(sp, WordOf(other));
    return PushWord(sp, 0);
}

void Jump(uint32_t word, VMExecContext* context)
{
    context->position += 4 * VM_BranchUnits(word) - 4;
    context->index = context->offsets[context->position / 4];
}

// Nothing runs: a frame that popenv takes down again, self and other as they were.
uint8_t* Skip(uint32_t word, uint8_t* sp, VMExecContext* context, PTObjectBase* self, PTObjectBase* other)
{
    sp = PushSingle(sp, self, other);
    context->self = self;
    context->other = other;
    Jump(word, context);
    return sp;
}

bool TakesPart(const CInstance* instance)
{
    return instance != nullptr && (instance->m_instanceFlags & INSTANCE_FLAGS_INACTIVE) == 0;
}

// An object's instances and its descendants', each once, in the iterator's order.
std::vector<CInstance*> CollectObject(int32_t target, PTObjectBase* self, PTObjectBase* other)
{
    std::vector<CInstance*> found;
    InstanceIterator walk;
    for (walk.Init(target, self, other, false); walk.Get() != nullptr; walk.Next()) {
        CInstance* instance = static_cast<CInstance*>(walk.Get());
        if (TakesPart(instance) && std::find(found.begin(), found.end(), instance) == found.end())
            found.push_back(instance);
    }
    return found;
}

std::vector<CInstance*> CollectRoom()
{
    std::vector<CInstance*> found;
    for (CInstance* at = Run_Room != nullptr ? Run_Room->m_activeFirst : nullptr; at != nullptr; at = at->m_roomNext)
        if (TakesPart(at)) found.push_back(at);
    return found;
}

uint8_t* Enter(uint32_t word, uint8_t* sp, VMExecContext* context, const std::vector<CInstance*>& found,
               PTObjectBase* self, PTObjectBase* other)
{
    const size_t n = found.size();
    if (n == 0) return Skip(word, sp, context, self, other);
    sp = PushSingle(sp, self, other);
    context->other = self;
    if (n == 1) {
        context->self = found[0];
        return sp;
    }
    if (n == 2) {
        context->self = found[0];
        std::memcpy(sp, &kSecondMark, 8);
        return PushWord(sp, WordOf(found[1]));
    }
    // The list's words replace the single frame's 0.
    sp += 8;
    auto** list = static_cast<CInstance**>(MemoryManager::Alloc(n * sizeof(CInstance*), __FILE__, __LINE__, false));
    list[0] = nullptr;
    for (size_t i = 1; i < n; ++i) list[i] = found[i - 1];
    ++s_listsInUse;
    context->self = found[n - 1];
    sp = PushWord(sp, WordOf(list));
    sp = PushWord(sp, WordOf(list + n));
    sp = PushWord(sp, kListMark);
    context->withLists.push_back({DistanceFromEnd(context, sp), list});
    return sp;
}

// Restores self and other from the two words at sp; the position above them.
uint8_t* Restore(uint8_t* sp, VMExecContext* context)
{
    context->other = PointerOf<PTObjectBase>(WordAt(sp, 0));
    context->self = PointerOf<PTObjectBase>(WordAt(sp, 1));
    CurrentSelf = context->self;
    return sp + 16;
}

} // namespace

TWL_VM_HANDLER(VM_PushEnv)
{
    (void)operand;
    PTObjectBase* const self = context->self;
    PTObjectBase* const other = context->other;
    if ((word & (1u << 23)) != 0) {
        RValue value;
        std::memcpy(&value, sp, 16);
        if (value.Kind() != VALUE_OBJECT || value.AsObject() == nullptr) {
            VM_RuntimeError(context, "FOo");
            return sp;
        }
        sp = PushSingle(sp + 16, self, other);
        context->other = self;
        context->self = value.AsObject();
        CurrentSelf = context->self;
        return sp;
    }

    int32_t target;
    std::memcpy(&target, sp, 4);
    sp += 4;
    if (target == VM_TARGET_STACKTOP) {
        RValue value;
        std::memcpy(&value, sp, 16);
        sp += 16;
        switch (value.Kind()) {
        case VALUE_UNDEFINED:
            return Skip(word, sp, context, self, other);
        case VALUE_OBJECT:
            if (value.AsObject() == nullptr) return Skip(word, sp, context, self, other);
            sp = PushSingle(sp, self, other);
            context->other = self;
            context->self = value.AsObject();
            CurrentSelf = context->self;
            return sp;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            target = RValue_ToInt32(&value);
            RValue_Free(&value);
            break;
        default:
            RValue_Free(&value);
            PTError("invalid with reference");
            return Skip(word, sp, context, self, other);
        }
    }

    uint8_t* entered = nullptr;
    switch (target) {
    case VM_TARGET_LOCAL:
        VM_RuntimeError(context, "Cannot use local in with statement");
        return sp;
    case VM_TARGET_GLOBAL:
        VM_RuntimeError(context, "Cannot use global in with statement");
        return sp;
    case VM_TARGET_SELF:
    case VM_TARGET_BUILTIN:
        entered = PushSingle(sp, self, other);
        context->other = self;
        break;
    case VM_TARGET_OTHER:
        entered = PushSingle(sp, self, other);
        context->self = other;
        context->other = self;
        break;
    case VM_TARGET_ALL:
        entered = Enter(word, sp, context, CollectRoom(), self, other);
        break;
    default:
        if (target >= TARGET_FIRST_INSTANCE_ID) {
            CInstance* instance = FindInstanceById(target);
            if (!TakesPart(instance)) return Skip(word, sp, context, self, other);
            entered = PushSingle(sp, self, other);
            context->self = instance;
            context->other = self;
        } else if (target >= 0) {
            if (Object_Find(target) == nullptr) return Skip(word, sp, context, self, other);
            entered = Enter(word, sp, context, CollectObject(target, self, other), self, other);
        } else {
            return Skip(word, sp, context, self, other); // noone, -8 and below -9
        }
        break;
    }
    CurrentSelf = context->self;
    return entered;
}

TWL_VM_HANDLER(VM_PopEnv)
{
    (void)operand;
    const bool breakOut = ((word >> 16) & 0xFF) == 0xF0;
    if (WordAt(sp, 0) == kListMark) {
        auto** end = PointerOf<CInstance*>(WordAt(sp, 1));
        auto** list = PointerOf<CInstance*>(WordAt(sp, 2));
        CInstance* next = breakOut ? nullptr : *--end;
        if (next != nullptr) {
            const uint64_t moved = WordOf(end);
            std::memcpy(sp + 8, &moved, 8);
            context->self = next;
            CurrentSelf = next;
            Jump(word, context);
            return sp;
        }
        for (size_t i = context->withLists.size(); i-- > 0;)
            if (context->withLists[i].list == list) {
                context->withLists.erase(context->withLists.begin() + ptrdiff_t(i));
                break;
            }
        FreeList(list);
        return Restore(sp + 24, context);
    }
    const uint64_t top = WordAt(sp, 0);
    sp += 8;
    if (top != 0) {
        if (breakOut) return Restore(sp + 8, context); // the second instance and its mark go
        const uint64_t single = 0;
        std::memcpy(sp, &single, 8);
        context->self = PointerOf<PTObjectBase>(top);
        CurrentSelf = context->self;
        Jump(word, context);
        return sp;
    }
    return Restore(sp, context);
}

uint32_t VM_WithFrameSize(const uint8_t* bottom)
{
    const uint64_t third = WordAt(bottom, -3);
    return third == 0 ? 24 : third == kSecondMark ? 32 : 40;
}

void VM_FreeWithLists(VMExecContext* context, const uint8_t* address)
{
    std::vector<VMWithList>& lists = context->withLists;
    const int32_t limit = address != nullptr ? DistanceFromEnd(context, address) : -1;
    while (!lists.empty() && lists.back().distance > limit) {
        FreeList(static_cast<CInstance**>(lists.back().list));
        lists.pop_back();
    }
}

int32_t VM_WithListsInUse()
{
    return s_listsInUse;
}
