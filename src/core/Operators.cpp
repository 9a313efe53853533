/*
 * Applies script arithmetic to values whose kinds are known only at run time, storing the result
 * in the left value. Each assignment switches on the left value's kind, then on the right's:
 * integer pairs stay integers through the wrapping helpers, and a real on either side of a number
 * gives a real. The forms that take a constant either compute directly or wrap it as a real and go
 * through the matching assignment. Refused pairs end in RValue_OperatorTypeError. String
 * repetition builds its text in a TextRecord, which RValue_AppendText also fills for callers.
 */
#include "core/Operators.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "core/ValueText.h"

// Every routine works out the new payload before it touches the left value, so a raise leaves
// the left value as it was. Where a raise returns (errors suppressed), a routine that refuses
// the operation itself returns with the left value unchanged, while a conversion of the right
// value that fails gives its fallback (0) as the operand. Integer arithmetic wraps in two's
// complement (through the unsigned type).

namespace {

// Signed overflow is undefined in C++, so the sum is taken unsigned and cast back: for int32,
// 2147483647 + 1 gives -2147483648.
template <class T>
T WrapAdd(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) + U(b));
}

template <class T>
T WrapSub(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) - U(b));
}

template <class T>
T WrapMul(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) * U(b));
}

// False, after the raise, for a zero divisor. The most negative value divided by -1 overflows;
// it wraps to itself, and its remainder is 0.
template <class T>
bool Quotient(T a, T b, T* result)
{
    // Integer division by zero is undefined, so it is caught before dividing; false tells the
    // caller to store nothing. Other quotients truncate toward zero: -7 / 2 gives -3.
    if (b == 0) {
        PTError("divide by zero");
        return false;
    }
    *result = b == -1 ? WrapSub(T(0), a) : a / b;
    return true;
}

// The remainder takes the dividend's sign: -7 by 2 gives -1. The divisor -1 is answered without
// dividing, because the most negative value % -1 is undefined in C++ and can trap.
template <class T>
bool Remainder(T a, T b, T* result)
{
    if (b == 0) {
        PTError("unable to mod by 0");
        return false;
    }
    *result = b == -1 ? T(0) : a % b;
    return true;
}

// The test also catches -0.0, which compares equal to 0.0. std::fmod keeps the dividend's sign:
// -7.5 by 2 gives -1.5.
bool RealRemainder(double a, double b, double* result)
{
    if (b == 0.0) {
        PTError("unable to mod by 0");
        return false;
    }
    *result = std::fmod(a, b);
    return true;
}

// b's payload when it is a real, else the real conversion with its own errors.
double AsReal(const RValue* b)
{
    return b->Kind() == VALUE_REAL ? b->AsReal() : RValue_ToReal(b);
}

// The setters keep the flags: they are the member attributes of the slot a lives in.
void SetReal(RValue* a, double d)
{
    RValue_Free(a);
    a->SetReal(d);
}

// Widens an int32 left value to int64. Its callers pass only an int32, so nothing is released
// first, unlike SetReal, which also replaces strings.
void SetInt64(RValue* a, int64_t n)
{
    a->SetInt64(n);
}

void RaiseAddToString()
{
    PTError("unable to add a number to string");
}

// Texts keep 32-bit sizes (string holders, text records), so nothing longer is ever made.
constexpr int64_t MAX_TEXT_BYTES = INT32_MAX;

// Makes room for needed bytes, terminator included. False means the size limit or the allocation
// failed, and the record is then unchanged.
bool TextRecord_Reserve(TextRecord* record, int64_t needed)
{
    if (needed <= record->capacity) return true;
    if (needed > MAX_TEXT_BYTES) {
        PTError("unable to make a text of %lld bytes", static_cast<long long>(needed));
        return false;
    }
    int64_t base = record->capacity > 0 ? record->capacity : needed;
    // Since needed exceeds the capacity here, its share decides: capacity 100 with 101 needed
    // grows to 151. The clamp never goes below needed, which was checked against the same limit.
    int64_t grown = std::min(std::max(base * 3 / 2, needed * 3 / 2), MAX_TEXT_BYTES);
    // A failed allocation has been reported by the memory manager; the record stays as it was.
    auto* data = static_cast<char*>(MemoryManager_ReAlloc(record->data, size_t(grown)));
    if (data == nullptr) return false;
    record->data = data;
    record->capacity = int32_t(grown);
    return true;
}

