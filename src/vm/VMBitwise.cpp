// The bitwise handlers (and, or, xor), the shifts, the unary neg and not, and conv: typed paths
// over the operand protocol of vm/VMOperands.h and the conversion variants of their modes.

#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/Members.h"
#include "core/OwnedValue.h"
#include "core/ScriptConversions.h"
#include "core/TextParse.h"
#include "vm/VMBitwise.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"

namespace {

// Packs two working types into one switch label, the left in the higher four bits. Each type must
// stay below 16: types 2 and 3 give 0x23, while a right type of 16 or more would run into the
// left's bits and match another pair.
constexpr uint32_t Pair(uint32_t left, uint32_t right)
{
    return left << 4 | right;
}

// Short names for the case labels below. F has no label in Bitwise or Shifted, so a pair with a
// working F ends in VM_NotComputed; only the conversions give it cases of its own.
constexpr uint32_t D = VM_TYPE_DOUBLE, F = VM_TYPE_FLOAT, I = VM_TYPE_INT, L = VM_TYPE_LONG, B = VM_TYPE_BOOL,
                   V = VM_TYPE_VARIABLE, S = VM_TYPE_STRING;

// Adjacent literals join, so "DoAnd" with ":1:" gives "DoAnd :1: illegal pointer use". The order
// of the four texts is fixed by the structure they initialise, so a reordering here would report
// the wrong fault for every operator.
#define TWL_SIDE_TEXTS(name, side)                                                                                     \
    {name " " side " illegal pointer use", name " " side " undefined value", name " " side " illegal array use",       \
     name " " side " Malformed variable"}

const VMOperatorMessages kAnd = {TWL_SIDE_TEXTS("DoAnd", ":1:"), TWL_SIDE_TEXTS("DoAnd", ":2:"),
                                 "DoAnd :: Execution Engine - Cannot operate on string type", nullptr,
                                 "DoAnd :: Execution Error"};
const VMOperatorMessages kOr = {TWL_SIDE_TEXTS("DoOr", ":1:"), TWL_SIDE_TEXTS("DoOr", ":2:"),
                                "DoOr :: Execution Engine - Cannot operate on string type", nullptr,
                                "DoOr :: Execution Error"};
const VMOperatorMessages kXor = {TWL_SIDE_TEXTS("DoXor", ":1:"), TWL_SIDE_TEXTS("DoXor", ":2:"),
                                 "DoXor :: Execution Engine - Cannot operate on string type", nullptr,
                                 "DoXor :: Execution Error"};
const VMOperatorMessages kShl = {TWL_SIDE_TEXTS("DoShl", "::"), TWL_SIDE_TEXTS("DoShl", ":2:"),
                                 "DoShl :: Execution Engine - Cannot operate on string type", nullptr,
                                 "DoShl :: Execution Error"};
const VMOperatorMessages kShr = {TWL_SIDE_TEXTS("DoShr", ":1:"), TWL_SIDE_TEXTS("DoShr", ":2:"),
                                 "DoShr :: Execution Engine - Cannot operate on string type", nullptr,
                                 "DoShr :: Execution Error"};

#undef TWL_SIDE_TEXTS

enum class BitOp { And, Or, Xor };

// Works on 64 bits for all widths. Sign-extended int32 operands give a result whose low 32 bits
// equal the 32-bit operation's, so callers narrow it without loss: -1 ^ 5 is -6 in either width.
int64_t Combine(BitOp op, int64_t a, int64_t b)
{
    switch (op) {
    case BitOp::And:
        return a & b;
    case BitOp::Or:
        return a | b;
    default:
        return a ^ b;
    }
}

// A working d or integer as a 64-bit integer (the d truncated).
int64_t AsInt64(const VMOperand& o)
{
    // Every working integer, a bool included, is read from l; only a d needs the conversion, and
    // -2.7 gives -2.
    return o.work == D ? VM_TruncToInt64(o.d) : o.l;
}


// The signed (or unsigned) 32-bit image of a value; false when it failed (raised) or an
// exception is pending.
bool ToImage(const RValue* value, bool isSigned, const char* failText, uint32_t* image)
{
    // Holds the converted number, so each of the returns below releases it.
    OwnedValue number;
    const int status = isSigned ? JS_ToInt32(number.get(), value) : JS_ToUint32(number.get(), value);
    // Only a plain failure raises the text. Any other status short of done means that an exception
    // is already pending, and raising here as well would put a second error on top of it.
    if (status == JS_STATUS_FAILED) PTError("%s", failText);
    if (status != JS_STATUS_DONE) return false;
    // The unsigned case truncates through 64 bits because 4294967295 does not fit an int32; taking
    // the low 32 bits afterwards gives 0xFFFFFFFF.
    const double d = RValue_ToReal(number.get());
    *image = isSigned ? uint32_t(VM_TruncToInt32(d)) : uint32_t(VM_TruncToInt64(d));
    return true;
}

// The texts of one operator's conversion path: an unset operand on either side, then a failed
// conversion on either side.
struct BitTexts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

// The path for a nonzero operator mode: both operands become signed 32-bit images and the result
// is always a real, so 6 & 3 pushes 2.0. On an error both operands are popped and nothing is
// pushed.
uint8_t* BitwiseVariant(uint32_t word, uint8_t* sp, BitOp op, const BitTexts& texts)
{
    VMDecodedPair pair(word, sp);
    if (pair.Unset(texts.unsetLeft, texts.unsetRight)) return pair.behind;
    uint32_t a = 0, b = 0;
    // The left is converted first, and its failure returns before the right is touched. Swapping
    // the two would change which error is reported and which conversion's effects take place.
    if (!ToImage(pair.left.get(), true, texts.convertLeft, &a)) return pair.behind;
    if (!ToImage(pair.right.get(), true, texts.convertRight, &b)) return pair.behind;
    // The images widen to 64 bits without a sign, so the result is cut back to 32 bits and read as
    // signed: 0x80000000 | 0 pushes -2147483648.0.
    return VM_PushReal(pair.behind, double(int32_t(uint32_t(Combine(op, a, b)))));
}

// The path for mode 0: VM_ReadPair takes both operands off the stack and gives their working
// types, the pair picks the width and type of the result, and that is pushed at the place behind
// them.
uint8_t* Bitwise(uint32_t word, uint8_t* sp, VMExecContext* context, BitOp op, const VMOperatorMessages& messages)
{
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, messages);
    const bool variable = VM_EitherVariable(left, right);
    switch (Pair(left.work, right.work)) {
    // One double makes the result a double: both sides are truncated to 64-bit integers first, so
    // 5.9 & 3 is 5 & 3, giving 1.0. A result beyond 2^53 may be rounded.
    case Pair(D, D):
    case Pair(D, I):
    case Pair(I, D):
    case Pair(D, L):
    case Pair(L, D):
        return VM_PushResultReal(behind, variable, double(Combine(op, AsInt64(left), AsInt64(right))));
    case Pair(I, I):
        return VM_PushResultInt32(behind, variable, int32_t(Combine(op, left.l, right.l)));
    // An int32 beside an int64 takes part sign-extended, so -1 & x leaves all 64 bits of x.
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        return VM_PushResultInt64(behind, variable, Combine(op, left.l, right.l));
    // Compares truth, not bits: payloads 2 and 1 are both true and & gives 1, where the bitwise
    // result would be 0. The result is pushed with the variable flag false.
    case Pair(B, B): {
        const bool a = left.l != 0, b = right.l != 0;
        const bool r = op == BitOp::And ? (a && b) : op == BitOp::Or ? (a || b) : (a != b);
        return VM_PushResultBool(behind, false, r ? 1 : 0);
    }
    // A bool meets a double only here; a bool beside an int or a long has no case and goes to
    // VM_NotComputed.
    case Pair(B, D):
    case Pair(D, B): {
        // Xor of a bool and a double is not computed and takes the error path below.
        if (op == BitOp::Xor) break;
        const VMOperand& flag = left.work == B ? left : right;
        const int64_t number = VM_TruncToInt64((left.work == D ? left : right).d);
        // For & the flag's payload is used as it stands; for | it counts as 1 only when it is
        // exactly 1. With a true flag of 1, & 6.0 gives 0.0 and | 4.0 gives 5.0.
        const int64_t bits = op == BitOp::And ? flag.l : (flag.l == 1 ? 1 : 0);
        return VM_PushResultReal(behind, variable, double(Combine(op, bits, number)));
    }
    default:
        break;
    }
    return VM_NotComputed(behind, &left, &right, context, messages);
}

