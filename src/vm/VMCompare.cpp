// set: the fifteen comparisons. The typed ones work on the declared data types with the
// runtime's comparison epsilon; the others on whole values with the script language's
// conversions.

#include <cmath>
#include <cstring>
#include <string>

#include "core/Compare.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/Members.h"
#include "core/OwnedValue.h"
#include "core/ScriptConversions.h"
#include "core/TextParse.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"
#include "vm/VMPlainNumbers.h"

namespace {

// Working types of the typed comparisons beyond the data types: an address, undefined.
constexpr uint32_t kP = 8, kE = 9;
constexpr uint32_t D = VM_TYPE_DOUBLE, F = VM_TYPE_FLOAT, I = VM_TYPE_INT, L = VM_TYPE_LONG, B = VM_TYPE_BOOL,
                   S = VM_TYPE_STRING;

// The left type sits above the low four bits, so two types below 16 always give a label of their
// own: Pair(kP, kE) is 8 << 4 | 9 = 137, Pair(kE, kP) is 152. A type of 16 or more would run into
// its neighbour.
constexpr uint32_t Pair(uint32_t left, uint32_t right)
{
    return left << 4 | right;
}

// One operand taken off the script stack, reduced to a working type and the field that goes with
// it. It owns at most one string reference, which its destructor gives back on whatever path the
// comparison ends.
struct SetOperand {
    SetOperand() = default;
    ~SetOperand()
    {
        if (holder != nullptr) RefString_Release(holder);
    }
    // A copy would release the same reference a second time.
    SetOperand(const SetOperand&) = delete;
    SetOperand& operator=(const SetOperand&) = delete;

    // s: the holder's text; the reference is held until the comparison ends.
    void Hold(RefString* string)
    {
        holder = string;
        // On a null holder or null text, `text` keeps its empty string, so the parsers in
        // TypedCompare always get a valid pointer; CompareTexts looks at hasText to tell the cases
        // apart.
        hasText = string != nullptr && string->m_text != nullptr;
        if (hasText) text = string->m_text;
    }

