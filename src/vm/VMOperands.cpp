/*
 * Turns packed stack items into operands or fresh values, and tells which type an operator leaves
 * behind. On the typed path, the inline reader calls in here for strings and for variables that
 * are not plain numbers; VM_FinishPair then reports unusable variables and parses text. The
 * conversion variants instead decode each item into a value through VM_DecodeStackOperand. On both
 * paths a string's reference moves off the stack without being counted again, so the popped slot
 * must not be released as well.
 */
#include "vm/VMOperands.h"

#include "core/Exceptions.h"
#include "core/MemoryManager.h"
#include "core/TextParse.h"
#include "vm/VMExec.h"

namespace {

// Adopts the reference the slot held and adds none. For a null holder or null text, the operand
// keeps its defaults, the empty text and length 0.
void TakeString(RefString* holder, VMOperand* out)
{
    out->work = VM_TYPE_STRING;
    out->holder = holder;
    if (holder != nullptr && holder->m_text != nullptr) {
        out->text = holder->m_text;
        out->length = RefString_TextLength(holder);
    }
}

void ClassifyVariable(RValue* value, VMOperand* out)
{
    out->fromVariable = true;
    // The whole kind word: a word with upper bits set is no kind these handlers know.
    switch (value->kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out->work = VM_TYPE_DOUBLE;
        out->d = value->AsReal();
        return;
    case VALUE_INT32:
        out->work = VM_TYPE_INT;
        out->l = value->AsInt32();
        return;
    case VALUE_INT64:
        out->work = VM_TYPE_LONG;
        out->l = value->AsInt64();
        return;
    case VALUE_STRING:
        TakeString(value->AsRefString(), out); // the slot's reference moves to the operand
        // VMStackValue writes this value back to the slot when its scope ends; with the payload
        // left in place, slot and operand would both claim the one reference.
        value->SetRawPayload(0);
        return;
    case VALUE_ARRAY:
        out->variableClass = VM_CLASS_ARRAY;
        break;
    case VALUE_PTR:
        out->variableClass = VM_CLASS_POINTER;
        break;
    case VALUE_UNDEFINED:
        out->variableClass = VM_CLASS_UNDEFINED;
        break;
    default:
        out->variableClass = VM_CLASS_OTHER;
        break;
    }
    // Staying v is what VM_ReportVariableClass tests for. The class is recorded before the value
    // is freed, so the report needs nothing from the value itself.
    out->work = VM_TYPE_VARIABLE;
    RValue_Free(value);
}

} // namespace

void VM_ReadVariableOperand(uint8_t* at, VMOperand* out)
{
    VMStackValue slot(at);
    ClassifyVariable(slot.get(), out);
}

void VM_ReadStringOperand(uint8_t* at, VMOperand* out)
{
    RefString* holder;
    // Copied bytewise because stack items are only 4-aligned. The old pointer stays in the slot,
    // which counts as popped from here on.
    std::memcpy(&holder, at, 8);
    TakeString(holder, out);
}

// Clearing the holder makes a second call, or the operand's destructor, do nothing. The text is
// reset because it pointed into the holder.
void VM_ReleaseOperand(VMOperand* operand)
{
    if (operand->holder != nullptr) RefString_Release(operand->holder);
    operand->holder = nullptr;
    operand->text = "";
    operand->length = 0;
}

bool VM_ParseOperand(VMOperand* operand)
{
    bool failed = false;
    // The parse must come before the release, since the text lives in the holder.
    const double d = VM_ParseReal(operand->text, true, &failed);
    VM_ReleaseOperand(operand);
    if (failed) {
        operand->parseFailed = true;
        return false;
    }
    operand->work = VM_TYPE_DOUBLE;
    operand->d = d;
    // Only a raw string changes its declared type. A string that came from a variable stays
    // declared v, so VM_EitherVariable still selects the 16-byte result slot.
    if (operand->declared == VM_TYPE_STRING) operand->declared = VM_TYPE_DOUBLE;
    return true;
}

void VM_ReportVariableClass(VMExecContext* context, const VMOperand& operand, bool right,
                            const VMOperatorMessages& messages)
{
    if (operand.work != VM_TYPE_VARIABLE) return;
    const char* const* texts = right ? messages.right : messages.left;
    // The texts start at the pointer class, hence the subtraction: undefined is class 2 and takes
    // text 1. A v operand never has class number here, so the index is not negative.
    VM_RuntimeError(context, "%s", texts[operand.variableClass - VM_CLASS_POINTER]);
}