enum class Shift { Left, Right, RightUnsigned };

// Shifts all 64 bits by the count modulo 64.
int64_t Shift64(Shift how, int64_t value, int64_t count)
{
    // C++ leaves a shift by the full width or more undefined, so the count is masked first: 64
    // becomes 0, 65 becomes 1 and -1 becomes 63.
    const uint32_t n = uint32_t(uint64_t(count) & 63);
    switch (how) {
    case Shift::Left:
        // Shifting the unsigned image keeps bits that pass the sign position from being a signed
        // overflow.
        return VM_Wrap64(uint64_t(value) << n);
    case Shift::Right:
        // The signed type makes the shift copy the sign bit: -8 by 1 gives -4.
        return value >> n;
    default:
        return VM_Wrap64(uint64_t(value) >> n);
    }
}

// The 32-bit counterpart, with the count taken modulo 32, so 1 shifted left by 33 gives 2.
int32_t Shift32(Shift how, int32_t value, int64_t count)
{
    const uint32_t n = uint32_t(uint64_t(count) & 31);
    switch (how) {
    case Shift::Left:
        return VM_Wrap32(uint32_t(value) << n);
    case Shift::Right:
        return value >> n;
    default:
        // Zeros enter from the top, so -1 by 28 gives 15. A count of 0 still returns -1, as the
        // result type is signed; a caller that wants 4294967295 has to read the bits as unsigned.
        return VM_Wrap32(uint32_t(value) >> n);
    }
}

