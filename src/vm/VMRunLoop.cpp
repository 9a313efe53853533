// The run loops: one threaded dispatch over a buffer's records, each form a label the record's
// code selects, with the stack position, the record, the locals' slots and the stack's margin in
// registers. Forms that meet operands they do not compute, and every instruction without a form,
// run the instruction's handler with the context brought up to date first.

#include "vm/VMRunLoop.h"

#include <cstring>

#include "core/Array.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/GC.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "runner/data/CommandLine.h"
#include "runner/world/Script.h"
#include "vm/VMBuffer.h"
#include "vm/VMFrame.h"
#include "vm/VMHandlers.h"
#include "vm/VMMemberHint.h"
#include "vm/VMOperands.h"
#include "vm/VMOps.h"
#include "vm/VMPlainNumbers.h"
#include "vm/VMVariables.h"

uint64_t g_VMBranches = 0;

namespace {

int32_t s_debugInstructions = 0;

// The kinds a store into a local or a read of one copies as bits: they hold nothing.
bool HoldsNothing(const RValue& value)
{
    constexpr uint32_t kPlain = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL) |
                                (1u << VALUE_UNDEFINED) | (1u << VALUE_NULL);
    return value.kind < 32 && ((kPlain >> value.kind) & 1) != 0;
}

// The values a read of a variable or an element copies without a parent (plain kinds and
// strings): the inline reads take these, and leave the rest to the handlers.
bool CopiesWithoutParent(const RValue& value)
{
    return HoldsNothing(value) || value.Kind() == VALUE_STRING;
}

// The instruction to run at the context's position in the debugger's loop: the word there, after
// the debugger has had its stop when a step ends here or the word is a breakpoint marker (it
// then gives the replaced word back, which is read again). *stopped: the debugger stopped, and
// re-arms its breakpoints once the instruction has run. A quiet link is not asked about steps.
uint32_t DebugWord(VMExecContext* context, bool quiet, bool* stopped)
{
    VMDebuggerHooks& hooks = VMExec_DebuggerHooks();
    if (++s_debugInstructions > VM_DEBUG_SERVICE_INSTRUCTIONS) {
        s_debugInstructions = 0;
        hooks.service();
    }
    const uint8_t* at = context->code + context->position;
    uint32_t word;
    std::memcpy(&word, at, 4);
    const bool marker = VM_OpcodeByte(word) == VM_BYTE_BREAK && (word & 0xFFFF) == VM_BREAK_STOP;
    *stopped = false;
    if (marker || (!quiet && hooks.stepStops(context))) {
        *stopped = true;
        hooks.stop(context, reinterpret_cast<uint64_t>(at), !marker);
        std::memcpy(&word, at, 4);
    }
    return word;
}

// A fused record's local or argument; null when it does not exist, so the instructions run one by
// one (and report).
template <VMOperandSource source>
[[gnu::always_inline]] inline const RValue* FusedValue(int32_t index, const RValue* slots, uint32_t slotCount,
                                                       const VMExecContext* context)
{
    if constexpr (source == VM_SOURCE_LOCAL)
        return uint32_t(index) < slotCount ? &slots[index] : nullptr;
    else
        return index < context->argumentCount ? &context->argumentBase[index] : nullptr;
}

constexpr VMPlainOp PlainOpOf(VMFusedOperator op)
{
    return op == VM_FUSED_ADD ? VMPlainOp::Add
           : op == VM_FUSED_SUB ? VMPlainOp::Sub
           : op == VM_FUSED_MUL ? VMPlainOp::Mul
                                : VMPlainOp::Mod;
}

// How a fused record's operands stand: two reals (or a real and the record's integer), two
// int32s (or an int32 and the integer), each told by a kind test or two, or plain numbers of any
// other kinds.
enum class FusedShape { Reals, Int32s, Numbers };

// Both operands of a fused record as plain numbers, and their shape; false when either is no
// plain number, so the instructions run one by one.
template <VMOperandSource left, VMOperandSource right>
[[gnu::always_inline]] inline bool FusedOperands(const VMFusedOperands& f, const RValue* slots, uint32_t slotCount,
                                                 const VMExecContext* context, VMPlainNumber* a, VMPlainNumber* b,
                                                 FusedShape* shape)
{
    const RValue* x = FusedValue<left>(f.left, slots, slotCount, context);
    if (x == nullptr) return false;
    if constexpr (right == VM_SOURCE_INT) {
        *b = {VM_TYPE_INT, 0.0, f.right};
        if (x->kind == VALUE_REAL) {
            *a = {VM_TYPE_DOUBLE, x->val, 0};
            *shape = FusedShape::Reals;
            return true;
        }
        if (x->kind == VALUE_INT32) {
            *a = {VM_TYPE_INT, 0.0, x->v32};
            *shape = FusedShape::Int32s;
            return true;
        }
    } else {
        const RValue* y = FusedValue<right>(f.right, slots, slotCount, context);
        if (y == nullptr) return false;
        if (x->kind == VALUE_REAL && y->kind == VALUE_REAL) {
            *a = {VM_TYPE_DOUBLE, x->val, 0};
            *b = {VM_TYPE_DOUBLE, y->val, 0};
            *shape = FusedShape::Reals;
            return true;
        }
        if (x->kind == VALUE_INT32 && y->kind == VALUE_INT32) {
            *a = {VM_TYPE_INT, 0.0, x->v32};
            *b = {VM_TYPE_INT, 0.0, y->v32};
            *shape = FusedShape::Int32s;
            return true;
        }
        if (!VM_PlainNumberOf(*y, b)) return false;
    }
    *shape = FusedShape::Numbers;
    return VM_PlainNumberOf(*x, a);
}

