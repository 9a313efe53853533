// The arithmetic handlers: add, sub, mul, div, rem and mod, each a typed path over the declared
// data types (one dispatch on the pair code of the working types) and the conversion variants of
// its operator modes, which work on whole values.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/Members.h"
#include "core/OwnedValue.h"
#include "core/ScriptConversions.h"
#include "core/TextParse.h"
#include "vm/VMArithmetic.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMOperands.h"
#include "vm/VMPlainNumbers.h"

namespace {

constexpr uint32_t Pair(uint32_t left, uint32_t right)
{
    return left << 4 | right;
}

constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, L = VM_TYPE_LONG, S = VM_TYPE_STRING;

// The NaN that the numeric mod gives: every bit set but the sign's.
double QuietNaNAllOnes()
{
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

const VMOperatorMessages kAdd = {
    {"DoAdd :1: illegal pointer use", "DoAdd :1: undefined value", "DoAdd :1: illegal array use",
     "DoAdd :1: Malformed variable"},
    {"DoAdd :2: illegal pointer use", "DoAdd :2: undefined value", "DoAdd :2: illegal array use",
     "DoAdd :2: Malformed variable"},
    "DoAdd :: Execution Engine - Cannot operate on string type",
    nullptr,
    "DoAdd :: Execution Error",
};
const VMOperatorMessages kSub = {
    {"DoSub :1: illegal pointer use", "DoSub :1: undefined value", "DoSub :1: illegal array use",
     "DoSub :1: Malformed variable"},
    {"DoSub :2: illegal pointer use", "DoSub :2: undefined value", "DoSub :2: illegal array use",
     "DoSub :2: Malformed variable"},
    "DoSub :: Execution Engine - Cannot operate on string type",
    nullptr,
    "DoSub:: Execution Error",
};
const VMOperatorMessages kMul = {
    {"illegal pointer use", "undefined value", "illegal array use", "Variable is malformed"},
    {"illegal pointer use", "undefined value", "illegal array use", "Variable is malformed"},
    "DoMul :: Execution Engine - Cannot operate on string type",
    nullptr,
    "DoMul :: Execution Error",
};
const VMOperatorMessages kDiv = {
    {"DoDiv :1: illegal pointer use", "DoDiv :1: undefined value", "DoDiv :1: illegal array use",
     "DoDiv :1: Malformed variable"},
    {"DoDiv :2: illegal pointer use", "DoDiv :2: undefined value", "DoDiv :2: illegal array use",
     "DoDiv :2: Malformed variable"},
    "DoDiv :: Execution Engine - Cannot operate on string type",
    "DoDiv :1: Execution Engine - Cannot operate on string type",
    "DoDiv :: Execution Error",
};
const VMOperatorMessages kRem = {
    {"DoRem :1: illegal pointer use", "DoRem :1: undefined value", "DoRem :1: illegal array use",
     "DoRem :1: Malformed variable"},
    {"DoRem :2: illegal pointer use", "DoRem :2: undefined value", "DoRem :2: illegal array use",
     "DoRem :2: Malformed variable"},
    "DoRem :: Execution Engine - Cannot operate on string type",
    "DoRem :1: Execution Engine - Cannot operate on string type",
    "DoRem :: Execution Error",
};
const VMOperatorMessages kMod = {
    {"DoMod :1: illegal pointer use", "DoMod :1: undefined value", "DoMod :1: illegal array use",
     "DoMod :1: Malformed variable"},
    {"DoMod :2: illegal pointer use", "DoMod :2: undefined value", "DoMod :2: illegal array use",
     "DoMod :2: Malformed variable"},
    "DoMod :: Execution Engine - Cannot operate on string type",
    nullptr,
    "DoMod :: Execution Error",
};

// A numeric pair of working types: both as doubles (an int64 to the nearest double).
bool AsDoubles(const VMOperand& left, const VMOperand& right, double* a, double* b)
{
    auto one = [](const VMOperand& o, double* out) {
        switch (o.work) {
        case VM_TYPE_DOUBLE:
            *out = o.d;
            return true;
        case VM_TYPE_INT:
        case VM_TYPE_LONG:
            *out = double(o.l);
            return true;
        default:
            return false;
        }
    };
    return one(left, a) && one(right, b);
}

enum class Shape { Double, Int32, Int64, Other };

// The numeric promotion: a d on either side computes in double, i with i in 32 bits, i or l
// with l in 64; f, b, s and v take no part.
Shape Promote(const VMOperand& left, const VMOperand& right)
{
    switch (Pair(left.work, right.work)) {
    case Pair(D, D):
    case Pair(D, I):
    case Pair(D, L):
    case Pair(I, D):
    case Pair(L, D):
        return Shape::Double;
    case Pair(I, I):
        return Shape::Int32;
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        return Shape::Int64;
    default:
        return Shape::Other;
    }
}


// Both operands of a plain-number path, read off the stack, and where its result goes.
struct PlainPair {
    VMPlainNumber left, right;
    uint8_t* behind;
    bool variable; // either operand was a variable: the result is a value
};

// False (nothing read) when either operand is not a plain number.
bool ReadPlainPair(uint32_t word, uint8_t* sp, PlainPair* pair)
{
    uint32_t rightWidth, leftWidth;
    if (!VM_ReadPlainNumber(sp, VM_FirstType(word), &pair->right, &rightWidth) ||
        !VM_ReadPlainNumber(sp + rightWidth, VM_SecondType(word), &pair->left, &leftWidth))
        return false;
    pair->behind = sp + rightWidth + leftWidth;
    pair->variable = VM_FirstType(word) == VM_TYPE_VARIABLE || VM_SecondType(word) == VM_TYPE_VARIABLE;
    return true;
}

// The typed path of add, sub, mul and mod when both operands are plain numbers: the position of
// the result, or null when the general path must run (nothing is read then: mod's divisors that it
// reports among them). Numbers hold nothing to release, so nothing else is left to do.
template <VMPlainOp op>
uint8_t* PlainArithmetic(uint32_t word, uint8_t* sp)
{
    PlainPair pair;
    VMPlainNumber result;
    if (!ReadPlainPair(word, sp, &pair) || !VM_PlainArithmetic<op>(pair.left, pair.right, &result)) return nullptr;
    if (result.work == D) return VM_PushResultReal(pair.behind, pair.variable, result.d);
    if (result.work == I) return VM_PushResultInt32(pair.behind, pair.variable, int32_t(result.l));
    return VM_PushResultInt64(pair.behind, pair.variable, result.l);
}

// JS_ToNumber of both; false when a conversion failed (raised) or an exception is pending.
bool ToNumbers(const RValue* left, const RValue* right, double* a, double* b, const char* leftText,
               const char* rightText)
{
    OwnedValue number;
    int status = JS_ToNumber(number.get(), left, false);
    if (status == JS_STATUS_FAILED) PTError("%s", leftText);
    if (status != JS_STATUS_DONE) return false;
    *a = RValue_ToReal(number.get());
    status = JS_ToNumber(number.get(), right, false);
    if (status == JS_STATUS_FAILED) PTError("%s", rightText);
    if (status != JS_STATUS_DONE) return false;
    *b = RValue_ToReal(number.get());
    return true;
}

enum class NumericOp { Add, Sub, Mul, Div, Mod };

double NumericMod(double a, double b)
{
    if (std::isnan(a) || std::isnan(b) || std::isinf(a) || b == 0.0) return QuietNaNAllOnes();
    if (std::isinf(b)) return a;
    if (a == 0.0) return a;
    return std::fmod(a, b);
}

struct NumericTexts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

uint8_t* NumericVariant(uint32_t word, uint8_t* sp, NumericOp op, const NumericTexts& texts)
{
    VMDecodedPair pair(word, sp);
    if (pair.Unset(texts.unsetLeft, texts.unsetRight)) return pair.behind;
    double a = 0.0, b = 0.0;
    if (!ToNumbers(pair.left.get(), pair.right.get(), &a, &b, texts.convertLeft, texts.convertRight))
        return pair.behind;
    double result = 0.0;
    switch (op) {
    case NumericOp::Add:
        result = a + b;
        break;
    case NumericOp::Sub:
        result = a - b;
        break;
    case NumericOp::Mul:
        result = a * b;
        break;
    case NumericOp::Div:
        result = a / b;
        break;
    case NumericOp::Mod:
        result = NumericMod(a, b);
        break;
    }
    return VM_PushReal(pair.behind, result);
}

// add mode 1: concatenation when either primitive is a string, else the numeric sum.
uint8_t* GenericAdd(uint32_t word, uint8_t* sp)
{
    VMDecodedPair pair(word, sp);
    if (pair.Unset("could not find variable before '+' operator", "could not find variable after '+' operator"))
        return pair.behind;
    OwnedValue left, right;
    int status = F_JS_ToPrimitive(left.get(), pair.left.get(), PRIMITIVE_HINT_NUMBER);
    if (status == JS_STATUS_FAILED) PTError("Could not convert left-hand-side of add operator to a primitive");
    if (status != JS_STATUS_DONE) return pair.behind;
    status = F_JS_ToPrimitive(right.get(), pair.right.get(), PRIMITIVE_HINT_NUMBER);
    if (status == JS_STATUS_FAILED) PTError("Could not convert right-hand-side of add operator to a primitive");
    if (status != JS_STATUS_DONE) return pair.behind;
    if (left.get()->Kind() == VALUE_STRING || right.get()->Kind() == VALUE_STRING) {
        OwnedValue leftText, rightText;
        if (JS_ToString(leftText.get(), left.get()) != JS_STATUS_DONE) return pair.behind;
        if (JS_ToString(rightText.get(), right.get()) != JS_STATUS_DONE) return pair.behind;
        RValue joined;
        RValue_MakeUndefined(&joined);
        RValue_SetStringConcat(&joined, leftText.get(), rightText.get());
        VM_StoreValue(pair.behind - 16, joined);
        return pair.behind - 16;
    }
    double a = 0.0, b = 0.0;
    if (!ToNumbers(left.get(), right.get(), &a, &b, "Could not convert left-hand-side of add operator to a number",
                   "Could not convert right-hand-side of add operator to a number"))
        return pair.behind;
    return VM_PushReal(pair.behind, a + b);
}

// The base-10 parse of add's i/s and l/s: saturating; a failure raises and counts as 0.
int64_t ParseInt64Operand(VMOperand* operand)
{
    bool failed = false;
    const int64_t parsed = VM_ParseInt64(operand->text, true, &failed);
    VM_ReleaseOperand(operand);
    return parsed;
}

} // namespace

TWL_VM_HANDLER(DoAdd)
{
    (void)operand;
    const uint32_t mode = VM_OperatorMode(word);
    if (mode == 1) return GenericAdd(word, sp);
    if (mode == 2)
        return NumericVariant(word, sp, NumericOp::Add,
                              {"could not find variable before '+'", "could not find variable after '+'",
                               "Could not convert left-hand-side of add operator to a number # 2",
                               "Could not convert right-hand-side of add operator to a number # 2"});
    if (uint8_t* done = PlainArithmetic<VMPlainOp::Add>(word, sp)) return done;
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, false, context, kAdd);
    const bool variable = VM_EitherVariable(left, right);
    switch (Pair(left.work, right.work)) {
    case Pair(D, S): {
        bool failed = false;
        const double parsed = VM_ParseReal(right.text, true, &failed);
        VM_ReleaseOperand(&right);
        // Truncated before it is added: the other handlers keep a parsed string's fraction.
        return VM_PushResultReal(behind, variable, left.d + double(VM_TruncToInt32(parsed)));
    }
    case Pair(I, S): {
        const int64_t parsed = ParseInt64Operand(&right);
        return VM_PushResultInt32(behind, variable, VM_Wrap32(uint32_t(left.l) + uint32_t(parsed)));
    }
    case Pair(L, S): {
        const int64_t parsed = ParseInt64Operand(&right);
        return VM_PushResultInt64(behind, variable, VM_Wrap64(uint64_t(left.l) + uint64_t(parsed)));
    }
    case Pair(S, S): {
        // Holders' texts hold no zero byte: the joined text is made once, in its own block.
        RefString* joined = RefString_Join(left.text, left.length, right.text, right.length);
        VM_ReleaseOperand(&left);
        VM_ReleaseOperand(&right);
        return VM_PushResultString(behind, variable, joined);
    }
    default:
        break;
    }
    double a, b;
    switch (Promote(left, right)) {
    case Shape::Double:
        AsDoubles(left, right, &a, &b);
        return VM_PushResultReal(behind, variable, a + b);
    case Shape::Int32:
        return VM_PushResultInt32(behind, variable, VM_Wrap32(uint32_t(left.l) + uint32_t(right.l)));
    case Shape::Int64:
        return VM_PushResultInt64(behind, variable, VM_Wrap64(uint64_t(left.l) + uint64_t(right.l)));
    default:
        return VM_NotComputed(behind, &left, &right, context, kAdd);
    }
}