// The typed path of both shift handlers. The left operand's type decides the width when the count
// is a real, and a long on either side makes the shift 64 bits wide.
uint8_t* Shifted(uint32_t word, uint8_t* sp, VMExecContext* context, Shift how, const VMOperatorMessages& messages)
{
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, messages);
    const bool variable = VM_EitherVariable(left, right);
    // Taken before the pair is checked; for a pair without a case below the value goes unused.
    const int64_t count = AsInt64(right);
    switch (Pair(left.work, right.work)) {
    case Pair(D, D):
    case Pair(D, I):
    case Pair(D, L):
    // The shift is 64 bits wide whatever the count's type: 1.0 << 33 gives 8589934592.0.
    case Pair(L, D): {
        const int64_t r = Shift64(how, AsInt64(left), count);
        // The zero-filling shift's result is an unsigned number.
        return VM_PushResultReal(behind, variable, how == Shift::RightUnsigned ? double(uint64_t(r)) : double(r));
    }
    // An int32 keeps its 32-bit shift under a real count and only the result becomes a real: 1 <<
    // 33.0 gives 2.0.
    case Pair(I, D): {
        const int32_t r = Shift32(how, int32_t(left.l), VM_TruncToInt64(right.d));
        return VM_PushResultReal(behind, variable, how == Shift::RightUnsigned ? double(uint32_t(r)) : double(r));
    }
    case Pair(I, I):
        // The result stays an int32 even for the zero-filling shift, so -1 by 0 pushes -1, where
        // the real count above pushes 4294967295.0.
        return VM_PushResultInt32(behind, variable, Shift32(how, int32_t(left.l), count));
    // A long on either side widens the shift: an int32 of 1 shifted left by a long 33 gives
    // 8589934592.
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        return VM_PushResultInt64(behind, variable, Shift64(how, left.l, count));
    // Pairs with a bool or a string land here, as no shift case takes them.
    default:
        return VM_NotComputed(behind, &left, &right, context, messages);
    }
}

// The shifts' conversion variant: 32-bit images, the count modulo 32.
uint8_t* ShiftVariant(uint32_t word, uint8_t* sp, Shift how)
{
    VMDecodedPair pair(word, sp);
    // Both right shifts share one set of texts.
    const bool right = how != Shift::Left;
    if (pair.Unset(right ? "could not find variable before '>>'" : "could not find variable before '<<'",
                   right ? "could not find variable after '>>'" : "could not find variable after '<<'"))
        return pair.behind;
    uint32_t a = 0, b = 0;
    const char* fail = right ? "DoShr - could not convert expr to a number" : "DoShl - could not convert expr to a number";
    // Only the zero-filling shift takes the left as unsigned. The count's signedness makes no
    // difference to the result, as just its low five bits are used: -1 gives 31 either way.
    if (!ToImage(pair.left.get(), how != Shift::RightUnsigned, fail, &a)) return pair.behind;
    if (!ToImage(pair.right.get(), how == Shift::Left, fail, &b)) return pair.behind;
    const uint32_t n = b & 31;
    double result;
    switch (how) {
    case Shift::Left:
        // The shifted bits are read as signed before they become a real, so 1 << 31 pushes
        // -2147483648.0.
        result = double(VM_Wrap32(a << n));
        break;
    case Shift::Right:
        result = double(VM_Wrap32(a) >> n);
        break;
    default:
        // Here a stays unsigned, so -1 by 0 pushes 4294967295.0.
        result = double(a >> n);
        break;
    }
    return VM_PushReal(pair.behind, result);
}