// left op right of a fused arithmetic record, handed to deliver; false when an operand is no
// plain number (or mod's divisor is one the general path reports). Reals and int32s are
// delivered from paths of their own, where the result's kind is known.
template <VMOperandSource left, VMOperandSource right, VMFusedOperator op, class Deliver>
[[gnu::always_inline]] inline bool FusedArithmetic(const VMFusedOperands& f, const RValue* slots, uint32_t slotCount,
                                                   const VMExecContext* context, Deliver&& deliver)
{
    VMPlainNumber a, b, result;
    FusedShape shape;
    if (!FusedOperands<left, right>(f, slots, slotCount, context, &a, &b, &shape)) return false;
    if (op != VM_FUSED_MOD && shape == FusedShape::Reals) {
        const double y = right == VM_SOURCE_INT ? double(b.l) : b.d;
        deliver(VMPlainNumber{VM_TYPE_DOUBLE, VM_PlainApply<PlainOpOf(op)>(a.d, y), 0});
        return true;
    }
    if (op != VM_FUSED_MOD && shape == FusedShape::Int32s) {
        deliver(VMPlainNumber{VM_TYPE_INT, 0.0, VM_Wrap32(VM_PlainApply<PlainOpOf(op)>(uint32_t(a.l), uint32_t(b.l)))});
        return true;
    }
    if (!VM_PlainArithmetic<PlainOpOf(op)>(a, b, &result)) return false;
    deliver(result);
    return true;
}

// The comparison of a fused branch record; false when an operand is no plain number.
template <VMOperandSource left, VMOperandSource right>
[[gnu::always_inline]] inline bool FusedCompare(const VMFusedOperands& f, const RValue* slots, uint32_t slotCount,
                                                const VMExecContext* context, bool* answer)
{
    VMPlainNumber a, b;
    FusedShape shape;
    if (!FusedOperands<left, right>(f, slots, slotCount, context, &a, &b, &shape)) return false;
    if (shape == FusedShape::Reals && right == VM_SOURCE_INT)
        *answer = VM_DecideByMask(f.mask, a.d - double(b.l), Compare_GetEpsilon());
    else if (shape == FusedShape::Reals)
        *answer = VM_DecideByMask(f.mask, VM_RealDifference(a.d, b.d), Compare_GetEpsilon());
    else if (shape == FusedShape::Int32s)
        *answer = VM_DecideByMask(f.mask, double(a.l - b.l), Compare_GetEpsilon()); // no int32 pair overflows
    else
        *answer = VM_PlainCompare(f.mask, a, b);
    return true;
}

// The object of a member form's target: self, other, or the struct or instance on the stack
// (*at then steps past its item); null for any other value, which the handler takes.
[[gnu::always_inline]] inline PTObjectBase* MemberTarget(int32_t target, const VMExecContext* context, uint8_t** at)
{
    if (target == VM_TARGET_SELF) return context->self;
    if (target == VM_TARGET_OTHER) return context->other;
    const RValue item = VM_LoadValue(*at);
    if (item.Kind() != VALUE_OBJECT) return nullptr;
    *at += 16;
    return item.pObj;
}

// Element index of the array a local holds; null when the local is no array (the whole kind
// word) or the index is outside it, which the element services treat apart.
[[gnu::always_inline]] inline RValue* LocalElement(RValue* slots, uint32_t slotCount, int32_t slot, int32_t index)
{
    if (uint32_t(slot) >= slotCount || slots[slot].kind != VALUE_ARRAY || slots[slot].pArray == nullptr) return nullptr;
    RefDynamicArrayOfRValue* const array = slots[slot].pArray;
    return uint32_t(index) < uint32_t(array->m_length) ? &array->m_items[index] : nullptr;
}

// The index conv.v.i makes of a pushed local that is a real or an int32; false for any other
// value (or none), whose instructions then run one by one.
[[gnu::always_inline]] inline bool ElementIndex(const RValue* local, int32_t* index)
{
    if (local == nullptr) return false;
    if (local->kind == VALUE_REAL) {
        *index = VM_TruncToInt32(local->val);
        return true;
    }
    if (local->kind == VALUE_INT32) {
        *index = local->v32;
        return true;
    }
    return false;
}

