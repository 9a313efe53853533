#include "core/ArgumentGetters.h"

// Every getter is a switch on the argument's kind. A string that starts with a digit and a struct
// are first turned into a number by the script language's conversion, and the same getter then
// reads that number; the conversion's result is read once more at most, so a struct whose
// conversion gives another struct ends in the getter's message instead of a loop.

#include <cstring>
#include <string>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ScriptConversions.h"
#include "core/ScriptOpsInternal.h"
#include "core/TempValueArena.h"
#include "core/ValueText.h"

namespace {

enum class Getter { Real, Float, Int32, Uint32, Int64, Bool, Ptr, PtrOrInt, String };

struct GetterMessage {
    Getter getter;
    const char* format; // (built-in name, argument position from 1, kind name)
};

// One message per getter: the text names the built-in, the argument and the kind it got.
constexpr GetterMessage kMessages[] = {
    {Getter::Real, "%s argument %d incorrect type (%s) expecting a Number (PTGR)"},
    {Getter::Float, "%s argument %d incorrect type (%s) expecting a Number (PTGF)"},
    {Getter::Int32, "%s argument %d incorrect type (%s) expecting a Number (PTGI32)"},
    {Getter::Uint32, "%s argument %d incorrect type (%s) expecting a Number (PTGU32)"},
    {Getter::Int64, "%s argument %d incorrect type (%s) expecting a Number"},
    {Getter::Bool, "%s argument %d incorrect type (%s) expecting a Boolean (PTGB)"},
    {Getter::Ptr, "%s argument %d incorrect type (%s) expecting a Pointer"},
    {Getter::PtrOrInt, "%s argument %d incorrect type (%s) expecting a Number or Pointer"},
    {Getter::String, "%s argument %d incorrect type (%s) expecting a String (PTGS)"},
};

// The conversion of a converted value is read at most this many times over.
constexpr int kMaxConversionDepth = 1;

void RaiseWrongKind(Getter getter, const RValue* argument, int index)
{
    for (const GetterMessage& message : kMessages) {
        if (message.getter != getter) continue;
            // The format comes from the table above, never from the script.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        PTError(message.format, Function_CurrentName(), index + 1, RValue_KindName(argument));
#pragma GCC diagnostic pop
        return;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A string the number getters accept: it starts with a digit (PTGetFloat also takes '-' and a
// digit).
bool IsNumericText(const RValue* value, bool allowMinus)
{
    const char* text = Convert_StringText(value);
    if (text == nullptr) return false;
    return IsDigit(text[0]) || (allowMinus && text[0] == '-' && IsDigit(text[1]));
}

// Strings and structs the getter accepts go through the script number conversion.
bool ConvertsToNumber(const RValue* value, bool allowMinus, int depth)
{
    if (depth > kMaxConversionDepth) return false;
    return value->Kind() == VALUE_OBJECT || (value->Kind() == VALUE_STRING && IsNumericText(value, allowMinus));
}

template <class T, class Read>
T ThroughNumber(const RValue* value, int depth, Read read)
{
    OwnedValue number;
    RValue_MakeUndefined(number.get());
    JS_ToNumber(number.get(), value, false);
    return read(number.get(), depth + 1);
}

double RealOf(const RValue* argument, int index, Getter getter, const RValue* value, int depth)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->AsReal();
    case VALUE_INT32:
    case VALUE_REF:
        return double(value->AsInt32());
    case VALUE_INT64:
        return double(value->AsInt64());
    default:
        if (ConvertsToNumber(value, getter == Getter::Float, depth))
            return ThroughNumber<double>(value, depth, [&](const RValue* number, int next) {
                return RealOf(argument, index, getter, number, next);
            });
        RaiseWrongKind(getter, argument, index);
        return 0.0;
    }
}

// The integer getters differ only in how they take a real.
using RealToInteger = int64_t (*)(double);

int64_t IntegerOf(const RValue* argument, int index, Getter getter, RealToInteger fromReal, const RValue* value,
                  int depth)
{
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return fromReal(value->AsReal());
    case VALUE_INT32:
    case VALUE_REF:
        return int64_t(value->AsInt32());
    case VALUE_INT64:
        return value->AsInt64();
    default:
        if (ConvertsToNumber(value, false, depth))
            return ThroughNumber<int64_t>(value, depth, [&](const RValue* number, int next) {
                return IntegerOf(argument, index, getter, fromReal, number, next);
            });
        RaiseWrongKind(getter, argument, index);
        return 0;
    }
}

int64_t TruncTo64(double d)
{
    return Convert_TruncToInt64(d);
}

// A negative real keeps its 32-bit truncation, a positive one its 64-bit truncation: both end
// as the low 32 bits, so -1.0 reads as 4294967295.
int64_t TruncForUnsigned(double d)
{
    return d < 0.0 ? int64_t(Convert_TruncToInt32(d)) : Convert_TruncToInt64(d);
}

} // namespace

