/*
 * Takes the operations Value's inline paths leave over, such as arithmetic on anything but two
 * reals, and passes them to the runtime's conversions, compound operators and comparison. Operands
 * arrive as lent bits, so nothing here releases them; an arithmetic result leaves with references
 * the caller must own. DecimalText stands apart and formats a real as trimmed text.
 */
#include "script/Value.h"

#include <cstdio>
#include <string>

#include "core/Array.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Operators.h"
#include "core/ValueText.h"

namespace twl {

bool Value::TruthSlow(RValue value)
{
    return RValue_ToBool(&value);
}

double Value::ToRealSlow(RValue value)
{
    return RValue_ToReal(&value);
}

int32_t Value::ToInt32Slow(RValue value)
{
    return RValue_ToInt32(&value);
}

int64_t Value::ToInt64Slow(RValue value)
{
    return RValue_ToInt64(&value);
}

std::string Value::ToText() const
{
    return ValueText_Get(&m_value);
}

void Value::SetAt(int32_t index, const Value& element)
{
    RValue_ArraySet(&m_value, &element.m_value, CurrentSelf, index);
}

namespace {

// The runtime's compound operator on a copy of a (with its references), so that the caller's
// value stays whole should the operator raise; the result with its references.
RValue Compounded(RValue* (*apply)(RValue*, const RValue*), const RValue& a, const RValue& b)
{
    Value result = Value::CopyOf(&a);
    apply(result.Raw(), &b);
    // Release leaves result unset, so its destructor does not drop the references being returned.
    return result.Release();
}

} // namespace

RValue Value::AddSlow(RValue a, RValue b)
{
    return Compounded(&RValue_AddAssign, a, b);
}

RValue Value::SubSlow(RValue a, RValue b)
{
    return Compounded(&RValue_SubAssign, a, b);
}

RValue Value::MulSlow(RValue a, RValue b)
{
    return Compounded(&RValue_MulAssign, a, b);
}

RValue Value::DivSlow(RValue a, RValue b)
{
    return Compounded(&RValue_DivAssign, a, b);
}

RValue Value::ModSlow(RValue a, RValue b)
{
    return Compounded(&RValue_ModAssign, a, b);
}

int CompareSlow(RValue a, RValue b)
{
    return PTCompareVal(&a, &b, Compare_GetEpsilon(), true);
}

} // namespace twl

namespace twl {

Value DecimalText(double number, int decimals)
{
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, number)), '\0');
    // The terminating null snprintf adds falls on the string's own, hence the size plus one.
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, number);
    size_t end = text.size();
    // Without a point the zeros count: 100 with no decimals stays 100, while 2.50 becomes 2.5 and
    // 2.00 becomes 2.
    if (text.find('.') != std::string::npos) {
        while (end > 0 && text[end - 1] == '0') --end;
        if (end > 0 && text[end - 1] == '.') --end;
    }
    text.resize(end);
    return String(text.c_str());
}

} // namespace twl