// A local's slot that a store of a value holding nothing, or of a string, replaces as the
// general store would: neither an array (whose elements a store may keep) nor an accessor.
[[gnu::always_inline]] inline bool PlainStoreSlot(const RValue& slot)
{
    if (slot.kind == VALUE_OBJECT) return slot.pObj == nullptr || slot.pObj->m_kind != OBJECT_KIND_PROPERTY;
    return slot.Kind() != VALUE_ARRAY;
}

// The typed operator over two values (v.v) or a value and an integer item (i.v) on top of the
// stack: the stack position after it, or null when an operand is no plain number.
template <VMPlainOp op>
[[gnu::always_inline]] inline uint8_t* ArithmeticVV(uint8_t* sp)
{
    VMPlainNumber a, b, result;
    if (!VM_PlainNumberOf(VM_LoadValue(sp + 16), &a) || !VM_PlainNumberOf(VM_LoadValue(sp), &b) ||
        !VM_PlainArithmetic<op>(a, b, &result))
        return nullptr;
    RValue out;
    VM_PlainToValue(result, &out);
    VM_StoreValue(sp + 16, out);
    return sp + 16;
}

template <VMPlainOp op>
[[gnu::always_inline]] inline uint8_t* ArithmeticIV(uint8_t* sp)
{
    VMPlainNumber a, b, result;
    int32_t right;
    std::memcpy(&right, sp, 4);
    b = {VM_TYPE_INT, 0.0, right};
    if (!VM_PlainNumberOf(VM_LoadValue(sp + 4), &a) || !VM_PlainArithmetic<op>(a, b, &result)) return nullptr;
    RValue out;
    VM_PlainToValue(result, &out);
    VM_StoreValue(sp + 4, out);
    return sp + 4;
}

template <bool Debug>
uint8_t* Run(VMExecContext* const context, uint8_t* sp)
{
#define TWL_VM_OP_LABEL(name) &&L_##name,
#define TWL_VM_FUSED_LABEL(form, shape, leftFrom, rightFrom, name, op) &&L_##form##shape##name,
#define TWL_VM_FUSED_LABEL_SHAPE(form, shape, leftFrom, rightFrom) TWL_VM_FUSED_OPERATORS(TWL_VM_FUSED_LABEL, form, shape, leftFrom, rightFrom)
#define TWL_VM_BRANCH_LABEL(form, shape, leftFrom, rightFrom) &&L_##form##shape,
    static const void* const kLabels[VM_OPC_COUNT] = {
        TWL_VM_OP_CODES(TWL_VM_OP_LABEL) TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_LABEL_SHAPE, Store)
            TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_LABEL_SHAPE, Push) TWL_VM_FUSED_SHAPES(TWL_VM_BRANCH_LABEL, Branch)};
#undef TWL_VM_OP_LABEL
#undef TWL_VM_FUSED_LABEL
#undef TWL_VM_FUSED_LABEL_SHAPE
#undef TWL_VM_BRANCH_LABEL
    VMDebuggerHooks& debugHooks = VMExec_DebuggerHooks();
    const VMOp* ops = nullptr;
    const VMOp* pc = nullptr;
    RValue* slots = nullptr;
    uint32_t slotCount = 0;
    const uint8_t* limit = nullptr;
    bool quiet = false;

    // The running function's state as the loop keeps it, after anything that may have changed it.
#define TWL_VM_RELOAD()                                                                                               \
    do {                                                                                                              \
        ops = context->ops;                                                                                           \
        pc = ops + context->index;                                                                                    \
        PTObjectBase* const locals = context->locals;                                                                \
        slots = locals != nullptr ? locals->m_slots : nullptr;                                                        \
        slotCount = slots != nullptr ? uint32_t(locals->m_slotCount) : 0;                                             \
        limit = context->stackBlock + VM_STACK_MARGIN;                                                                \
        if constexpr (Debug) quiet = debugHooks.quiet();                                                              \
    } while (0)
    // The context as a handler expects it while the record's instruction runs.
#define TWL_VM_SYNC()                                                                                                 \
    do {                                                                                                              \
        context->instructionPosition = pc->position;                                                                 \
        context->position = pc[1].position;                                                                           \
        context->index = int32_t(pc - ops) + 1;                                                                       \
    } while (0)
    // To the record's form: the stack grown first when it nears its block's start; in the
    // debugger's loop, one instruction at a time unless the debugger is quiet, and never past its
    // next service.
#define TWL_VM_DISPATCH()                                                                                             \
    do {                                                                                                              \
        if (sp < limit) goto grow;                                                                                    \
        if (Debug) {                                                                                                  \
            if (!quiet || s_debugInstructions + pc->span > VM_DEBUG_SERVICE_INSTRUCTIONS) goto debug_step;            \
            s_debugInstructions += pc->span;                                                                          \
        }                                                                                                             \
        goto* kLabels[pc->code];                                                                                      \
    } while (0)