    uint32_t work = VM_TYPE_EMPTY;
    // Doubles, and floats already widened.
    double d = 0.0;
    int64_t l = 0;        // i, l, b; p: the address; e: the payload
    bool isArray = false; // p
    bool malformed = false;
    bool hasText = false; // s: false for a null holder or text
    const char* text = "";
    RefString* holder = nullptr;
};

// Inline: each typed comparison reads two, and the loop tests of scripts are these.
[[gnu::always_inline]] inline void ReadSetOperand(uint8_t** at, uint32_t type, SetOperand* out)
{
    uint8_t* p = *at;
    out->work = type;
    switch (type) {
    case D:
        // Copied bytewise because a slot may be only 4-aligned: ints, bools and floats take 4
        // bytes and shift whatever lies beyond them.
        std::memcpy(&out->d, p, 8);
        *at = p + 8;
        return;
    case F: {
        float f;
        std::memcpy(&f, p, 4);
        out->d = double(f);
        *at = p + 4;
        return;
    }
    case I:
    case B: {
        int32_t i;
        std::memcpy(&i, p, 4);
        out->l = i;
        *at = p + 4;
        return;
    }
    case L:
        std::memcpy(&out->l, p, 8);
        *at = p + 8;
        return;
    case S: {
        RefString* holder;
        std::memcpy(&holder, p, 8);
        out->Hold(holder); // the slot's reference
        *at = p + 8;
        return;
    }
    // The declared type says nothing about the content, so the working type comes from the value's
    // kind. The slot takes 16 bytes whatever it holds.
    case VM_TYPE_VARIABLE: {
        VMStackValue slot(p);
        RValue* value = slot.get();
        *at = p + 16;
        switch (value->kind) {
        case VALUE_REAL:
        // A bool inside a variable works as a real, unlike a declared bool: it does not reach the
        // truncating (D, B) pairs unless the other side is declared bool.
        case VALUE_BOOL:
            out->work = D;
            out->d = value->AsReal();
            break;
        case VALUE_STRING:
            out->work = S;
            out->Hold(value->AsRefString()); // the value's reference moves to the operand
            // Without this, RValue_Free below would drop the reference that the operand has just
            // taken over.
            value->SetRawPayload(0);
            break;
        case VALUE_INT32:
        case VALUE_REF:
            out->work = I;
            out->l = value->AsInt32();
            break;
        case VALUE_INT64:
            out->work = L;
            out->l = value->AsInt64();
            break;
        case VALUE_PTR:
        case VALUE_OBJECT:
            out->work = kP;
            // The address is compared as a number and not followed, so it may outlive the value
            // freed below.
            out->l = value->RawPayload();
            break;
        case VALUE_ARRAY:
            out->work = kP;
            // Arrays compare by address like other pointers; the flag lets DoSet refuse them in
            // the ordering comparisons.
            out->isArray = true;
            out->l = value->RawPayload();
            break;
        case VALUE_UNDEFINED:
            out->work = kE;
            out->l = value->RawPayload();
            break;
        default:
            // Reported by DoSet after both operands are off the stack; the slot is still consumed
            // here.
            out->malformed = true;
            break;
        }
        // The operand is popped, so its slot gives up what it owns and is left undefined, with
        // nothing to release again.
        RValue_Free(value);
        RValue_MakeUndefined(value);
        return;
    }
    default:
        out->work = VM_TYPE_EMPTY; // occupies nothing, compares with nothing
        return;
    }
}

// The typed kinds that ask for an order; 3 and 4 ask for equality and inequality.
bool Ordering(uint32_t kind)
{
    return kind == 1 || kind == 2 || kind == 5 || kind == 6;
}

// Bytes as unsigned; a null text counts as empty, and against a non-empty one the left is greater
// in both orders.
int CompareTexts(const SetOperand& left, const SetOperand& right)
{
    if (!left.hasText || !right.hasText) {
        const bool leftEmpty = !left.hasText || left.text[0] == '\0';
        const bool rightEmpty = !right.hasText || right.text[0] == '\0';
        return leftEmpty && rightEmpty ? 0 : 1;
    }
    const int c = std::strcmp(left.text, right.text);
    // strcmp promises a sign and no size, so the result is brought to -1, 0 or 1 before it serves
    // as a difference.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// How the answer is reached: a difference judged with the epsilon, a difference judged with no
// tolerance, or no usable difference at all.
enum class Outcome { Difference, Exact, NotComparable, ParseFailed };

// Turns the pair of working types into one signed difference, left minus right, and lets
// VM_DecideDifference judge it for the kind. Text against a number or bool is parsed to the other
// side's type first.
int32_t TypedCompare(uint32_t kind, const SetOperand& left, const SetOperand& right)
{
    // Passed to the parsers, so that text which does not parse is treated differently in an
    // ordering than in an equality test.
    const bool raise = Ordering(kind);
    bool failed = false;
    double diff = 0.0;
    Outcome outcome = Outcome::Difference;
    auto real = [&](const SetOperand& o) {
        return VM_ParseReal(o.text, raise, &failed);
    };
    auto int64 = [&](const SetOperand& o) {
        return VM_ParseInt64(o.text, raise, &failed);
    };
    auto boolean = [&](const SetOperand& o) {
        return int64_t(VM_ParseBool(o.text, raise, &failed) ? 1 : 0);
    };
    switch (Pair(left.work, right.work)) {
    case Pair(D, D):
        diff = VM_RealDifference(left.d, right.d);
        break;
    case Pair(D, I):
    case Pair(D, L):
        diff = left.d - double(right.l);
        break;
    case Pair(I, D):
    case Pair(L, D):
        diff = double(left.l) - right.d;
        break;
    case Pair(D, B):
        // The difference loses its fraction against a bool: 1.7 against true gives 0.7, cut to 0,
        // which counts as equal, while 2.5 gives 1.5, cut to 1.
        diff = double(VM_TruncToInt32(left.d - double(right.l)));
        break;
    case Pair(B, D):
        diff = double(VM_TruncToInt32(double(left.l) - right.d));
        break;
    case Pair(I, I):
    case Pair(I, B):
    case Pair(B, I):
    case Pair(B, B):
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        // ReadSetOperand has widened all of these to 64 bits, so one integer difference serves
        // every mix.
        diff = VM_IntegerDifference(left.l, right.l);
        break;
    case Pair(D, S):
    case Pair(F, S):
        diff = VM_RealDifference(left.d, real(right));
        break;
    case Pair(S, D):
    case Pair(S, F):
        diff = VM_RealDifference(real(left), right.d);
        break;
    case Pair(I, S):
    case Pair(L, S):
        diff = VM_IntegerDifference(left.l, int64(right));
        break;
    case Pair(S, I):
    case Pair(S, L):
        diff = VM_IntegerDifference(int64(left), right.l);
        break;
    case Pair(B, S):
        diff = VM_IntegerDifference(left.l, boolean(right));
        break;
    case Pair(S, B):
        diff = VM_IntegerDifference(boolean(left), right.l);
        break;
    case Pair(S, S):
        // Two texts are not parsed, even when both look like numbers: "10" comes before "9"
        // because '1' is below '9'.
        diff = CompareTexts(left, right);
        break;
    case Pair(kP, kP):
        diff = VM_IntegerDifference(left.l, right.l);
        // Neighbouring addresses are different things, so no epsilon may blur them.
        outcome = Outcome::Exact;
        break;
    case Pair(kE, kE):
        // The low 32 bits of both payloads, subtracted in 64 bits so that the difference cannot
        // overflow.
        diff = double(int64_t(int32_t(uint32_t(uint64_t(left.l)))) - int64_t(int32_t(uint32_t(uint64_t(right.l)))));
        break;
    default:
        outcome = Outcome::NotComparable;
        break;
    }
    // Comes after the switch because a failed parse has still produced a number, and the
    // difference made from it must not be used.
    if (failed) outcome = Outcome::ParseFailed;
    switch (outcome) {
    case Outcome::NotComparable:
    case Outcome::ParseFailed:
        // With nothing to compare, the operands count as unequal: kind 4 holds and the other kinds
        // do not.
        return kind == 4 ? 1 : 0;
    case Outcome::Exact:
        return VM_DecideDifference(kind, diff, 0.0) ? 1 : 0;
    default:
        return VM_DecideDifference(kind, diff, Compare_GetEpsilon()) ? 1 : 0;
    }
}

// The answer is a raw 32-bit int, the form in which VM_BranchTrue and VM_BranchFalse read their
// condition.
uint8_t* Push(uint8_t* behind, int32_t answer)
{
    return VM_PushRaw32(behind, answer);
}

} // namespace

// Kinds 1 to 6 go through TypedCompare, 7 to 15 through whole values. The right operand was pushed
// last, so it is read first on both routes. Where the whole-value route fails, it returns with
// both operands popped and no answer pushed.
TWL_VM_HANDLER(DoSet)
{
    (void)operand;
    const uint32_t kind = VM_OperatorMode(word);
    if (kind >= 1 && kind <= 6) {
        SetOperand left, right;
        uint8_t* at = sp;
        ReadSetOperand(&at, VM_FirstType(word), &right);
        ReadSetOperand(&at, VM_SecondType(word), &left);
        // With errors suppressed VM_RuntimeError returns, having moved the position to the code's
        // end. The handler then goes on: a malformed operand still has the working type
        // VM_TYPE_VARIABLE, which matches no pair.
        if (right.malformed) VM_RuntimeError(context, "DoSet :1: Malformed variable");
        if (left.malformed) VM_RuntimeError(context, "DoSet :2: Malformed variable");
        if (Ordering(kind) && (left.isArray || right.isArray)) VM_RuntimeError(context, "illegal array use");
        return Push(at, TypedCompare(kind, left, right));
    }

    OwnedValue left, right;
    uint8_t* behind = sp;
    VM_DecodeStackOperand(&behind, VM_FirstType(word), right.get());
    VM_DecodeStackOperand(&behind, VM_SecondType(word), left.get());
    const bool leftUnset = left.get()->Kind() == VALUE_UNSET;
    const bool rightUnset = right.get()->Kind() == VALUE_UNSET;
    switch (kind) {
    case 7:
    case 8:
    case 9:
    case 10: {
        if (leftUnset || rightUnset) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return behind;
        }
        OwnedValue result;
        // One "less than" serves four kinds: 7 is left < right, 8 is right < left, 9 negates 8's
        // test and 10 negates 7's. The flag tells the helper which argument to convert first, so
        // the script's left operand is converted first even when the two are swapped.
        const bool leftFirst = kind == 7 || kind == 10;
        const int status = leftFirst ? JS_AbstractRelational(result.get(), left.get(), right.get(), true)
                                     : JS_AbstractRelational(result.get(), right.get(), left.get(), false);
        if (status != JS_STATUS_DONE) return behind;
        // Undefined means a NaN took part. It must be answered before the negation below, or kinds
        // 9 and 10 would turn it into true.
        if (result.get()->Kind() == VALUE_UNDEFINED) return Push(behind, 0);
        const bool truth = result.get()->AsReal() != 0.0;
        return Push(behind, (kind == 7 || kind == 8) ? truth : !truth);
    }
    case 11: {
        if (leftUnset || rightUnset) {
            JS_ThrowReferenceError(leftUnset ? "could not find variable before 'in'"
                                             : "could not find variable after 'in'");
            return behind;
        }
        if (right.get()->Kind() != VALUE_OBJECT || right.get()->AsObject() == nullptr) {
            PTError("right-hand side of in operator must be an object");
            return behind;
        }
        OwnedValue key;
        const int status = JS_ToString(key.get(), left.get());
        if (status == JS_STATUS_FAILED) {
            PTError("could not convert left-hand side of in operator to a string");
            return behind;
        }
        if (status != JS_STATUS_DONE) return behind;
        OwnedValue found;
        RValue_MakeUnset(found.get());
        JS_GetProperty(right.get()->AsObject(), found.get(), key.get()->AsString());
        // Unset stands for absence, so a property that exists with the value undefined still
        // counts as present.
        const bool present = found.get()->Kind() != VALUE_UNSET;
        RValue_MakeUndefined(found.get()); // a borrowed copy: nothing of it is released
        return Push(behind, present ? 1 : 0);
    }
    case 12:
    case 13: {
        if (leftUnset || rightUnset) {
            JS_ThrowReferenceError(leftUnset ? "could not find variable before comparison"
                                             : "could not find variable after comparison");
            return behind;
        }
        double result = 0.0;
        if (JS_AbstractEquals(&result, left.get(), right.get()) != JS_STATUS_DONE) return behind;
        const bool truth = result != 0.0; // a NaN counts as true
        return Push(behind, kind == 12 ? truth : !truth);
    }
    case 14:
    case 15: {
        if (leftUnset || rightUnset) {
            JS_ThrowReferenceError(leftUnset ? "could not find variable before '==='/'!=='"
                                             : "could not find variable after '==='/'!=='");
            return behind;
        }
        // Strict equality converts nothing, so unlike the loose form above there is no status to
        // check.
        const bool same = JS_StrictEquals(left.get(), right.get());
        return Push(behind, kind == 14 ? same : !same);
    }
    default:
        return Push(behind, 0); // kind 0 compares nothing
    }
}
