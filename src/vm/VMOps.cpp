#include "vm/VMOps.h"

#include <cstring>

#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "core/VariableNames.h"
#include "vm/VMBuffer.h"
#include "vm/VMInstruction.h"
#include "vm/VMPlainNumbers.h"

namespace {

constexpr int32_t kTargetLocalOrSelf = -8;
constexpr int32_t kTargetScopeChain = -11;
constexpr int32_t kTargetEnclosingScopes = -12;
constexpr int32_t kTargetEnclosingArgument = -13;

// A variable reference naming the whole variable on the instruction's own target: no index, no
// target item, not a step of a chained access, no instance offset. Only such accesses have inline
// forms.
bool IsPlainReference(uint32_t reference)
{
    constexpr uint32_t kFlags =
        VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_CHAINED | VM_VARREF_RELATIVE_TARGET;
    return (reference & kFlags) == (VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET);
}

// The slot of a local's id; false for an id below the named ones.
bool LocalSlotOf(uint32_t reference, int32_t* slot)
{
    const int32_t id = int32_t(reference & VM_VARREF_ID_BITS);
    if (id < VARIABLE_ID_FIRST_NAMED) return false;
    *slot = id - VARIABLE_ID_FIRST_NAMED;
    return true;
}

// One element of a local array: the index on top, the local's own target, no chained step.
bool IsElementReference(uint32_t reference)
{
    constexpr uint32_t kFlags =
        VM_VARREF_NO_INDEX | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_CHAINED | VM_VARREF_RELATIVE_TARGET;
    return (reference & kFlags) == VM_VARREF_IMMEDIATE_TARGET;
}

// push.v of a whole local, argument or member, or of a local's element.
void DecodeVariablePush(VMOp* op, uint32_t word, uint32_t reference)
{
    if (VM_Immediate(word) == VM_TARGET_LOCAL && IsElementReference(reference)) {
        if (LocalSlotOf(reference, &op->a)) op->plain = VM_OPC_PushLocalElement;
        return;
    }
    if (!IsPlainReference(reference)) return;
    const int32_t id = int32_t(reference & VM_VARREF_ID_BITS);
    switch (VM_Immediate(word)) {
    case VM_TARGET_SELF:
    case VM_TARGET_OTHER:
    case VM_TARGET_STACKTOP:
        op->plain = VM_OPC_PushMember;
        op->a = id;
        op->b = int16_t(VM_Immediate(word));
        return;
    case VM_TARGET_LOCAL:
        if (LocalSlotOf(reference, &op->a)) op->plain = VM_OPC_PushLocalVariable;
        return;
    case kTargetEnclosingArgument:
        // Argument k of this function (depth 0); an enclosing one's goes through its scope.
        if (((id >> 8) & 0xFF) != 0) return;
        op->plain = VM_OPC_PushArgument;
        op->a = id & 0xFF;
        op->b = 0;
        return;
    case VM_TARGET_ARGUMENT: {
        // argument0 and up; `argument` (the array form) reads an index.
        const int32_t first = FindBuiltinVariable("argument_relative");
        if (first < 0 || id < first + 2) return;
        op->plain = VM_OPC_PushArgument;
        op->a = id - first - 2;
        op->b = 1; // read as an element: a value holding an accessor calls its getter
        return;
    }
    default:
        return;
    }
}

uint16_t ArithmeticForm(uint32_t index, bool rightInt)
{
    switch (index) {
    case VM_OP_ADD:
        return rightInt ? VM_OPC_AddIV : VM_OPC_AddVV;
    case VM_OP_SUB:
        return rightInt ? VM_OPC_SubIV : VM_OPC_SubVV;
    case VM_OP_MUL:
        return rightInt ? VM_OPC_MulIV : VM_OPC_MulVV;
    case VM_OP_MOD:
        return rightInt ? VM_OPC_ModIV : VM_OPC_ModVV;
    default:
        return VM_OPC_General;
    }
}

// The instruction's own form; General (its handler) when it has none. The operand is read only
// when it lies inside the code.
void DecodePlain(VMOp* op, const VMBuffer* buffer, int32_t k)
{
    const int32_t p = op->position;
    uint32_t word;
    std::memcpy(&word, buffer->m_code + p, 4);
    const uint32_t length = VM_InstructionLength(word);
    const bool operandInside = uint32_t(p) + length <= uint32_t(buffer->m_length);
    const uint8_t* operand = buffer->m_code + p + 4;
    int32_t operand32 = 0;
    if (VM_HasOperand(word) && operandInside && length >= 8) std::memcpy(&operand32, operand, 4);
    const bool hasOperand = VM_HasOperand(word) && operandInside && length >= 8;
    const uint32_t first = VM_FirstType(word), second = VM_SecondType(word);
    const uint32_t index = VM_HandlerIndexOf(word);
    op->plain = VM_OPC_General;
    switch (index) {
    case VM_OP_PUSH:
        if (!hasOperand && first == VM_TYPE_EMPTY) {
            op->plain = VM_OPC_PushInt;
            op->a = VM_Immediate(word);
        } else if (hasOperand && (first == VM_TYPE_INT || first == VM_TYPE_FLOAT || first == VM_TYPE_BOOL)) {
            op->plain = VM_OPC_PushInt; // the four operand bytes as they are
            op->a = operand32;
        } else if (hasOperand && (first == VM_TYPE_DOUBLE || first == VM_TYPE_LONG) && length == 12) {
            op->plain = VM_OPC_PushWide;
            std::memcpy(&op->wide, operand, 8);
        } else if (hasOperand && first == VM_TYPE_VARIABLE) {
            DecodeVariablePush(op, word, uint32_t(operand32));
        }
        break;
    case VM_OP_PUSH_LOCAL:
        if (hasOperand && LocalSlotOf(uint32_t(operand32), &op->a)) op->plain = VM_OPC_PushLocal;
        break;
    case VM_OP_PUSH_IMMEDIATE:
        op->plain = VM_OPC_PushInt;
        op->a = VM_Immediate(word);
        break;
    case VM_OP_POP:
        // The prepared local store (the fast loop's) and the general store (the debugger's) agree
        // on a whole local of an existing slot.
        if (hasOperand && first == VM_TYPE_VARIABLE && second == VM_TYPE_VARIABLE &&
            VM_Immediate(word) == VM_TARGET_LOCAL && IsPlainReference(uint32_t(operand32)) &&
            LocalSlotOf(uint32_t(operand32), &op->a))
            op->plain = VM_OPC_PopLocal;
        else if (hasOperand && first == VM_TYPE_VARIABLE && second == VM_TYPE_VARIABLE &&
                 VM_Immediate(word) == VM_TARGET_LOCAL && IsElementReference(uint32_t(operand32)) &&
                 LocalSlotOf(uint32_t(operand32), &op->a))
            op->plain = VM_OPC_PopLocalElement;
        else if (hasOperand && first == VM_TYPE_VARIABLE && second == VM_TYPE_VARIABLE &&
                 IsPlainReference(uint32_t(operand32)) &&
                 (VM_Immediate(word) == VM_TARGET_SELF || VM_Immediate(word) == VM_TARGET_OTHER ||
                  VM_Immediate(word) == VM_TARGET_STACKTOP)) {
            op->plain = VM_OPC_PopMember;
            op->a = int32_t(uint32_t(operand32) & VM_VARREF_ID_BITS);
            op->b = int16_t(VM_Immediate(word));
        }
        break;
    case VM_OP_CONV:
        if (VM_OperatorMode(word) == 0 && first == VM_TYPE_INT && second == VM_TYPE_VARIABLE)
            op->plain = VM_OPC_ConvIntToValue;
        else if (VM_OperatorMode(word) == 0 && first == VM_TYPE_VARIABLE && second == VM_TYPE_INT)
            op->plain = VM_OPC_ConvValueToInt;
        break;
    case VM_OP_ADD:
    case VM_OP_SUB:
    case VM_OP_MUL:
    case VM_OP_MOD:
        if (VM_OperatorMode(word) == 0 && second == VM_TYPE_VARIABLE &&
            (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT))
            op->plain = ArithmeticForm(index, first == VM_TYPE_INT);
        break;
    case VM_OP_SET: {
        const uint32_t kind = VM_OperatorMode(word);
        if (kind >= 1 && kind <= 6 && second == VM_TYPE_VARIABLE && (first == VM_TYPE_VARIABLE || first == VM_TYPE_INT)) {
            op->plain = first == VM_TYPE_INT ? VM_OPC_CompareIV : VM_OPC_CompareVV;
            op->a = VM_CompareMask(kind);
        }
        break;
    }
    case VM_OP_BRANCH:
    case VM_OP_BRANCH_TRUE:
    case VM_OP_BRANCH_FALSE: {
        // A target that is no instruction start keeps the handler, which does what it does.
        const int64_t target = int64_t(p) + 4 * int64_t(VM_BranchUnits(word));
        if (target < 0 || target > buffer->m_length || target % 4 != 0) break;
        const int32_t at = buffer->m_offsets[target / 4];
        if (at < 0) break;
        op->plain = index == VM_OP_BRANCH ? VM_OPC_Branch : index == VM_OP_BRANCH_TRUE ? VM_OPC_BranchTrue
                                                                                      : VM_OPC_BranchFalse;
        op->a = at - k;
        break;
    }
    case VM_OP_CALL:
        // Scripts only; built-ins differ between the two loops' handlers (the prepared one
        // brackets the call with a parent entry), so they keep their handlers.
        if (first == VM_TYPE_INT && hasOperand && operand32 >= FUNCTION_ID_FIRST_SCRIPT &&
            operand32 < FUNCTION_ID_FIRST_EXTENSION && operand32 != VM_FUNCTION_CALL_BY_INDEX) {
            op->plain = VM_OPC_CallScript;
            op->a = operand32;
            op->b = int16_t(VM_Immediate(word));
        } else if (first == VM_TYPE_VARIABLE) {
            op->plain = VM_OPC_CallValue;
            op->b = int16_t(VM_Immediate(word));
        }
        break;
    case VM_OP_RET:
        if (first == VM_TYPE_VARIABLE) op->plain = VM_OPC_ReturnValue;
        break;
    case VM_OP_POPZ:
    case VM_OP_BREAK:
        if (VM_OpcodeByte(word) == VM_BYTE_BREAK) {
            if ((word & 0xFFFF) == VM_BREAK_STOP) op->plain = VM_OPC_Breakpoint;
        } else if (first == VM_TYPE_VARIABLE) {
            op->plain = VM_OPC_PopValue;
        } else if (first == VM_TYPE_DOUBLE || first == VM_TYPE_LONG || first == VM_TYPE_FLOAT ||
                   first == VM_TYPE_INT || first == VM_TYPE_BOOL) {
            op->plain = VM_OPC_PopDiscard;
            op->a = int32_t(VM_StackWidth(first));
        }
        break;
    default:
        break;
    }
}

// A fused record's operand from a plain push; false for a push it cannot take.
bool OperandOf(const VMOp& push, VMOperandSource* source, int32_t* value)
{
    switch (push.plain) {
    case VM_OPC_PushLocal:
    case VM_OPC_PushLocalVariable:
        *source = VM_SOURCE_LOCAL;
        *value = push.a;
        return true;
    case VM_OPC_PushArgument:
        *source = VM_SOURCE_ARGUMENT;
        *value = push.a;
        return true;
    case VM_OPC_PushInt:
        *source = VM_SOURCE_INT;
        *value = push.a;
        return true;
    default:
        return false;
    }
}

// The operator of a plain arithmetic or comparison form, and whether its right operand is an
// integer item (the IV forms) rather than a value.
bool OperatorOf(const VMOp& op, VMFusedOperator* fused, bool* rightInt)
{
    switch (op.plain) {
    case VM_OPC_AddVV:
    case VM_OPC_AddIV:
        *fused = VM_FUSED_ADD;
        break;
    case VM_OPC_SubVV:
    case VM_OPC_SubIV:
        *fused = VM_FUSED_SUB;
        break;
    case VM_OPC_MulVV:
    case VM_OPC_MulIV:
        *fused = VM_FUSED_MUL;
        break;
    case VM_OPC_ModVV:
    case VM_OPC_ModIV:
        *fused = VM_FUSED_MOD;
        break;
    case VM_OPC_CompareVV:
    case VM_OPC_CompareIV:
        *fused = VM_FUSED_COMPARE;
        break;
    default:
        return false;
    }
    *rightInt = op.plain == VM_OPC_AddIV || op.plain == VM_OPC_SubIV || op.plain == VM_OPC_MulIV ||
                op.plain == VM_OPC_ModIV || op.plain == VM_OPC_CompareIV;
    return true;
}

// The run at record k: two pushes and the operator over them. The left operand is a value (a
// local or an argument); the right one a value for the v.v forms and an integer for the i.v ones.
struct FusedRun {
    VMOperandSource left, right;
    VMFusedOperator op;
    VMFusedOperands operands{};
};

bool FindRun(const VMOp* ops, int32_t k, int32_t count, FusedRun* run)
{
    if (k + 2 >= count) return false;
    bool rightInt = false;
    if (!OperandOf(ops[k], &run->left, &run->operands.left) || run->left == VM_SOURCE_INT ||
        !OperandOf(ops[k + 1], &run->right, &run->operands.right) || !OperatorOf(ops[k + 2], &run->op, &rightInt))
        return false;
    if ((run->right == VM_SOURCE_INT) != rightInt) return false;
    if (run->op == VM_FUSED_COMPARE) run->operands.mask = uint8_t(ops[k + 2].a);
    return true;
}

// The fused forms are laid out by shape (left source, then right) and operator (vm/VMOps.h).
uint16_t FusedCode(uint16_t first, const FusedRun& run, uint32_t operators)
{
    const uint32_t shape = uint32_t(run.left) * 3 + uint32_t(run.right);
    return uint16_t(first + shape * operators + (operators > 1 ? uint32_t(run.op) : 0));
}

bool PushesLocal(const VMOp& op)
{
    return op.plain == VM_OPC_PushLocal || op.plain == VM_OPC_PushLocalVariable;
}

// The element runs (vm/VMOps.h) at record k; false when there is none.
bool FuseElement(VMOp* ops, int32_t k, int32_t count)
{
    VMOp& head = ops[k];
    if (k + 2 < count && PushesLocal(ops[k]) && ops[k + 1].plain == VM_OPC_ConvValueToInt &&
        ops[k + 2].plain == VM_OPC_PushLocalElement) {
        head.code = VM_OPC_PushElementByLocal;
        head.span = 3;
        head.fused = VMFusedOperands{ops[k].a, 0, ops[k + 2].a, 0, false};
        return true;
    }
    if (k + 3 < count && PushesLocal(ops[k]) && PushesLocal(ops[k + 1]) && ops[k + 2].plain == VM_OPC_ConvValueToInt &&
        ops[k + 3].plain == VM_OPC_PopLocalElement) {
        head.code = VM_OPC_StoreElementByLocal;
        head.span = 4;
        head.fused = VMFusedOperands{ops[k].a, ops[k + 1].a, ops[k + 3].a, 0, false};
        return true;
    }
    if (k + 1 < count && ops[k].plain == VM_OPC_PushInt && ops[k + 1].plain == VM_OPC_ConvIntToValue) {
        head.code = VM_OPC_PushIntAsReal;
        head.span = 2;
        return true;
    }
    if (k + 2 < count && ops[k].plain == VM_OPC_PushLocal && ops[k + 1].plain == VM_OPC_PushLocal &&
        ops[k + 1].a == ops[k].a && ops[k + 2].plain == VM_OPC_PushMember && ops[k + 2].b == VM_TARGET_STACKTOP) {
        head.code = VM_OPC_PushLocalAndMember;
        head.span = 3;
        head.fused = VMFusedOperands{ops[k].a, 0, 0, 0, false};
        return true;
    }
    return false;
}

void Fuse(VMOp* ops, int32_t k, int32_t count)
{
    FusedRun run;
    if (!FindRun(ops, k, count, &run)) {
        FuseElement(ops, k, count);
        return;
    }
    VMOp& head = ops[k];
    const VMOp& after = ops[k + 3]; // the end's record when the run ends the code
    if (run.op == VM_FUSED_COMPARE) {
        if (after.plain != VM_OPC_BranchTrue && after.plain != VM_OPC_BranchFalse) return;
        run.operands.target = after.a + 3;
        run.operands.branchIfTrue = after.plain == VM_OPC_BranchTrue;
        head.code = FusedCode(VM_OPC_BranchLocalLocal, run, 1);
        head.span = 4;
    } else if (after.plain == VM_OPC_PopLocal && k + 3 < count) {
        run.operands.target = after.a;
        head.code = FusedCode(VM_OPC_StoreLocalLocalAdd, run, VM_FUSED_ARITHMETIC_COUNT);
        head.span = 4;
    } else {
        head.code = FusedCode(VM_OPC_PushLocalLocalAdd, run, VM_FUSED_ARITHMETIC_COUNT);
        head.span = 3;
    }
    head.fused = run.operands;
}

// Whether the instruction may reach the running function's locals object.
bool ReadsLocals(uint32_t word, const uint8_t* operand, bool operandInside)
{
    const uint32_t index = VM_HandlerIndexOf(word);
    if (index == VM_OP_PUSH_LOCAL) return true;
    const bool variable = (index == VM_OP_PUSH && VM_FirstType(word) == VM_TYPE_VARIABLE) ||
                          (index == VM_OP_POP && VM_FirstType(word) != VM_TYPE_EMPTY);
    if (!variable) return false;
    int32_t target = VM_Immediate(word);
    int32_t id = 0;
    if (VM_HasOperand(word)) {
        if (!operandInside) return true;
        uint32_t reference;
        std::memcpy(&reference, operand, 4);
        if ((reference & VM_VARREF_IMMEDIATE_TARGET) == 0) return true; // a target the code computes
        if ((reference & VM_VARREF_RELATIVE_TARGET) != 0) return false; // an instance's number
        id = int32_t(reference & VM_VARREF_ID_BITS);
    }
    switch (target) {
    case VM_TARGET_LOCAL:
    case kTargetLocalOrSelf:
    case kTargetScopeChain:
    case kTargetEnclosingScopes:
        return true;
    case kTargetEnclosingArgument:
        return ((id >> 8) & 0xFF) != 0; // an enclosing function's, through the scope links
    default:
        return false;
    }
}

} // namespace

VMOp* VM_BuildOps(const VMBuffer* buffer, int32_t count, bool* readsLocals)
{
    *readsLocals = false;
    VMOp* ops = new VMOp[size_t(count) + 1]();
    for (int32_t k = 0; k <= count; ++k) ops[k].span = 1;
    int32_t position = 0;
    for (int32_t k = 0; k < count; ++k) {
        uint32_t word;
        std::memcpy(&word, buffer->m_code + position, 4);
        ops[k].position = position;
        DecodePlain(&ops[k], buffer, k);
        const bool operandInside = uint32_t(position) + VM_InstructionLength(word) <= uint32_t(buffer->m_length);
        if (ReadsLocals(word, buffer->m_code + position + 4, operandInside)) *readsLocals = true;
        ops[k].code = ops[k].plain;
        position += int32_t(VM_InstructionLength(word));
    }
    ops[count].position = buffer->m_length;
    ops[count].code = ops[count].plain = VM_OPC_End;
    // The end's record has no branch form, so a comparison run at the code's end stays plain.
    for (int32_t k = 0; k < count; ++k) Fuse(ops, k, count);
    return ops;
}