#define TWL_VM_NEXT(n)                                                                                                \
    do {                                                                                                              \
        pc += (n);                                                                                                    \
        TWL_VM_DISPATCH();                                                                                            \
    } while (0)
    // A fused record whose operands it does not compute: its first instruction alone.
#define TWL_VM_UNFUSE()                                                                                               \
    do {                                                                                                              \
        if constexpr (Debug) s_debugInstructions -= pc->span - 1;                                                     \
        goto* kLabels[pc->plain];                                                                                     \
    } while (0)
    // After a branch: the jump made, the messages pumped when due.
#define TWL_VM_BRANCHED(target)                                                                                       \
    do {                                                                                                              \
        const VMOp* const to = (target);                                                                              \
        if (VM_CountBranch()) {                                                                                       \
            context->instructionPosition = pc->position;                                                              \
            pc = to;                                                                                                  \
            goto pump;                                                                                                \
        }                                                                                                             \
        pc = to;                                                                                                      \
        TWL_VM_DISPATCH();                                                                                            \
    } while (0)

    if (context->position < context->codeLength) context->index = context->offsets[context->position / 4];

resume:
    if (context->position >= context->codeLength) goto code_end;
    TWL_VM_RELOAD();
    TWL_VM_DISPATCH();

grow:
    context->instructionPosition = context->position = pc->position;
    context->index = int32_t(pc - ops);
    sp = VM_EnsureStack(sp, 0, context);
    if (context->endedByError) goto code_end; // past the stack's limit
    goto resume;

pump:
    context->position = pc->position;
    context->index = int32_t(pc - ops);
    VMExec_Hooks().processMessages();
    goto after_handler;

debug_step:
    if constexpr (Debug) {
        // One instruction from the code bytes: a marker or a step's end stops the game here.
        context->instructionPosition = context->position = pc->position;
        bool stopped = false;
        const uint32_t word = DebugWord(context, quiet, &stopped);
        const uint8_t* operand = context->code + context->position + 4;
        context->index = int32_t(pc - ops) + 1;
        context->position += int32_t(VM_InstructionLength(word));
        sp = g_VMOpcodeTable[VM_HandlerIndexOf(word)](word, sp, operand, context);
        if (stopped) debugHooks.rearm();
    }
    goto after_handler;

after_handler:
    // A throw that a try block takes: here, the code goes on at its catch or finally position;
    // elsewhere, this activation's frames are gone and its run ends.
    if (ExceptionHook.unwinding) {
        uint8_t* at = sp; // through a copy, so that the loop's own stays in a register
        if (!VM_ResumeAtHandler(context, &at)) goto code_end;
        sp = at;
    }
    goto resume;

code_end:
    if (context->callDepth == 0) return sp;
    if (context->endedByError) {
        // The error ends the whole activation: every call frame goes, its arguments released.
        while (context->callDepth > 0) sp = VM::PopFrame(sp, context);
        context->position = context->codeLength;
        return sp;
    }
    {
        // A function that ran off its end gives its caller a real 0.
        sp = VM::PopFrame(sp, context) - 16;
        RValue zero;
        RValue_MakeReal(&zero, 0.0);
        VM_StoreValue(sp, zero);
    }
    goto resume;

L_General: {
    TWL_VM_SYNC();
    const uint8_t* at = context->code + pc->position;
    uint32_t word;
    std::memcpy(&word, at, 4);
    const VMHandler handler = Debug ? g_VMOpcodeTable[VM_HandlerIndexOf(word)] : context->handlers[pc - ops];
    sp = handler(word, sp, at + 4, context);
    goto after_handler;
}

L_End:
    context->position = context->codeLength;
    goto code_end;

L_Breakpoint:
    if constexpr (Debug) {
        --s_debugInstructions; // counted again by the stop's own step
        goto debug_step;
    }
    goto L_General;

L_PushInt:
    sp -= 4;
    std::memcpy(sp, &pc->a, 4);
    TWL_VM_NEXT(1);

L_PushWide:
    sp -= 8;
    std::memcpy(sp, &pc->wide, 8);
    TWL_VM_NEXT(1);

L_PushLocal: {
    // push.l.v: a copy of the slot, referenced as any copy is.
    if (uint32_t(pc->a) >= slotCount) goto L_General;
    const RValue* slot = &slots[pc->a];
    if (slot->Kind() == VALUE_UNSET) goto L_General;
    RValue item;
    RValue_CopyWithRef(&item, slot);
    sp -= 16;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(1);
}