void VM_FinishPair(VMOperand* left, VMOperand* right, bool parseStrings, VMExecContext* context,
                   const VMOperatorMessages& messages)
{
    VM_ReportVariableClass(context, *right, true, messages);
    VM_ReportVariableClass(context, *left, false, messages);
    if (!parseStrings) return;
    // Right goes before left, as in the reports above, so when both strings are bad the right one
    // is reported first.
    for (VMOperand* operand : {right, left}) {
        if (operand->work != VM_TYPE_STRING) continue;
        if (!VM_ParseOperand(operand)) {
            const bool rightVariable = operand == right && operand->fromVariable;
            VM_RuntimeError(context, "%s",
                            rightVariable && messages.parseRightVariable ? messages.parseRightVariable
                                                                         : messages.parse);
        }
    }
}

// The local value is only a vehicle for building the string; its single reference passes to the
// caller, which must release it or push it.
RefString* VM_MakeHolder(const char* bytes, size_t length)
{
    RValue made;
    RValue_MakeUndefined(&made);
    RValue_SetStringBytes(&made, bytes, length);
    return made.AsRefString();
}

// Numbers other than b all become reals, so a long is exact only up to 2^53 in size:
// 9007199254740993 becomes 9007199254740992.
void VM_DecodeStackOperand(uint8_t** at, uint32_t type, RValue* value)
{
    uint8_t* p = *at;
    switch (type) {
    case VM_TYPE_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        RValue_MakeReal(value, d);
        *at = p + 8;
        return;
    }
    case VM_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        RValue_MakeReal(value, double(f));
        *at = p + 4;
        return;
    }
    case VM_TYPE_INT: {
        int32_t i;
        std::memcpy(&i, p, 4);
        RValue_MakeReal(value, double(i));
        *at = p + 4;
        return;
    }
    case VM_TYPE_LONG: {
        int64_t l;
        std::memcpy(&l, p, 8);
        RValue_MakeReal(value, double(l));
        *at = p + 8;
        return;
    }
    case VM_TYPE_BOOL: {
        int32_t b;
        std::memcpy(&b, p, 4);
        RValue_MakeBool(value, b != 0);
        *at = p + 4;
        return;
    }
    case VM_TYPE_VARIABLE:
        // A raw copy counts no new reference, so the slot is overwritten with undefined to leave
        // value as the sole owner.
        std::memcpy(static_cast<void*>(value), p, 16);
        {
            RValue undefined;
            RValue_MakeUndefined(&undefined);
            VM_StoreValue(p, undefined); // taken over: the slot owns nothing now
        }
        *at = p + 16;
        return;
    case VM_TYPE_STRING: {
        RefString* holder;
        std::memcpy(&holder, p, 8);
        value->flags = 0;
        value->SetRefString(holder);
        *at = p + 8;
        return;
    }
    case VM_TYPE_UNDEFINED:
        RValue_MakeUndefined(value);
        return;
    // Unset is the mark VMDecodedPair::Unset looks for. The position does not move, as such a type
    // has no item on the stack.
    default:
        RValue_MakeUnset(value);
        return;
    }
}

uint8_t* VM_PushReal(uint8_t* behind, double d)
{
    return VM_PushResultReal(behind, true, d);
}

uint8_t* VM_PushRaw32(uint8_t* behind, int32_t i)
{
    return VM_PushResultInt32(behind, false, i);
}

namespace {

// Packs two 4-bit types into one case label, in order: (i, l) is 0x23 and (l, i) is 0x32.
constexpr uint32_t Pair(uint32_t left, uint32_t right)
{
    return left << 4 | right;
}

// The numeric promotion of two raw types: d, i, l or nothing.
uint32_t Promoted(uint32_t left, uint32_t right)
{
    constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, L = VM_TYPE_LONG;
    switch (Pair(left, right)) {
    case Pair(D, D):
    case Pair(D, I):
    case Pair(D, L):
    case Pair(I, D):
    case Pair(L, D):
        return D;
    case Pair(I, I):
        return I;
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        return L;
    default:
        return VM_TYPE_EMPTY;
    }
}

} // namespace