// length leaves out the terminator, hence the extra byte reserved. text must not point into the
// record's own data, because growing may move that block.
bool TextRecord_Append(TextRecord* record, const char* text, size_t length)
{
    if (!TextRecord_Reserve(record, int64_t(record->length) + int64_t(length) + 1)) return false;
    std::memcpy(record->data + record->length, text, length);
    record->length += int32_t(length);
    record->data[record->length] = '\0';
    return true;
}

// Wraps the constant as a real because the error routine prints values, so an integer constant is
// also reported with the real type. Returns a so a caller can return the call directly.
RValue* TypeErrorWithReal(const char* op, RValue* a, double c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    RValue_OperatorTypeError(op, a, &constant);
    return a;
}

} // namespace

RValue* RValue_AddAssign(RValue* a, const RValue* b)
{
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        const double right = AsReal(b); // first, as `a += b` did: converting b may run script code
        a->UpdateReal(a->AsReal() + right);
        break;
    }
    // Only a string can be added to a string; numbers are not converted to text. The left value is
    // both operand and destination of the concatenation.
    case VALUE_STRING: {
        if (b->Kind() != VALUE_STRING) {
            RaiseAddToString();
            break;
        }
        RValue_SetStringConcat(a, a, b);
        break;
    }
    // The right kind picks the result kind. With a = 2147483647, adding a real 1 gives the real
    // 2147483648, an int64 1 gives the int64 2147483648, and an int32 1 wraps to -2147483648.
    // Other kinds are converted to int32 first.
    case VALUE_INT32:
        if (b->Kind() == VALUE_REAL)
            SetReal(a, double(a->AsInt32()) + b->AsReal());
        else if (b->Kind() == VALUE_INT64)
            // In 64 bits, as *= and /= take the pair: an int64's high bits are never dropped.
            SetInt64(a, WrapAdd(int64_t(a->AsInt32()), b->AsInt64()));
        else
            a->UpdateInt32(WrapAdd(a->AsInt32(), RValue_ToInt32(b)));
        break;
    // With a real on the right the int64 passes through a double, which is exact only up to 2^53
    // in magnitude.
    case VALUE_INT64:
        if (b->Kind() == VALUE_REAL)
            SetReal(a, double(a->AsInt64()) + b->AsReal());
        else
            a->UpdateInt64(WrapAdd(a->AsInt64(), RValue_ToInt64(b)));
        break;
    default:
        RValue_OperatorTypeError("+=", a, b);
        break;
    }
    return a;
}

// Unlike +=, a string on the left is accepted and read as a number, so the text "10" minus 4
// leaves the real 6.
RValue* RValue_SubAssign(RValue* a, const RValue* b)
{
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        const double right = AsReal(b); // first, as `a -= b` did: converting b may run script code
        a->UpdateReal(a->AsReal() - right);
        break;
    }
    case VALUE_STRING: {
        // The text becomes a number first; when b is a itself it is that number too.
        double left = RValue_ToReal(a);
        double right = b == a ? left : AsReal(b);
        // Both operands are plain doubles by now, so releasing the string cannot disturb them,
        // even when b is a.
        SetReal(a, left - right);
        break;
    }
    case VALUE_INT32:
        if (b->Kind() == VALUE_REAL)
            SetReal(a, double(a->AsInt32()) - b->AsReal());
        else if (b->Kind() == VALUE_INT64)
            SetInt64(a, WrapSub(int64_t(a->AsInt32()), b->AsInt64()));
        else
            a->UpdateInt32(WrapSub(a->AsInt32(), RValue_ToInt32(b)));
        break;
    case VALUE_INT64:
        if (b->Kind() == VALUE_REAL)
            SetReal(a, double(a->AsInt64()) - b->AsReal());
        else
            a->UpdateInt64(WrapSub(a->AsInt64(), RValue_ToInt64(b)));
        break;
    default:
        RValue_OperatorTypeError("-=", a, b);
        break;
    }
    return a;
}