// Changes the sign bit alone. 0.0 becomes -0.0, which a subtraction from 0.0 would not give, and a
// NaN keeps its other bits.
double FlipSign(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    bits ^= 0x8000000000000000ull;
    std::memcpy(&d, &bits, 8);
    return d;
}

// A string's text parsed for neg and not; a failure raises (PTError, then the handler's message)
// and gives 0.
double ParseUnary(RefString* holder, VMExecContext* context, const char* message)
{
    // The text is copied before the holder is released, since the release may free it. The
    // function uses up the caller's reference, so callers clear their slot first; a null holder or
    // text reads as an empty string.
    std::string text = holder != nullptr && holder->m_text != nullptr ? holder->m_text : "";
    if (holder != nullptr) RefString_Release(holder);
    bool failed = false;
    const double d = VM_ParseReal(text.c_str(), true, &failed);
    if (failed) {
        VM_RuntimeError(context, "%s", message);
        return 0.0;
    }
    return d;
}

// One operand on top, decoded; the reference error when unset.
struct DecodedOne {
    // Owns the decoded operand, which is therefore released whichever way the handler returns.
    OwnedValue value;
    uint8_t* behind;
    DecodedOne(uint32_t word, uint8_t* sp)
    {
        // Decoding moves this pointer past the operand; where it stops is where the result is
        // pushed, or the stack top when an error leaves nothing to push.
        uint8_t* at = sp;
        VM_DecodeStackOperand(&at, VM_FirstType(word), value.get());
        behind = at;
    }
    bool Unset(const char* text)
    {
        if (value.get()->Kind() != VALUE_UNSET) return false;
        JS_ThrowReferenceError(text);
        return true;
    }
};

// Follows ToImage's rule for a conversion's status; out is written only when true is returned.
bool ToNumber(const RValue* value, const char* failText, double* out)
{
    OwnedValue number;
    const int status = JS_ToNumber(number.get(), value, false);
    if (status == JS_STATUS_FAILED) PTError("%s", failText);
    if (status != JS_STATUS_DONE) return false;
    *out = RValue_ToReal(number.get());
    return true;
}

// Gives one fixed NaN with a clear sign bit, copied in as bits because arithmetic would not
// guarantee the pattern.
double QuietNaNAllOnes()
{
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

} // namespace

TWL_VM_HANDLER(DoAnd)
{
    (void)operand;
    // Any nonzero mode selects the conversion path; the typed path serves mode 0 alone.
    if (VM_OperatorMode(word) != 0)
        return BitwiseVariant(word, sp, BitOp::And,
                              {"could not find variable before '&'", "could not find variable after '&'",
                               "DoAdd - could not convert lhs expr to a number",
                               "DoAdd - could not convert rhs expr to a number"});
    return Bitwise(word, sp, context, BitOp::And, kAnd);
}

TWL_VM_HANDLER(DoOr)
{
    (void)operand;
    if (VM_OperatorMode(word) != 0)
        return BitwiseVariant(word, sp, BitOp::Or,
                              {"could not find variable before '|'", "could not find variable after '|'",
                               "DoOr - could not convert lhs expr to a number",
                               "DoOr - could not convert rhs expr to a number"});
    return Bitwise(word, sp, context, BitOp::Or, kOr);
}

TWL_VM_HANDLER(DoXor)
{
    (void)operand;
    if (VM_OperatorMode(word) != 0)
        return BitwiseVariant(word, sp, BitOp::Xor,
                              {"could not find variable before '^'", "could not find variable after '^'",
                               "DoXor - could not convert lhs expr to a number",
                               "DoXor - could not convert rhs expr to a number"});
    return Bitwise(word, sp, context, BitOp::Xor, kXor);
}

TWL_VM_HANDLER(DoShl)
{
    (void)operand;
    if (VM_OperatorMode(word) != 0) return ShiftVariant(word, sp, Shift::Left);
    return Shifted(word, sp, context, Shift::Left, kShl);
}

TWL_VM_HANDLER(DoShr)
{
    (void)operand;
    // The flag is read before the mode, so the typed path and the conversion path both honour the
    // zero-filling form.
    const Shift how = (word & VM_SHR_UNSIGNED) != 0 ? Shift::RightUnsigned : Shift::Right;
    if (VM_OperatorMode(word) != 0) return ShiftVariant(word, sp, how);
    return Shifted(word, sp, context, how, kShr);
}