TWL_VM_HANDLER(DoSub)
{
    (void)operand;
    if (VM_OperatorMode(word) == 1)
        return NumericVariant(word, sp, NumericOp::Sub,
                              {"could not find variable before '-'", "could not find variable after '-'",
                               "Could not convert left-hand-side of subtraction operator to a number",
                               "Could not convert right-hand-side of subtraction operator to a number"});
    if (uint8_t* done = PlainArithmetic<VMPlainOp::Sub>(word, sp)) return done;
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, kSub);
    const bool variable = VM_EitherVariable(left, right);
    double a, b;
    switch (Promote(left, right)) {
    case Shape::Double:
        AsDoubles(left, right, &a, &b);
        return VM_PushResultReal(behind, variable, a - b);
    case Shape::Int32:
        return VM_PushResultInt32(behind, variable, VM_Wrap32(uint32_t(left.l) - uint32_t(right.l)));
    case Shape::Int64:
        return VM_PushResultInt64(behind, variable, VM_Wrap64(uint64_t(left.l) - uint64_t(right.l)));
    default:
        return VM_NotComputed(behind, &left, &right, context, kSub);
    }
}

uint8_t* VM_RepeatString(uint8_t* behind, bool variable, int32_t count, VMOperand* text, VMExecContext* context)
{
    // The length in 64 bits: a product past the largest string is refused, never wrapped.
    const int64_t length = count > 0 ? int64_t(count) * int64_t(text->length) : 0;
    if (length > int64_t(VM_LONGEST_STRING)) {
        VM_ReleaseOperand(text);
        VM_RuntimeError(context, "DoMul :: Execution Error");
        return VM_PushResultString(behind, variable, VM_MakeHolder("", 0));
    }
    std::string repeated;
    repeated.reserve(size_t(length));
    for (int32_t i = 0; i < count; ++i) repeated.append(text->text, text->length);
    VM_ReleaseOperand(text);
    return VM_PushResultString(behind, variable, VM_MakeHolder(repeated.data(), repeated.size()));
}