RValue* RValue_MulAssign(RValue* a, const RValue* b)
{
    RValueKind kb = b->Kind();
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        // A number times a string repeats the text: 3 times "ab" gives "ababab". The reverse order
        // is refused, since a string on the left falls to the default case.
        if (kb == VALUE_STRING) return RValue_StringRepeat(a, b);
        const double right = AsReal(b); // first, as `a *= b` did: converting b may run script code
        a->UpdateReal(a->AsReal() * right);
        break;
    }
    case VALUE_INT32:
        if (kb == VALUE_STRING) return RValue_StringRepeat(a, b);
        // Only integer pairs stay integers. Any other right value, a bool included, is converted
        // to a real and makes the product real, where += would have kept the int32.
        if (kb == VALUE_INT64)
            SetInt64(a, WrapMul(int64_t(a->AsInt32()), b->AsInt64()));
        else if (kb == VALUE_INT32)
            a->UpdateInt32(WrapMul(a->AsInt32(), b->AsInt32()));
        else
            SetReal(a, double(a->AsInt32()) * AsReal(b));
        break;
    case VALUE_INT64:
        if (kb == VALUE_STRING) return RValue_StringRepeat(a, b);
        if (kb == VALUE_INT64)
            a->UpdateInt64(WrapMul(a->AsInt64(), b->AsInt64()));
        else if (kb == VALUE_INT32)
            a->UpdateInt64(WrapMul(a->AsInt64(), int64_t(b->AsInt32())));
        else
            SetReal(a, double(a->AsInt64()) * AsReal(b));
        break;
    default:
        RValue_OperatorTypeError("*=", a, b);
        break;
    }
    return a;
}

RValue* RValue_DivAssign(RValue* a, const RValue* b)
{
    RValueKind ka = a->Kind();
    RValueKind kb = b->Kind();
    // Refused up front, before AsReal could try to convert the pointer.
    if (kb == VALUE_PTR && (ka == VALUE_REAL || ka == VALUE_BOOL || ka == VALUE_INT64)) {
        RValue_OperatorTypeError("/=", a, b);
        return a;
    }
    switch (ka) {
    // Real division has no zero check: 1 / 0 gives infinity and 0 / 0 gives NaN. Only integer
    // pairs raise on a zero divisor.
    case VALUE_REAL:
    case VALUE_BOOL: {
        const double right = AsReal(b); // first, as `a /= b` did: converting b may run script code
        a->UpdateReal(a->AsReal() / right);
        break;
    }
    case VALUE_STRING: {
        double left = RValue_ToReal(a);
        double right = b == a ? left : AsReal(b);
        SetReal(a, left / right);
        break;
    }
    // An int32 by an int32 stays int32 and by an int64 becomes int64, both truncating: 7 / 2 gives
    // 3. Any other right value divides as reals, so 7 / 2.0 gives 3.5.
    case VALUE_INT32: {
        int64_t wide = 0;
        int32_t narrow = 0;
        if (kb == VALUE_INT64) {
            if (Quotient(int64_t(a->AsInt32()), b->AsInt64(), &wide)) SetInt64(a, wide);
        } else if (kb == VALUE_INT32) {
            if (Quotient(a->AsInt32(), b->AsInt32(), &narrow)) a->UpdateInt32(narrow);
        } else {
            SetReal(a, double(a->AsInt32()) / AsReal(b));
        }
        break;
    }
    case VALUE_INT64: {
        int64_t quotient = 0;
        if (kb == VALUE_INT64 || kb == VALUE_INT32) {
            if (Quotient(a->AsInt64(), kb == VALUE_INT64 ? b->AsInt64() : int64_t(b->AsInt32()), &quotient))
                a->UpdateInt64(quotient);
        } else {
            SetReal(a, double(a->AsInt64()) / AsReal(b));
        }
        break;
    }
    default:
        RValue_OperatorTypeError("/=", a, b);
        break;
    }
    return a;
}