L_PushLocalVariable: {
    // push.v of a whole local: the element read's copy, for values it copies without a parent.
    if (uint32_t(pc->a) >= slotCount) goto L_General;
    const RValue* slot = &slots[pc->a];
    if (!CopiesWithoutParent(*slot)) goto L_General;
    RValue item;
    RValue_CopyWithRef(&item, slot);
    sp -= 16;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(1);
}

L_PushArgument: {
    // push.v of argument k: undefined past the count; b: read as an element (an accessor's getter).
    RValue item;
    if (pc->a < context->argumentCount) {
        const RValue* argument = &context->argumentBase[pc->a];
        if (!CopiesWithoutParent(*argument)) goto L_General;
        RValue_CopyWithRef(&item, argument);
    } else {
        RValue_MakeUndefined(&item);
    }
    sp -= 16;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(1);
}

L_PushMember: {
    // push.v of a whole member of self, other or a struct or instance on the stack, through the
    // record's hint; the stack's item, when there is one, gives its place to the member.
    uint8_t* at = sp;
    PTObjectBase* const object = MemberTarget(pc->b, context, &at);
    const RValue* const member = object != nullptr ? VM_MemberToReadInline(object, pc->a, &pc->hint) : nullptr;
    if (member == nullptr) goto L_General;
    RValue item;
    RValue_CopyWithRef(&item, member);
    sp = at - 16;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(1);
}

L_PopMember: {
    uint8_t* at = sp;
    PTObjectBase* const object = MemberTarget(pc->b, context, &at);
    RValue value = VM_LoadValue(at);
    if (object == nullptr || !VM_WriteMemberHintedInline(object, pc->a, &pc->hint, &value))
        goto L_General;
    RValue_Free(&value);
    sp = at + 16;
    TWL_VM_NEXT(1);
}

L_PushLocalElement: {
    // push.v of element i of a local array: the element read's copy for values it copies without
    // a parent; the index on top becomes the value.
    int32_t index;
    std::memcpy(&index, sp, 4);
    RValue* const element = LocalElement(slots, slotCount, pc->a, index);
    if (element == nullptr || !CopiesWithoutParent(*element)) goto L_General;
    Array_StampOwner(slots[pc->a].pArray);
    RValue item;
    RValue_CopyWithRef(&item, element);
    sp -= 12;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(1);
}

L_PopLocalElement: {
    // pop.v.v into element i of a local array that the store writes in place: a value holding
    // nothing replaces an element that is neither an array nor an accessor.
    int32_t index;
    std::memcpy(&index, sp, 4);
    RValue* const element = LocalElement(slots, slotCount, pc->a, index);
    const RValue value = VM_LoadValue(sp + 4);
    if (element == nullptr || !HoldsNothing(value) || !PlainStoreSlot(*element)) goto L_General;
    RefDynamicArrayOfRValue* const array = slots[pc->a].pArray;
    if ((array->m_arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) != 0 || !Array_WritesInPlace(array)) goto L_General;
    Array_StampOwner(array);
    RValue_Free(element);
    *element = value;
    sp += 20;
    TWL_VM_NEXT(1);
}

L_PopLocal: {
    // pop.v.v into a whole local: a value holding nothing is copied, a string moved.
    if (uint32_t(pc->a) >= slotCount) goto L_General;
    RValue* slot = &slots[pc->a];
    const RValue value = VM_LoadValue(sp);
    if ((!HoldsNothing(value) && value.Kind() != VALUE_STRING) || !PlainStoreSlot(*slot)) goto L_General;
    RValue_Free(slot);
    *slot = value;
    sp += 16;
    TWL_VM_NEXT(1);
}

L_PopDiscard:
    sp += pc->a;
    TWL_VM_NEXT(1);

L_PopValue: {
    RValue value = VM_LoadValue(sp);
    if (value.Kind() == VALUE_UNSET) goto L_General; // its reference error
    RValue_Free(&value);
    sp += 16;
    TWL_VM_NEXT(1);
}

L_ConvIntToValue: {
    int32_t i;
    std::memcpy(&i, sp, 4);
    RValue value;
    RValue_MakeReal(&value, double(i));
    sp -= 12;
    VM_StoreValue(sp, value);
    TWL_VM_NEXT(1);
}

L_ConvValueToInt: {
    const RValue value = VM_LoadValue(sp);
    int32_t i;
    switch (value.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        i = VM_TruncToInt32(value.val);
        break;
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64:
        i = int32_t(uint32_t(uint64_t(value.v64)));
        break;
    default:
        goto L_General;
    }
    sp += 12;
    std::memcpy(sp, &i, 4);
    TWL_VM_NEXT(1);
}

