#include "script/Value.h"

#include <cstdio>
#include <string>

#include "core/Array.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Operators.h"
#include "core/ValueText.h"

namespace twl {

bool Value::TruthSlow() const
{
    return RValue_ToBool(&m_value);
}

double Value::ToReal() const
{
    return RValue_ToReal(&m_value);
}

int32_t Value::ToInt32Slow() const
{
    return RValue_ToInt32(&m_value);
}

int64_t Value::ToInt64Slow() const
{
    return RValue_ToInt64(&m_value);
}

std::string Value::ToText() const
{
    return ValueText_Get(&m_value);
}

void Value::SetAt(int32_t index, const Value& element)
{
    RValue_ArraySet(&m_value, &element.m_value, CurrentSelf, index);
}

Value& Value::AddSlow(const Value& b)
{
    RValue_AddAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::SubSlow(const Value& b)
{
    RValue_SubAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::MulSlow(const Value& b)
{
    RValue_MulAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::operator/=(const Value& b)
{
    RValue_DivAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::operator%=(const Value& b)
{
    RValue_ModAssign(&m_value, &b.m_value);
    return *this;
}

int CompareSlow(const Value& a, const Value& b)
{
    return PTCompareVal(a.Raw(), b.Raw(), Compare_GetEpsilon(), true);
}

} // namespace twl

namespace twl {

Value DecimalText(double number, int decimals)
{
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, number)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, number);
    size_t end = text.size();
    if (text.find('.') != std::string::npos) {
        while (end > 0 && text[end - 1] == '0') --end;
        if (end > 0 && text[end - 1] == '.') --end;
    }
    text.resize(end);
    return String(text.c_str());
}

} // namespace twl