double ArgumentGetters_OtherReal(const RValue* args, int index)
{
    return RealOf(&args[index], index, Getter::Real, &args[index], 0);
}

float ArgumentGetters_OtherFloat(const RValue* args, int index)
{
    return float(RealOf(&args[index], index, Getter::Float, &args[index], 0));
}

int32_t ArgumentGetters_OtherInt32(const RValue* args, int index)
{
    return int32_t(uint32_t(uint64_t(IntegerOf(&args[index], index, Getter::Int32, TruncTo64, &args[index], 0))));
}

uint32_t PTGetUint32(const RValue* args, int index)
{
    return uint32_t(uint64_t(IntegerOf(&args[index], index, Getter::Uint32, TruncForUnsigned, &args[index], 0)));
}

int64_t ArgumentGetters_OtherInt64(const RValue* args, int index)
{
    return IntegerOf(&args[index], index, Getter::Int64, TruncTo64, &args[index], 0);
}

bool ArgumentGetters_OtherBool(const RValue* args, int index)
{
    const RValue* value = &args[index];
    switch (value->Kind()) {
    case VALUE_REAL:
        return value->AsReal() > 0.5;
    case VALUE_BOOL:
        return value->AsBool();
    case VALUE_INT32:
    case VALUE_REF:
        return value->AsInt32() > 0;
    case VALUE_INT64:
        return value->AsInt64() > 0;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return value->RawPayload() != 0; // a pointer of either kind
    case VALUE_UNDEFINED:
        return false;
    default:
        RaiseWrongKind(Getter::Bool, value, index);
        return false;
    }
}

void* PTGetPtr(const RValue* args, int index)
{
    const RValue* value = &args[index];
    if (value->Kind() == VALUE_PTR) return value->AsPtr();
    RaiseWrongKind(Getter::Ptr, value, index);
    return nullptr;
}

int64_t PTGetPtrOrInt(const RValue* args, int index)
{
    const RValue* value = &args[index];
    switch (value->Kind()) {
    case VALUE_REAL:
        return Convert_TruncToInt64(value->AsReal());
    case VALUE_PTR:
    case VALUE_INT64:
        return value->RawPayload(); // a pointer as its address
    case VALUE_INT32:
    case VALUE_REF:
        return int64_t(value->AsInt32());
    default:
        RaiseWrongKind(Getter::PtrOrInt, value, index);
        return -1;
    }
}

const char* PTGetString(const RValue* args, int index)
{
    const RValue* value = &args[index];
    switch (value->Kind()) {
    case VALUE_STRING:
        return value->AsString();
    case VALUE_REAL:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        // The arena keeps the text until the frame ends, so the built-in frees nothing.
        const std::string text = ValueText_Get(value);
        char* copy = static_cast<char*>(TempValueArena_Alloc(text.size() + 1));
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }
    default:
        RaiseWrongKind(Getter::String, value, index);
        return EmptyString_Get();
    }
}