#define TWL_VM_ARITHMETIC(name, op)                                                                                   \
    L_##name##VV:                                                                                                     \
    if (uint8_t* after = ArithmeticVV<VMPlainOp::op>(sp)) {                                                           \
        sp = after;                                                                                                   \
        TWL_VM_NEXT(1);                                                                                               \
    }                                                                                                                 \
    goto L_General;                                                                                                   \
    L_##name##IV:                                                                                                     \
    if (uint8_t* after = ArithmeticIV<VMPlainOp::op>(sp)) {                                                           \
        sp = after;                                                                                                   \
        TWL_VM_NEXT(1);                                                                                               \
    }                                                                                                                 \
    goto L_General;
    TWL_VM_ARITHMETIC(Add, Add)
    TWL_VM_ARITHMETIC(Sub, Sub)
    TWL_VM_ARITHMETIC(Mul, Mul)
    TWL_VM_ARITHMETIC(Mod, Mod)
#undef TWL_VM_ARITHMETIC

L_CompareVV: {
    VMPlainNumber a, b;
    if (!VM_PlainNumberOf(VM_LoadValue(sp + 16), &a) || !VM_PlainNumberOf(VM_LoadValue(sp), &b)) goto L_General;
    const int32_t answer = VM_PlainCompare(uint8_t(pc->a), a, b) ? 1 : 0;
    sp += 28;
    std::memcpy(sp, &answer, 4);
    TWL_VM_NEXT(1);
}

L_CompareIV: {
    VMPlainNumber a, b;
    int32_t right;
    std::memcpy(&right, sp, 4);
    b = {VM_TYPE_INT, 0.0, right};
    if (!VM_PlainNumberOf(VM_LoadValue(sp + 4), &a)) goto L_General;
    const int32_t answer = VM_PlainCompare(uint8_t(pc->a), a, b) ? 1 : 0;
    sp += 16;
    std::memcpy(sp, &answer, 4);
    TWL_VM_NEXT(1);
}

L_Branch:
    TWL_VM_BRANCHED(pc + pc->a);

L_BranchTrue: {
    int32_t condition;
    std::memcpy(&condition, sp, 4);
    sp += 4;
    TWL_VM_BRANCHED(condition != 0 ? pc + pc->a : pc + 1);
}

L_BranchFalse: {
    int32_t condition;
    std::memcpy(&condition, sp, 4);
    sp += 4;
    TWL_VM_BRANCHED(condition == 0 ? pc + pc->a : pc + 1);
}

L_CallScript: {
    // call.i of a script: its code resolved once into the record (the table's own, not a test's
    // hook); the common call (all arguments given, the stack aligned and roomy, no trace) enters
    // it here, any other through VM_CallScript.
    TWL_VM_SYNC();
    CCode* code;
    const bool tableCode = !VMExec_Hooks().scriptCode;
    if (tableCode && pc->callee.code != nullptr && pc->callee.generation == g_ScriptTableGeneration) {
        code = pc->callee.code;
    } else {
        code = VM_ScriptCode(pc->a - FUNCTION_ID_FIRST_SCRIPT);
        if (tableCode && code != nullptr && code->m_buffer != nullptr) pc->callee = {code, g_ScriptTableGeneration};
    }
    const int32_t n = pc->b;
    VMBuffer* const buffer = code != nullptr ? code->m_buffer : nullptr;
    if (buffer == nullptr || g_Switches.scriptTrace || (buffer->m_arguments & VM_ARGUMENTS_COUNT_MASK) > n ||
        (reinterpret_cast<uintptr_t>(sp) & (alignof(VMFrameHeader) - 1)) != 0 ||
        sp - (int32_t(sizeof(VMFrameHeader)) + 4) < limit) {
        sp = VM_CallScript(code, n, sp, context, nullptr);
        goto after_handler;
    }
    VMFrameHeader* const header = VM_SaveCaller(sp, 0, context);
    VM_EnterCode(code, buffer, header, sp, n, context);
    CurrentSelf = context->self;
    if ((buffer->m_arguments & VM_CODE_FLAG_NO_LOCALS) != 0 || !VM_NeedsLocals(buffer, context)) {
        context->locals = nullptr;
        context->localsBorrowed = 1;
    } else {
        context->locals = VM_MakeLocals(buffer->m_locals);
        context->localsBorrowed = 0;
    }
    ++context->callDepth;
    sp = reinterpret_cast<uint8_t*>(header);
    goto resume;
}

