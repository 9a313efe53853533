#include "script/Value.h"

#include "core/Array.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Operators.h"
#include "core/ValueText.h"

namespace twl {

Value::Value(const Value& other) : Value()
{
    RValue_Copy(&m_value, &other.m_value);
}

Value& Value::operator=(const Value& other)
{
    // Safe when other lives inside what this value owns (a = a[0]).
    RValue_Assign(&m_value, &other.m_value);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        RValue_Free(&m_value);
        m_value = other.m_value;
        RValue_MakeUnset(&other.m_value);
    }
    return *this;
}

Value Value::CopyOf(const RValue* value)
{
    Value copy;
    RValue_Copy(&copy.m_value, value);
    return copy;
}

Value Value::Adopt(RValue* value)
{
    Value adopted;
    adopted.m_value = *value;
    RValue_MakeUnset(value);
    return adopted;
}

void Value::MoveTo(RValue* out)
{
    RValue_Free(out);
    *out = m_value;
    RValue_MakeUnset(&m_value);
}

Value::operator bool() const
{
    return RValue_ToBool(&m_value);
}

double Value::ToReal() const
{
    return RValue_ToReal(&m_value);
}

int32_t Value::ToInt32() const
{
    return RValue_ToInt32(&m_value);
}

int64_t Value::ToInt64() const
{
    return RValue_ToInt64(&m_value);
}

std::string Value::ToText() const
{
    return ValueText_Get(&m_value);
}

Value Value::at(int32_t index) const
{
    // A checked read stamps the array's owner, which is bookkeeping, not a change of value.
    return CopyOf(RValue_ArrayGetChecked(const_cast<RValue*>(&m_value), index));
}

void Value::setAt(int32_t index, const Value& element)
{
    RValue_ArraySet(&m_value, &element.m_value, CurrentSelf, index);
}

Value& Value::operator+=(const Value& b)
{
    RValue_AddAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::operator-=(const Value& b)
{
    RValue_SubAssign(&m_value, &b.m_value);
    return *this;
}

Value& Value::operator*=(const Value& b)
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

Value Real(double d)
{
    Value v;
    RValue_MakeReal(v.raw(), d);
    return v;
}

Value Int64(int64_t i)
{
    Value v;
    RValue_MakeInt64(v.raw(), i);
    return v;
}

Value Bool(bool b)
{
    Value v;
    RValue_MakeBool(v.raw(), b);
    return v;
}

Value String(const char* text)
{
    Value v;
    RValue_MakeString(v.raw(), text);
    return v;
}

Value Undefined()
{
    Value v;
    RValue_MakeUndefined(v.raw());
    return v;
}

Value Object(PTObjectBase* object)
{
    Value v;
    // Objects carry no count; the value stands for the object like self does.
    v.raw()->pObj = object;
    v.raw()->flags = 0;
    v.raw()->kind = VALUE_OBJECT;
    return v;
}

int Compare(const Value& a, const Value& b)
{
    return PTCompareVal(a.raw(), b.raw(), Compare_GetEpsilon(), true);
}

} // namespace twl