TWL_VM_HANDLER(DoMul)
{
    (void)operand;
    if (VM_OperatorMode(word) == 1)
        return NumericVariant(word, sp, NumericOp::Mul,
                              {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                               "Could not convert left-hand-side of '*' operator to a number",
                               "Could not convert right-hand-side of '*' operator to a number"});
    if (uint8_t* done = PlainArithmetic<VMPlainOp::Mul>(word, sp)) return done;
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, false, context, kMul);
    const bool variable = VM_EitherVariable(left, right);
    switch (Pair(left.work, right.work)) {
    case Pair(I, S):
        return VM_RepeatString(behind, variable, int32_t(left.l), &right, context);
    case Pair(D, S):
        return VM_RepeatString(behind, variable, VM_TruncToInt32(left.d), &right, context);
    default:
        break;
    }
    double a, b;
    switch (Promote(left, right)) {
    case Shape::Double:
        AsDoubles(left, right, &a, &b);
        return VM_PushResultReal(behind, variable, a * b);
    case Shape::Int32:
        return VM_PushResultInt32(behind, variable, VM_Wrap32(uint32_t(left.l) * uint32_t(right.l)));
    case Shape::Int64:
        return VM_PushResultInt64(behind, variable, VM_Wrap64(uint64_t(left.l) * uint64_t(right.l)));
    default:
        return VM_NotComputed(behind, &left, &right, context, kMul);
    }
}