L_CallValue: {
    // callv of a bound method whose script is bound, with no bound arguments and no "length" above
    // the count given: F and T give their slots to the frame header and the script is entered for
    // the bound self with the arguments as they lie, as the handler would enter it. Anything else
    // goes through the handler.
    const RValue function = VM_LoadValue(sp);
    if (function.kind != VALUE_OBJECT || function.pObj == nullptr || function.pObj->m_kind != OBJECT_KIND_SCRIPTREF)
        goto L_General;
    auto* const method = static_cast<CScriptRef*>(function.pObj);
    CCode* const code = method->m_callCode;
    VMBuffer* const buffer = code != nullptr ? code->m_buffer : nullptr;
    PTObjectBase* const bound = method->m_boundSelf.Kind() == VALUE_OBJECT ? method->m_boundSelf.AsObject() : nullptr;
    const int32_t n = pc->b;
    uint8_t* const args = sp + 32;
    if (buffer == nullptr || bound == nullptr || n < 0 || g_Switches.scriptTrace ||
        (buffer->m_arguments & VM_ARGUMENTS_COUNT_MASK) > n ||
        (reinterpret_cast<uintptr_t>(args) & (alignof(VMFrameHeader) - 1)) != 0 ||
        args - (int32_t(sizeof(VMFrameHeader)) + 4) < limit || !VM_MethodAddsNoArguments(method, n))
        goto L_General;
    TWL_VM_SYNC();
    PTObjectBase* const scope =
        method->m_enclosingScope.Kind() == VALUE_OBJECT ? method->m_enclosingScope.AsObject() : nullptr;
    for (uint8_t* slot : {sp, sp + 16}) {
        RValue value = VM_LoadValue(slot);
        RValue_Free(&value);
        RValue_MakeUndefined(&value);
        VM_StoreValue(slot, value);
    }
    VMFrameHeader* const header = VM_SaveCaller(args, 0, context);
    VM_EnterCode(code, buffer, header, args, n, context);
    CurrentSelf = context->self; // the caller's while the locals object is made
    if ((buffer->m_arguments & VM_CODE_FLAG_NO_LOCALS) != 0 || !VM_NeedsLocals(buffer, context)) {
        context->locals = nullptr;
        context->localsBorrowed = 1;
    } else {
        context->locals = VM_MakeLocals(buffer->m_locals);
        context->localsBorrowed = 0;
    }
    ++context->callDepth;
    context->self = bound;
    CurrentSelf = bound;
    if (scope != nullptr && context->locals != nullptr) {
        context->locals->m_previous = scope;
        GCWriteBarrier(context->locals, scope);
    }
    sp = reinterpret_cast<uint8_t*>(header);
    goto resume;
}

L_ReturnValue: {
    // ret.v from a called function: its frame goes, the value in the caller's result slot. At the
    // activation's own end the handler leaves the item for it. A frame with with-lists or try
    // records to free goes through VM::PopFrame.
    if (context->callDepth == 0) goto L_General;
    TWL_VM_SYNC();
    const VMItemHalves item = VM_LoadHalves(sp);
    const VMFrameHeader* const header = context->frame;
    if (header->marker != VM_FRAME_MARKER || !context->withLists.empty() || header->tryRecord != nullptr) {
        sp = VM::PopFrame(sp, context) - 16;
        VM_StoreHalves(sp, item);
        goto after_handler;
    }
    if (context->localsBorrowed == 0) VM_ReleaseLocals(context);
    sp = VM_RestoreCaller(context) - 16;
    CurrentSelf = context->self;
    VM_StoreHalves(sp, item);
    goto resume;
}

L_PushElementByLocal: {
    // push.v of a local array's element at a local index: the three instructions' copy.
    const VMFusedOperands& f = pc->fused;
    int32_t index;
    if (!ElementIndex(FusedValue<VM_SOURCE_LOCAL>(f.left, slots, slotCount, context), &index)) TWL_VM_UNFUSE();
    RValue* const element = LocalElement(slots, slotCount, f.target, index);
    if (element == nullptr || !CopiesWithoutParent(*element)) TWL_VM_UNFUSE();
    Array_StampOwner(slots[f.target].pArray);
    RValue item;
    RValue_CopyWithRef(&item, element);
    sp -= 16;
    VM_StoreValue(sp, item);
    TWL_VM_NEXT(3);
}

L_StoreElementByLocal: {
    // A local holding nothing into a local array's element at a local index, written in place as
    // the four instructions would write it.
    const VMFusedOperands& f = pc->fused;
    const RValue* const value = FusedValue<VM_SOURCE_LOCAL>(f.left, slots, slotCount, context);
    int32_t index;
    if (value == nullptr || !HoldsNothing(*value) ||
        !ElementIndex(FusedValue<VM_SOURCE_LOCAL>(f.right, slots, slotCount, context), &index))
        TWL_VM_UNFUSE();
    RValue* const element = LocalElement(slots, slotCount, f.target, index);
    if (element == nullptr || !PlainStoreSlot(*element)) TWL_VM_UNFUSE();
    RefDynamicArrayOfRValue* const array = slots[f.target].pArray;
    if ((array->m_arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) != 0 || !Array_WritesInPlace(array)) TWL_VM_UNFUSE();
    Array_StampOwner(array);
    RValue_Free(element);
    *element = *value;
    TWL_VM_NEXT(4);
}

L_PushIntAsReal: {
    // push.i k then conv.i.v: the real k.
    RValue value;
    RValue_MakeReal(&value, double(pc->a));
    sp -= 16;
    VM_StoreValue(sp, value);
    TWL_VM_NEXT(2);
}