// Decides in three steps: the mode, where a variant can fix the result whatever the operands are;
// then a v on either side, which gives v; then the pair of raw types. It must follow what the
// handlers push, because the result type sets the width of the item left on the stack.
uint32_t VM_OperatorResultType(uint32_t word)
{
    constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, L = VM_TYPE_LONG, B = VM_TYPE_BOOL,
                       V = VM_TYPE_VARIABLE, S = VM_TYPE_STRING;
    const uint32_t index = VM_HandlerIndexOf(word);
    const uint32_t mode = VM_OperatorMode(word);
    const uint32_t right = VM_FirstType(word);
    const uint32_t left = VM_SecondType(word);
    switch (index) {
    case VM_OP_SET:
        return B;
    case VM_OP_CONV:
        // Bit 1 is tested first, so mode 3 gives b, not v.
        if ((mode & 1) != 0) return B;
        if ((mode & 2) != 0) return V;
        return left; // the target type
    case VM_OP_NEG:
        if (mode == 1 || mode == 2) return V;
        return right == S ? V : right;
    case VM_OP_NOT:
        if (mode == 1) return B;
        if (mode == 2) return V;
        return right == S ? V : right;
    case VM_OP_ADD:
        if (mode == 1 || mode == 2) return V;
        break;
    case VM_OP_SUB:
    case VM_OP_MUL:
    case VM_OP_DIV:
    case VM_OP_MOD:
        if (mode == 1) return V;
        break;
    case VM_OP_REM:
        break;
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
    case VM_OP_SHL:
    case VM_OP_SHR:
        if (mode != 0) return V;
        break;
    default:
        return VM_TYPE_EMPTY;
    }
    if (left == V || right == V) return V;
    // Only add and mul have results for raw strings as such; elsewhere s counts as d, so s minus i
    // is typed as d.
    const bool strings = index == VM_OP_ADD || index == VM_OP_MUL;
    // The other handlers parse a raw string to d (a failed parse raises).
    const uint32_t a = !strings && left == S ? D : left;
    const uint32_t b = !strings && right == S ? D : right;
    switch (index) {
    case VM_OP_ADD:
        // With a string on the right, a number on the left decides: i + s gives i. A string on the
        // left with a number on the right falls through to the promotion and gives nothing.
        if (b == S) return a == S ? S : (a == D || a == I || a == L) ? a : VM_TYPE_EMPTY;
        return Promoted(a, b);
    case VM_OP_MUL:
        if (b == S) return (a == D || a == I) ? S : VM_TYPE_EMPTY;
        return Promoted(a, b);
    case VM_OP_REM:
        // This pair departs from the promotion, which would give d. The reverse, l rem d, still
        // gives d.
        if (Pair(a, b) == Pair(D, L)) return L;
        if (Pair(a, b) == Pair(I, D)) return D;
        return Promoted(a, b);
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
        if (Pair(a, b) == Pair(B, B)) return B;
        // The promotion knows no b, so the pairs with a result are listed here; b with i or l
        // gives nothing.
        if (Pair(a, b) == Pair(B, D) || Pair(a, b) == Pair(D, B)) return index == VM_OP_XOR ? VM_TYPE_EMPTY : D;
        return Promoted(a, b);
    case VM_OP_SHL:
    case VM_OP_SHR:
        if (Pair(a, b) == Pair(I, D)) return D;
        return Promoted(a, b);
    default:
        return Promoted(a, b);
    }
}

uint8_t* VM_NotComputed(uint8_t* behind, VMOperand* left, VMOperand* right, VMExecContext* context,
                        const VMOperatorMessages& messages)
{
    VM_ReleaseOperand(left);
    VM_ReleaseOperand(right);
    VM_RuntimeError(context, "%s", messages.notComputed);
    // No result item is written, so the stack is left with both operands popped.
    return behind;
}

bool VMDecodedPair::Unset(const char* leftText, const char* rightText)
{
    // Left is checked first although right was decoded first, so when both are unset only the left
    // text is thrown.
    const char* text = left.get()->Kind() == VALUE_UNSET    ? leftText
                       : right.get()->Kind() == VALUE_UNSET ? rightText
                                                            : nullptr;
    if (text == nullptr) return false;
    JS_ThrowReferenceError(text);
    return true;
}