RValue* RValue_ModAssign(RValue* a, const RValue* b)
{
    RValueKind ka = a->Kind();
    RValueKind kb = b->Kind();
    // A pointer divisor is refused for every left kind but a string, which goes on to convert it.
    if (kb == VALUE_PTR && ka != VALUE_STRING) {
        RValue_OperatorTypeError("%=", a, b);
        return a;
    }
    double real = 0.0;
    switch (ka) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (RealRemainder(a->AsReal(), AsReal(b), &real)) a->UpdateReal(real);
        break;
    case VALUE_STRING: {
        // The divisor is checked before the text is read.
        double right = AsReal(b);
        // Checked here rather than in RealRemainder so that a zero divisor raises before the text
        // is converted. A divisor whose conversion failed with errors suppressed arrives as 0 and
        // raises here too.
        if (right == 0.0) {
            PTError("unable to mod by 0");
            break;
        }
        SetReal(a, std::fmod(RValue_ToReal(a), right));
        break;
    }
    case VALUE_INT32: {
        int64_t wide = 0;
        int32_t narrow = 0;
        if (kb == VALUE_INT64) {
            if (Remainder(int64_t(a->AsInt32()), b->AsInt64(), &wide)) SetInt64(a, wide);
        } else if (kb == VALUE_INT32) {
            if (Remainder(a->AsInt32(), b->AsInt32(), &narrow)) a->UpdateInt32(narrow);
        } else if (RealRemainder(double(a->AsInt32()), AsReal(b), &real)) {
            SetReal(a, real);
        }
        break;
    }
    case VALUE_INT64: {
        int64_t remainder = 0;
        if (kb == VALUE_INT64 || kb == VALUE_INT32) {
            if (Remainder(a->AsInt64(), kb == VALUE_INT64 ? b->AsInt64() : int64_t(b->AsInt32()), &remainder))
                a->UpdateInt64(remainder);
        } else if (RealRemainder(double(a->AsInt64()), AsReal(b), &real)) {
            SetReal(a, real);
        }
        break;
    }
    default:
        RValue_OperatorTypeError("%=", a, b);
        break;
    }
    return a;
}

RValue* RValue_AddInt(RValue* a, int32_t c)
{
    return RValue_AddInt64(a, c);
}

// Adds the constant without building a value for it. A left integer keeps its kind, unlike in
// RValue_AddReal.
RValue* RValue_AddInt64(RValue* a, int64_t c)
{
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        a->UpdateReal(a->AsReal() + double(c));
        break;
    case VALUE_STRING:
        RaiseAddToString();
        break;
    case VALUE_INT32:
        // Only the low 32 bits of the constant count, so 2^32 + 1 adds 1 and the value stays
        // int32.
        a->UpdateInt32(WrapAdd(a->AsInt32(), int32_t(uint32_t(uint64_t(c)))));
        break;
    case VALUE_INT64:
        a->UpdateInt64(WrapAdd(a->AsInt64(), c));
        break;
    default:
        return TypeErrorWithReal("+=", a, double(c));
    }
    return a;
}

// The constant is a real, so an int32 or int64 becomes a real even when c is whole.
RValue* RValue_AddReal(RValue* a, double c)
{
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        a->UpdateReal(a->AsReal() + c);
        break;
    case VALUE_STRING:
        RaiseAddToString();
        break;
    case VALUE_INT32:
        SetReal(a, double(a->AsInt32()) + c);
        break;
    case VALUE_INT64:
        SetReal(a, double(a->AsInt64()) + c);
        break;
    default:
        return TypeErrorWithReal("+=", a, c);
    }
    return a;
}

