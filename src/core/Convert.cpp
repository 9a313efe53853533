/*
 * Turns a script value of any kind into a C++ number, bool, pointer or hash. Each converter
 * switches on the value's kind: numbers are converted in place and strings go through the text
 * parsers. For a real, an integer or a 64-bit integer, an object is first turned into a number
 * value, which then passes through the same converter again. A kind that has no conversion raises
 * an error, and the return behind each raise supplies the result for when errors are suppressed.
 * The clamping helpers keep no state and raise nothing.
 */
#include "core/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CRC32.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "core/Members.h"
#include "core/ScriptConversions.h"
#include "core/ScriptOpsInternal.h"
#include "core/TextParse.h"

namespace {

// Structs and methods convert through the script language's number conversion, which asks
// their valueOf and toString members; the result is then converted again. An object that gives
// no number is reported as a kind the converter cannot take.
bool ObjectToNumber(const RValue* object, OwnedValue* number)
{
    // Any status but done counts as failure, and the callers then leave their switch for the
    // "incorrect type" raise.
    RValue_MakeUndefined(number->get());
    return JS_ToNumber(number->get(), object, false) == JS_STATUS_DONE;
}

} // namespace

int32_t Convert_ClampToInt32(double d)
{
    // std::clamp would hand NaN back unchanged, since every comparison with it is false, and
    // casting NaN to an integer is undefined.
    if (std::isnan(d)) return 0;
    // Both int32 limits are exact as doubles, so the cast is always in range: 3e9 gives 2147483647
    // and -3.7 gives -3.
    return int32_t(std::clamp(d, double(INT32_MIN), double(INT32_MAX)));
}

int64_t Convert_ClampToInt64(double d)
{
    if (std::isnan(d)) return 0;
    // 2^63 is the first double past the range; everything below it converts exactly.
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(d);
}

int32_t Convert_AddClampToInt32(int32_t a, int32_t b)
{
    // Added in 64 bits, where two int32 values cannot overflow: 2147483600 + 100 is 2147483700,
    // which is then held to 2147483647.
    const int64_t sum = int64_t(a) + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

// The pointer is borrowed from the value's holder, not copied. The numeric and bool converters
// take null as 0 or false without raising.
const char* Convert_StringText(const RValue* value)
{
    const RefString* holder = value->AsRefString();
    return holder ? holder->m_text : nullptr;
}

double RValue_ToReal(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->AsReal();
    case VALUE_STRING: {
        const char* text = Convert_StringText(value);
        double d = 0.0;
        if (text != nullptr && !String_ToReal(text, &d)) PTError("unable to convert string \"%s\" to number", text);
        return d;
    }
    case VALUE_INT32:
    case VALUE_REF:
        return double(value->AsInt32());
    case VALUE_INT64:
        // Above 2^53 a double cannot hold every integer, so 9007199254740993 becomes
        // 9007199254740992.
        return double(value->AsInt64());
    case VALUE_OBJECT: {
        OwnedValue number;
        if (ObjectToNumber(value, &number)) return RValue_ToReal(number.get());
        break;
    }
    case VALUE_UNSET:
        PTError("REAL argument is unset");
        return 0.0;
    default:
        break;
    }
    // Undefined, arrays and raw pointers have no case above and end here, as does an object that
    // gave no number.
    PTError("REAL argument incorrect type %s", RValue_KindName(value));
    return 0.0;
}

int32_t RValue_ToInt32(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Convert_TruncToInt32(value->AsReal());
    case VALUE_STRING: {
        const char* text = Convert_StringText(value);
        int32_t n = 0;
        if (text != nullptr && !String_ToInt32(text, &n)) PTError("unable to convert string \"%s\" to integer", text);
        return n;
    }
    case VALUE_INT32:
    case VALUE_REF:
    case VALUE_INT64:
    case VALUE_PTR:
        // Wraps where a real would not: the int64 4294967301 (2^32 + 5) gives 5, while the real
        // 4294967301.0 gives INT32_MIN.
        return int32_t(uint32_t(uint64_t(value->RawPayload()))); // the low half of any of these
    case VALUE_OBJECT: {
        OwnedValue number;
        if (ObjectToNumber(value, &number)) return RValue_ToInt32(number.get());
        break;
    }
    case VALUE_UNDEFINED:
        PTError("I32 argument is undefined");
        return 0;
    case VALUE_ARRAY:
        PTError("I32 argument is array");
        return 0;
    case VALUE_UNSET:
        PTError("I32 argument is unset");
        return 0;
    default:
        break;
    }
    PTError("I32 argument incorrect type %d", int(value->Kind()));
    return 0;
}