TWL_VM_HANDLER(DoDiv)
{
    (void)operand;
    if (VM_OperatorMode(word) == 1)
        return NumericVariant(word, sp, NumericOp::Div,
                              {"could not find lhs variable on div", "could not find lhs variable on div",
                               "DoDiv - could not convert lhs expr to a number",
                               "DoDiv - could not convert rhs expr to a number"});
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, kDiv);
    const bool variable = VM_EitherVariable(left, right);
    double a, b;
    const Shape shape = Promote(left, right);
    if ((shape == Shape::Int32 || shape == Shape::Int64) && right.l == 0) {
        VM_RuntimeError(context, "DoDiv :: Divide by zero");
        return behind;
    }
    switch (shape) {
    case Shape::Double:
        AsDoubles(left, right, &a, &b);
        return VM_PushResultReal(behind, variable, a / b);
    case Shape::Int32:
        return VM_PushResultInt32(behind, variable, VM_Quotient32(int32_t(left.l), int32_t(right.l)));
    case Shape::Int64:
        return VM_PushResultInt64(behind, variable, VM_Quotient64(left.l, right.l));
    default:
        return VM_NotComputed(behind, &left, &right, context, kDiv);
    }
}

TWL_VM_HANDLER(DoRem)
{
    (void)operand;
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, kRem);
    const bool variable = VM_EitherVariable(left, right);
    const uint32_t pair = Pair(left.work, right.work);
    // The divisor as the pair uses it: a double truncated toward zero (so below 1 is 0).
    const bool zero = Promote(left, right) != Shape::Other &&
                      (right.work == D ? VM_TruncToInt64(right.d) == 0 : right.l == 0);
    if (zero) {
        VM_RuntimeError(context, "DoRem :: Divide by zero");
        return behind;
    }
    switch (pair) {
    case Pair(D, D):
        return VM_PushResultReal(behind, variable,
                                 double(VM_Quotient64(VM_TruncToInt64(left.d), VM_TruncToInt64(right.d))));
    case Pair(I, D):
        return VM_PushResultReal(behind, variable,
                                 double(VM_Quotient32(int32_t(left.l), VM_TruncToInt32(right.d))));
    case Pair(D, I):
        return VM_PushResultReal(behind, variable, double(VM_Quotient64(VM_TruncToInt64(left.d), right.l)));
    case Pair(L, D):
        return VM_PushResultReal(behind, variable, double(VM_Quotient64(left.l, VM_TruncToInt64(right.d))));
    case Pair(D, L):
        return VM_PushResultInt64(behind, variable, VM_Quotient64(VM_TruncToInt64(left.d), right.l));
    case Pair(I, I):
        return VM_PushResultInt32(behind, variable, VM_Quotient32(int32_t(left.l), int32_t(right.l)));
    case Pair(I, L):
    case Pair(L, I):
    case Pair(L, L):
        return VM_PushResultInt64(behind, variable, VM_Quotient64(left.l, right.l));
    default:
        return VM_NotComputed(behind, &left, &right, context, kRem);
    }
}