RValue* RValue_PostIncrement(RValue* a, RValue* result)
{
    // Starting from a copy gives next the right kind, so the integer cases only have to update the
    // payload.
    RValue next = *a;
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_MakeReal(&next, a->AsReal() + 1.0);
        break;
    case VALUE_STRING:
        RValue_MakeReal(&next, RValue_ToReal(a) + 1.0);
        break;
    case VALUE_INT32:
        next.UpdateInt32(WrapAdd(a->AsInt32(), 1));
        break;
    case VALUE_INT64:
        next.UpdateInt64(WrapAdd(a->AsInt64(), int64_t(1)));
        break;
    default:
        // Where the raise returns, result still receives the value, and a is not incremented.
        RValue_OperatorTypeError("++", a, a);
        RValue_Assign(result, a);
        return a;
    }
    // The old value goes out before a changes, and only after any text conversion. For the text
    // "5", result gets that string, not a number, and a becomes the real 6.
    RValue_Assign(result, a);
    if (next.Kind() == VALUE_REAL)
        SetReal(a, next.AsReal());
    else
        a->SetRawPayload(next.RawPayload()); // the int32 or int64 just made, a's kind kept
    return a;
}

// The constant is a real, so an int32 5 minus 3 gives the real 2. If the operation raises, result
// is left holding the copy of a.
RValue* RValue_SubInt(RValue* result, const RValue* a, int32_t c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    RValue_Assign(result, a);
    return RValue_SubAssign(result, &constant);
}

// A real constant never reaches the text repetition, and a string in a is refused as a left
// operand.
RValue* RValue_MulInt(RValue* result, const RValue* a, int32_t c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    RValue_Assign(result, a);
    return RValue_MulAssign(result, &constant);
}

// A zero c raises through the real remainder, leaving result as the copy of a.
RValue* RValue_ModInt(RValue* result, const RValue* a, int32_t c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    RValue_Assign(result, a);
    return RValue_ModAssign(result, &constant);
}

// A zero c does not raise for a numeric a; it follows real division.
RValue* RValue_DivReal(RValue* result, const RValue* a, double c)
{
    RValue constant;
    RValue_MakeReal(&constant, c);
    RValue_Assign(result, a);
    return RValue_DivAssign(result, &constant);
}

void RValue_OperatorTypeError(const char* op, const RValue* a, const RValue* b)
{
    std::string left = ValueText_Get(a);
    std::string right = ValueText_Get(b);
    PTError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, left.c_str(), int(a->Kind()), right.c_str(),
            int(b->Kind()));
}

// The whole text is built in a separate record before a is touched, so a failed reservation leaves
// the count in place.
RValue* RValue_StringRepeat(RValue* a, const RValue* b)
{
    int32_t count = RValue_ToInt32(a);
    const char* text = b->Kind() == VALUE_STRING ? Convert_StringText(b) : nullptr;
    if (text == nullptr) text = "";
    size_t length = std::strlen(text);

    TextRecord record{nullptr, 0, 0};
    if (count > 0 && length > 0) {
        // Reserving the full size once means the appends below never reallocate: 3 times "ab"
        // needs 7 bytes and gets 10. The product is taken in 64 bits, so 100000 times 30000 bytes
        // raises instead of wrapping.
        if (!TextRecord_Reserve(&record, int64_t(count) * int64_t(length) + 1)) return a;
        for (int32_t i = 0; i < count; ++i) TextRecord_Append(&record, text, length);
    }
    RValue_Free(a);
    // Keeps a from naming the released value while the new string is made.
    RValue_MakeUndefined(a);
    RValue_MakeString(a, record.data ? record.data : "");
    MemoryManager::Free(record.data);
    return a;
}

void RValue_AppendText(TextRecord* record, const RValue* value)
{
    std::string text = ValueText_Get(value);
    TextRecord_Append(record, text.data(), text.size());
}