// Modes 1 and 2 convert the operand to a number and push a real; otherwise the operand is negated
// by its own type, mostly in place with the stack pointer unchanged.
TWL_VM_HANDLER(DoNeg)
{
    (void)operand;
    const uint32_t mode = VM_OperatorMode(word);
    if (mode == 1 || mode == 2) {
        DecodedOne one(word, sp);
        if (one.Unset(mode == 1 ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2"))
            return one.behind;
        double d = 0.0;
        if (!ToNumber(one.value.get(), "Unary - could not convert expr to a number", &d)) return one.behind;
        // Mode 1 negates and mode 2 pushes the converted number as it is. A NaN is replaced by the
        // fixed pattern, so the operand's own NaN bits do not reach the result.
        if (mode == 1) d = std::isnan(d) ? QuietNaNAllOnes() : FlipSign(d);
        return VM_PushReal(one.behind, d);
    }
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE: {
        double d;
        std::memcpy(&d, sp, 8);
        d = FlipSign(d);
        std::memcpy(sp, &d, 8);
        return sp;
    }
    case VM_TYPE_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, sp, 4);
        bits ^= 0x80000000u;
        std::memcpy(sp, &bits, 4);
        return sp;
    }
    // Unsigned subtraction wraps, so the smallest int32 stays itself without signed overflow. A
    // bool is treated as the same 32 bits: 1 becomes -1.
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: {
        uint32_t bits;
        std::memcpy(&bits, sp, 4);
        bits = 0u - bits;
        std::memcpy(sp, &bits, 4);
        return sp;
    }
    case VM_TYPE_LONG: {
        uint64_t bits;
        std::memcpy(&bits, sp, 8);
        bits = 0u - bits;
        std::memcpy(sp, &bits, 8);
        return sp;
    }
    case VM_TYPE_VARIABLE: {
        // The variable keeps its slot: the cases below change it through this pointer and return
        // sp.
        VMStackValue slot(sp);
        RValue* value = slot.get();
        switch (value->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            value->UpdateReal(FlipSign(value->AsReal()));
            return sp;
        case VALUE_INT32:
            value->UpdateInt32(VM_Wrap32(0u - uint32_t(value->AsInt32())));
            return sp;
        case VALUE_INT64:
            value->UpdateInt64(VM_Wrap64(0u - uint64_t(value->AsInt64())));
            return sp;
        case VALUE_STRING: {
            RefString* holder = value->AsRefString();
            // The payload is cleared before ParseUnary releases the holder and possibly raises, so
            // the slot never points to a holder that it no longer owns.
            value->SetRawPayload(0);
            const double d = ParseUnary(holder, context, "DoNeg :: Execution Engine - Cannot operate on string type");
            value->flags = 0;
            // If a failed parse returns here, its 0 is negated too and the variable becomes -0.0.
            value->SetReal(FlipSign(d));
            return sp;
        }
        case VALUE_ARRAY:
            VM_RuntimeError(context, "DoNeg :1: illegal array use");
            return sp;
        case VALUE_PTR:
            VM_RuntimeError(context, "DoNeg :1: illegal pointer use");
            return sp;
        case VALUE_UNDEFINED:
            VM_RuntimeError(context, "DoNeg :1: undefined value");
            return sp;
        default:
            VM_RuntimeError(context, "DoNeg :1: Malformed variable");
            return sp;
        }
    }
    case VM_TYPE_STRING: {
        RefString* holder;
        std::memcpy(&holder, sp, 8);
        std::memset(sp, 0, 8); // the slot owns nothing while the text is parsed
        const double d = ParseUnary(holder, context, "DoNeg :: Execution Engine - Cannot operate on string type");
        // The string's 8 bytes are popped and the real is pushed in their place, so the returned
        // pointer, not sp, is the new top.
        return VM_PushReal(sp + 8, FlipSign(d));
    }
    default:
        return sp;
    }
}