int64_t RValue_ToInt64(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Convert_TruncToInt64(value->AsReal());
    case VALUE_STRING: {
        const char* text = Convert_StringText(value);
        int64_t n = 0;
        if (text != nullptr && !String_ToInt64(text, &n)) PTError("unable to convert string \"%s\" to int64", text);
        return n;
    }
    case VALUE_INT32:
    case VALUE_REF:
        // Widened from the signed 32-bit value, so -1 stays -1 whatever the upper half of the
        // payload holds.
        return value->AsInt32();
    case VALUE_INT64:
    case VALUE_PTR:
        return value->RawPayload(); // a pointer as its address
    case VALUE_OBJECT: {
        OwnedValue number;
        if (ObjectToNumber(value, &number)) return RValue_ToInt64(number.get());
        break;
    }
    case VALUE_UNDEFINED:
        PTError("I64 argument is undefined");
        return 0;
    case VALUE_ARRAY:
        PTError("INT64 argument is array");
        return 0;
    case VALUE_UNSET:
        PTError("I64 argument is unset");
        return 0;
    default:
        break;
    }
    PTError("I64 argument incorrect type %d", int(value->Kind()));
    return 0;
}

bool RValue_ToBool(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The threshold is one half, not zero: 0.5 is false, 0.6 is true, and negative numbers and
        // NaN are false.
        return value->AsReal() > 0.5;
    case VALUE_STRING: {
        const char* text = Convert_StringText(value);
        bool b = false;
        if (text != nullptr && !String_ToBool(text, &b)) PTError("unable to convert string \"%s\" to bool", text);
        return b;
    }
    case VALUE_INT32:
    case VALUE_REF:
        // Negative integers are false, as negative reals are.
        return value->AsInt32() > 0;
    case VALUE_INT64:
        return value->AsInt64() > 0;
    case VALUE_PTR:
    case VALUE_OBJECT:
        // An object is not asked for its number here, so one whose valueOf gives 0 is still true.
        return value->RawPayload() != 0; // a pointer of either kind
    case VALUE_UNDEFINED:
        // Undefined is quietly false, whereas the integer converters raise on it.
        return false;
    case VALUE_ARRAY:
        PTError("bool argument is array");
        return false;
    case VALUE_UNSET:
        PTError("bool argument is unset");
        return false;
    default:
        break;
    }
    PTError("bool argument incorrect type %d", int(value->Kind()));
    return false;
}

void* RValue_ToPtr(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return reinterpret_cast<void*>(Convert_TruncToInt64(value->AsReal()));
    case VALUE_STRING: {
        // An unreadable text is a null pointer, without a message.
        const char* text = Convert_StringText(value);
        // Read as hexadecimal, with or without 0x, up to the first character that does not fit:
        // "1F" gives 31 and "12xyz" gives 18.
        return reinterpret_cast<void*>(text ? std::strtoull(text, nullptr, 16) : 0);
    }
    case VALUE_INT32:
    case VALUE_REF:
        // Sign-extended, so -1 becomes an address with all bits set.
        return reinterpret_cast<void*>(intptr_t(value->AsInt32()));
    case VALUE_INT64:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_ARRAY:
        return reinterpret_cast<void*>(value->RawPayload()); // an int64 or a pointer, as bits
    case VALUE_UNDEFINED:
        PTError("PTR argument is undefined");
        return nullptr;
    case VALUE_UNSET:
        PTError("PTR argument is unset");
        return nullptr;
    default:
        break;
    }
    PTError("PTR argument incorrect type %d", int(value->Kind()));
    return nullptr;
}

// Different values can share a hash, so equal hashes do not prove equal values: 2.2 and 2.7 both
// give 2, and undefined gives the same 1 as the number 1.
uint32_t RValue_ToHash(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return uint32_t(Convert_TruncToInt32(value->AsReal()));
    case VALUE_STRING:
        return value->AsRefString() ? CRC32_String(value->AsRefString()->m_text) : 0;
    case VALUE_UNDEFINED:
        return 1;
    case VALUE_ARRAY:
        // Keyed by the address of the item storage, not the contents: equal arrays stored apart
        // normally differ, and an array's hash changes if its items move.
        return value->AsArray() ? uint32_t(reinterpret_cast<uintptr_t>(value->AsArray()->m_items)) : 0;
    case VALUE_UNSET:
        PTError("HASH argument is unset");
        return 0;
    default:
        return uint32_t(uint64_t(value->RawPayload())); // the low half of the payload, as bits
    }
}