L_PushLocalAndMember: {
    // push.l.v p twice, then push.v stacktop.m in place of the second copy: p's copy below the
    // member's. The second copy of p, which the member replaces, is not made: its reference is the
    // first one's again.
    const int32_t slot = pc->fused.left;
    if (uint32_t(slot) >= slotCount) TWL_VM_UNFUSE();
    const RValue* const local = &slots[slot];
    if (local->Kind() != VALUE_OBJECT || local->pObj == nullptr) TWL_VM_UNFUSE();
    const RValue* const member = VM_MemberToReadInline(local->pObj, pc[2].a, &pc[2].hint);
    if (member == nullptr) TWL_VM_UNFUSE();
    RValue target, function;
    RValue_CopyWithRef(&target, local);
    RValue_CopyWithRef(&function, member);
    sp -= 32;
    VM_StoreValue(sp + 16, target);
    VM_StoreValue(sp, function);
    TWL_VM_NEXT(3);
}

    // local = left op right, as the two pushes, the operator and pop.v.v would leave it.
#define TWL_VM_FUSED_STORE(form, shape, leftFrom, rightFrom, name, op)                                                \
    L_##form##shape##name:                                                                                            \
    {                                                                                                                 \
        const VMFusedOperands& f = pc->fused;                                                                         \
        if (uint32_t(f.target) >= slotCount || !PlainStoreSlot(slots[f.target])) TWL_VM_UNFUSE();                     \
        RValue* const slot = &slots[f.target];                                                                        \
        const auto store = [slot](const VMPlainNumber& result) {                                                      \
            RValue_Free(slot);                                                                                        \
            VM_PlainToValue(result, slot);                                                                            \
        };                                                                                                            \
        if (!FusedArithmetic<leftFrom, rightFrom, op>(f, slots, slotCount, context, store)) TWL_VM_UNFUSE();          \
        TWL_VM_NEXT(4);                                                                                               \
    }
#define TWL_VM_FUSED_STORE_SHAPE(form, shape, leftFrom, rightFrom) TWL_VM_FUSED_OPERATORS(TWL_VM_FUSED_STORE, form, shape, leftFrom, rightFrom)
    TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_STORE_SHAPE, Store)
#undef TWL_VM_FUSED_STORE_SHAPE
#undef TWL_VM_FUSED_STORE

#define TWL_VM_FUSED_PUSH(form, shape, leftFrom, rightFrom, name, op)                                                 \
    L_##form##shape##name:                                                                                            \
    {                                                                                                                 \
        uint8_t* const to = sp - 16;                                                                                  \
        const auto push = [to](const VMPlainNumber& result) {                                                         \
            RValue out;                                                                                               \
            VM_PlainToValue(result, &out);                                                                            \
            VM_StoreValue(to, out);                                                                                      \
        };                                                                                                            \
        if (!FusedArithmetic<leftFrom, rightFrom, op>(pc->fused, slots, slotCount, context, push)) TWL_VM_UNFUSE();   \
        sp = to;                                                                                                      \
        TWL_VM_NEXT(3);                                                                                               \
    }
#define TWL_VM_FUSED_PUSH_SHAPE(form, shape, leftFrom, rightFrom) TWL_VM_FUSED_OPERATORS(TWL_VM_FUSED_PUSH, form, shape, leftFrom, rightFrom)
    TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_PUSH_SHAPE, Push)
#undef TWL_VM_FUSED_PUSH_SHAPE
#undef TWL_VM_FUSED_PUSH

#define TWL_VM_FUSED_BRANCH(form, shape, leftFrom, rightFrom)                                                         \
    L_##form##shape:                                                                                                  \
    {                                                                                                                 \
        const VMFusedOperands& f = pc->fused;                                                                         \
        bool answer = false;                                                                                          \
        if (!FusedCompare<leftFrom, rightFrom>(f, slots, slotCount, context, &answer)) TWL_VM_UNFUSE();               \
        TWL_VM_BRANCHED(answer == f.branchIfTrue ? pc + f.target : pc + 4);                                           \
    }
    TWL_VM_FUSED_SHAPES(TWL_VM_FUSED_BRANCH, Branch)
#undef TWL_VM_FUSED_BRANCH

#undef TWL_VM_RELOAD
#undef TWL_VM_SYNC
#undef TWL_VM_DISPATCH
#undef TWL_VM_NEXT
#undef TWL_VM_UNFUSE
#undef TWL_VM_BRANCHED
}

} // namespace

uint8_t* VM_RunFast(VMExecContext* context, uint8_t* sp)
{
    return Run<false>(context, sp);
}

uint8_t* VM_RunDebug(VMExecContext* context, uint8_t* sp)
{
    return Run<true>(context, sp);
}

void VM_SetDebugInstructionCountForTests(int32_t count)
{
    s_debugInstructions = count;
}