TWL_VM_HANDLER(DoMod)
{
    (void)operand;
    if (VM_OperatorMode(word) == 1)
        return NumericVariant(word, sp, NumericOp::Mod,
                              {"could not find lhs variable on mod", "could not find lhs variable on mod",
                               "Could not convert left-hand-side of '%' operator to a number",
                               "Could not convert right-hand-side of '%' operator to a number"});
    if (uint8_t* done = PlainArithmetic<VMPlainOp::Mod>(word, sp)) return done;
    VMOperand left, right;
    uint8_t* behind = VM_ReadPair(word, sp, &left, &right, true, context, kMod);
    const bool variable = VM_EitherVariable(left, right);
    const Shape shape = Promote(left, right);
    double a, b;
    if (shape == Shape::Double) {
        AsDoubles(left, right, &a, &b);
        if (std::fabs(b) < 1e-10) {
            VM_RuntimeError(context, "DoMod :: Divide by zero");
            return behind;
        }
        return VM_PushResultReal(behind, variable, std::fmod(a, b));
    }
    if ((shape == Shape::Int32 || shape == Shape::Int64) && right.l == 0) {
        VM_RuntimeError(context, "DoMod :: Divide by zero");
        return behind;
    }
    switch (shape) {
    case Shape::Int32:
        return VM_PushResultInt32(behind, variable, VM_Remainder32(int32_t(left.l), int32_t(right.l)));
    case Shape::Int64:
        return VM_PushResultInt64(behind, variable, VM_Remainder64(left.l, right.l));
    default:
        return VM_NotComputed(behind, &left, &right, context, kMod);
    }
}