// Mode 1 is the logical not, mode 2 the 32-bit complement of a converted number, and the rest
// complement the operand by its own type.
TWL_VM_HANDLER(DoNot)
{
    (void)operand;
    const uint32_t mode = VM_OperatorMode(word);
    if (mode == 1) {
        DecodedOne one(word, sp);
        if (one.Unset("could not find lhs variable in logical not")) return one.behind;
        // Pushes a raw 32-bit 0 or 1, not a real as mode 2 does.
        return VM_PushRaw32(one.behind, JS_ToBoolean(one.value.get()) ? 0 : 1);
    }
    if (mode == 2) {
        DecodedOne one(word, sp);
        if (one.Unset("could not find lhs variable in binary not")) return one.behind;
        uint32_t image = 0;
        if (!ToImage(one.value.get(), true, "Unary ~ could not convert expr to a number", &image)) return one.behind;
        // The complement is read as signed: 5 gives -6.0.
        return VM_PushReal(one.behind, double(VM_Wrap32(~image)));
    }
    // Truncates to 64 bits before complementing: 5.9 becomes 5 and gives -6.0.
    auto complementReal = [](double d) { return double(~VM_TruncToInt64(d)); };
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE: {
        double d;
        std::memcpy(&d, sp, 8);
        d = complementReal(d);
        std::memcpy(sp, &d, 8);
        return sp;
    }
    case VM_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, sp, 4);
        // A float goes through 32 bits, unlike a double: 2.5 becomes 2 and gives -3.
        f = float(~VM_TruncToInt32(double(f)));
        std::memcpy(sp, &f, 4);
        return sp;
    }
    case VM_TYPE_INT: {
        uint32_t bits;
        std::memcpy(&bits, sp, 4);
        bits = ~bits;
        std::memcpy(sp, &bits, 4);
        return sp;
    }
    case VM_TYPE_LONG: {
        uint64_t bits;
        std::memcpy(&bits, sp, 8);
        bits = ~bits;
        std::memcpy(sp, &bits, 8);
        return sp;
    }
    // A typed bool is negated logically. Flipping its bits would turn 1 into -2, which is still
    // nonzero.
    case VM_TYPE_BOOL: {
        int32_t b;
        std::memcpy(&b, sp, 4);
        b = b == 0 ? 1 : 0;
        std::memcpy(sp, &b, 4);
        return sp;
    }
    case VM_TYPE_VARIABLE: {
        VMStackValue slot(sp);
        RValue* value = slot.get();
        switch (value->kind) {
        // A bool held in a variable is complemented as a number, unlike the typed bool above: 1.0
        // gives -2.0.
        case VALUE_REAL:
        case VALUE_BOOL:
            value->UpdateReal(complementReal(value->AsReal()));
            return sp;
        case VALUE_INT32:
            value->UpdateInt32(~value->AsInt32());
            return sp;
        case VALUE_INT64:
            value->UpdateInt64(~value->AsInt64());
            return sp;
        case VALUE_STRING: {
            RefString* holder = value->AsRefString();
            // Cleared first for the same reason as in DoNeg; a failed parse that returns leaves
            // -1.0, the complement of 0.
            value->SetRawPayload(0);
            const double d = ParseUnary(holder, context, "DoNot :: Execution Engine - Cannot operate on string type");
            value->flags = 0;
            value->SetReal(complementReal(d));
            return sp;
        }
        case VALUE_ARRAY:
            VM_RuntimeError(context, "DoNot :: illegal array use");
            return sp;
        default:
            VM_RuntimeError(context, "DoNot :: Malformed variable");
            return sp;
        }
    }
    case VM_TYPE_STRING: {
        RefString* holder;
        std::memcpy(&holder, sp, 8);
        // The reference now belongs to ParseUnary, so the slot must not keep it.
        std::memset(sp, 0, 8);
        const double d = ParseUnary(holder, context, "DoNot :: Execution Engine - Cannot operate on string type");
        return VM_PushReal(sp + 8, complementReal(d));
    }
    default:
        return sp;
    }
}

namespace {

// A conversion's text result in a new holder.
RefString* Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* Formatted(const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length that the whole text needs, which can exceed the buffer, so it
    // is cut to 63; a negative return gives an empty text. The longest int64 takes 20 characters,
    // well within the buffer.
    return VM_MakeHolder(buffer, n < 0 ? 0 : size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

// The source of a typed conversion, by its working type.
struct ConvSource {
    // Says which one of the fields below holds the value; the others keep their defaults.
    uint32_t work = VM_TYPE_EMPTY;
    double d = 0.0;   // d
    float f = 0.0f;   // f
    int64_t l = 0;    // i (sign-extended), l, b
    // A plain pointer that carries one reference with no destructor behind it, so each path must
    // either release it or move it into the result.
    RefString* s = nullptr;
};

// Writes the result so that it ends at behind: 4 bytes for f, i and b, 8 for d, l and s, and 16
// for a variable. The returned pointer is the new stack top, which can lie below the source's own
// start.
uint8_t* StoreConverted(uint8_t* behind, uint32_t target, const ConvSource& source, VMExecContext* context)
{
    const uint32_t work = source.work;
    auto asDouble = [&]() -> double {
        switch (work) {
        case D:
            return source.d;
        case F:
            return double(VM_TruncToInt32(double(source.f))); // the fraction is lost
        case I:
        case L:
        case B:
            return work == B ? (source.l != 0 ? 1.0 : 0.0) : double(source.l);
        default:
            return 0.0;
        }
    };
    std::string text;
    if (work == S) {
        // Copied first because the release on the next line may free it. For a variable or string
        // target the reference moves into the result instead, so releasing it here would leave
        // that result dangling.
        text = source.s != nullptr && source.s->m_text != nullptr ? source.s->m_text : "";
        if (target != V && target != S && source.s != nullptr) RefString_Release(source.s);
    }
    bool failed = false;
    switch (target) {
    case D: {
        double d = asDouble();
        if (work == S) d = VM_ParseReal(text.c_str(), true, &failed);
        std::memcpy(behind - 8, &d, 8);
        return behind - 8;
    }
    case F: {
        // A float keeps its exact value and a double narrows directly; the integers and bools pass
        // through a double first.
        float f = work == F ? source.f : float(work == D ? source.d : asDouble());
        if (work == S) f = float(VM_ParseReal(text.c_str(), true, &failed));
        std::memcpy(behind - 4, &f, 4);
        return behind - 4;
    }
    case I: {
        int32_t i = work == D ? VM_TruncToInt32(source.d)
                    : work == F ? VM_TruncToInt32(double(source.f))
                    : work == B ? (source.l != 0 ? 1 : 0)
                                : int32_t(uint32_t(uint64_t(source.l))); // an l's low 32 bits
        // Parsed as 64 bits and then cut to the low 32, so "4294967297" gives 1.
        if (work == S) i = int32_t(uint32_t(uint64_t(VM_ParseInt64(text.c_str(), true, &failed))));
        std::memcpy(behind - 4, &i, 4);
        return behind - 4;
    }
    case L: {
        int64_t l = work == D ? VM_TruncToInt64(source.d)
                    : work == F ? VM_TruncToInt64(double(source.f))
                    : work == B ? (source.l != 0 ? 1 : 0)
                                : source.l;
        if (work == S) l = VM_ParseInt64(text.c_str(), true, &failed);
        std::memcpy(behind - 8, &l, 8);
        return behind - 8;
    }
    case B: {
        int32_t b = 0;
        switch (work) {
        case D:
            // Not a test for nonzero: 0.5 and every negative number are false, 0.51 is true, and a
            // NaN is false because the comparison fails.
            b = source.d > 0.5;
            break;
        case F:
            b = source.f > 0.5f;
            break;
        case I:
        case L:
            // Only positive integers are true, so -1 gives false, while a bool source below counts
            // any nonzero payload.
            b = source.l > 0;
            break;
        case B:
            b = source.l != 0;
            break;
        case S:
            b = VM_ParseBool(text.c_str(), true, &failed) ? 1 : 0;
            break;
        default:
            break;
        }
        std::memcpy(behind - 4, &b, 4);
        return behind - 4;
    }
    case V: {
        VMStackValue slot(behind - 16);
        RValue* value = slot.get();
        // The slot's bytes may be left over from earlier stack use, so the flags are set here
        // besides the kind and payload.
        value->flags = 0;
        switch (work) {
        case D:
            value->SetReal(source.d);
            break;
        case F:
            value->SetReal(double(source.f)); // the exact value
            break;
        case I:
            value->SetReal(double(source.l)); // a real, not an int32
            break;
        case L:
            value->SetInt64(source.l);
            break;
        case B:
            value->SetBool(source.l != 0);
            break;
        default:
            // The string's reference moves into the variable without a new one being taken, which
            // is why it was not released above.
            value->SetRefString(source.s);
            break;
        }
        return behind - 16;
    }
    case S: {
        RefString* made = nullptr;
        switch (work) {
        case D:
            // %g keeps six significant digits: 1234567.0 becomes "1.23457e+06".
            made = Formatted("%g", source.d);
            break;
        case F:
            made = Formatted("%g", double(source.f));
            break;
        case I:
            made = Formatted("%d", int32_t(source.l));
            break;
        case L:
            made = Formatted("%lld", static_cast<long long>(source.l));
            break;
        case B:
            made = Formatted("%s", source.l != 0 ? "true" : "false");
            break;
        default:
            made = source.s; // the reference moves
            break;
        }
        std::memcpy(behind - 8, &made, 8);
        return behind - 8;
    }
    default:
        (void)context;
        return behind;
    }
}

} // namespace

// A mode with either low bit set converts a decoded operand to a boolean or a number. Otherwise
// the source is read into a ConvSource, its ownership settled, and StoreConverted writes the
// target type.
TWL_VM_HANDLER(DoConv)
{
    (void)operand;
    const uint32_t mode = VM_OperatorMode(word);
    if ((mode & 1) != 0 || (mode & 2) != 0) {
        DecodedOne one(word, sp);
        if (one.Unset("could not find lhs variable on conv")) return one.behind;
        // The boolean bit is tested first and wins when both bits are set.
        if ((mode & 1) != 0) return VM_PushRaw32(one.behind, JS_ToBoolean(one.value.get()) ? 1 : 0);
        double d = 0.0;
        if (!ToNumber(one.value.get(), "DoConv - could not convert expr to a number", &d)) return one.behind;
        return VM_PushReal(one.behind, d);
    }
    const uint32_t sourceType = VM_FirstType(word);
    const uint32_t target = VM_SecondType(word);
    ConvSource source;
    uint8_t* behind = sp;
    switch (sourceType) {
    case D:
        std::memcpy(&source.d, sp, 8);
        behind = sp + 8;
        break;
    case F:
        std::memcpy(&source.f, sp, 4);
        behind = sp + 4;
        break;
    case I:
    case B: {
        int32_t i;
        std::memcpy(&i, sp, 4);
        // Sign-extended, so -1 stays -1 when the target is 64 bits wide or a real.
        source.l = i;
        behind = sp + 4;
        break;
    }
    case L:
        std::memcpy(&source.l, sp, 8);
        behind = sp + 8;
        break;
    case S:
        std::memcpy(&source.s, sp, 8);
        behind = sp + 8;
        break;
    case V: {
        VMStackValue slot(sp);
        RValue* value = slot.get();
        behind = sp + 16;
        // Collects the text of a refused kind, so that one place below raises it and frees the
        // value.
        const char* report = nullptr;
        switch (value->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            // A bool in a variable continues as a double and follows the double's rules, such as
            // the 0.5 threshold for a bool target.
            source.work = D;
            source.d = value->AsReal();
            break;
        case VALUE_STRING:
            source.work = S;
            source.s = value->AsRefString(); // the slot's reference moves to the source
            break;
        case VALUE_INT32:
        case VALUE_REF:
            source.work = I;
            source.l = value->AsInt32();
            break;
        case VALUE_INT64:
        case VALUE_PTR:
        case VALUE_OBJECT:
            source.work = L;
            source.l = value->RawPayload();
            break;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            // Undefined and null convert only to a bool, through the low 32 bits of their payload;
            // every other target is refused.
            if (target == B) {
                source.work = B;
                source.l = int32_t(uint32_t(uint64_t(value->RawPayload())));
            } else {
                report = "DoConv :1: illegal undefined/null use";
            }
            break;
        case VALUE_ARRAY:
            report = "DoConv :1: illegal array use";
            break;
        case VALUE_UNSET:
            VM_RuntimeError(context, "DoConv :1: Could not find variable");
            // Returns sp, not behind: the unset operand stays on the stack, unlike the refused
            // kinds, which are popped.
            return sp;
        default:
            report = "DoConv :1: Malformed variable";
            break;
        }
        if (report != nullptr) {
            VM_RuntimeError(context, "%s", report);
            // Errors suppressed: the run has ended; the value goes, nothing of a result is used.
            RValue_Free(value);
            RValue_MakeUndefined(value);
            return behind;
        }
        // The string's reference now belongs to the source, so the slot is only cleared; freeing
        // it as well would release the same reference twice.
        if (source.work == S)
            value->SetRawPayload(0);
        else
            RValue_Free(value); // consumed: a pointer's or object's payload was taken as an integer
        break;
    }
    default:
        break; // 7 and up pop nothing
    }
    // A variable has already set its working type from the kind it holds; for the others it is the
    // type in the word.
    if (sourceType != V) source.work = sourceType;
    // Relies on no handled type being numbered above S. A held string is released before the
    // error, since StoreConverted will not run to take it.
    if (source.work > S || target > S) {
        if (source.work == S && source.s != nullptr) RefString_Release(source.s);
        VM_RuntimeError(context, "DoConv :: Execution Error");
        return behind;
    }
    return StoreConverted(behind, target, source, context);
}

// Ignores the word, so it may run only where an int32 is on top of the stack. Every int32 is exact
// as a double, so nothing is lost.
TWL_VM_HANDLER(VM_ConvIntToValueFast)
{
    (void)word, (void)operand, (void)context;
    int32_t i;
    std::memcpy(&i, sp, 4);
    return VM_PushReal(sp + 4, double(i));
}
