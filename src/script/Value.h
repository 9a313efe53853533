#pragma once
// Value: how compiled script code holds a tagged value.
//
// Invariants:
// - A Value owns the RValue it holds: copies take references, moves hand them over, the
//   destructor releases. A default Value is unset, as a compiled function's locals start.
// - Kinds are observable by scripts, so a Value is made only through the kind makers below; no
//   C++ number or text turns into one by itself.
// - Truth, comparison and arithmetic follow the runtime's rules: the bool conversion,
//   PTCompareVal with the global epsilon (raising where it raises), the compound operators.
// A Value lives on the machine stack of compiled code and is no root of the collector, which
// never runs while script code holds one.

#include <cstdint>
#include <string>

#include "core/RValue.h"

namespace twl {

class Value {
public:
    Value() { RValue_MakeUnset(&m_value); }
    Value(const Value& other);
    Value(Value&& other) noexcept : m_value(other.m_value) { RValue_MakeUnset(&other.m_value); }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { RValue_Free(&m_value); }

    // A copy, with references, of a value the runtime holds.
    static Value CopyOf(const RValue* value);
    // Takes over the value and its references; value is left unset.
    static Value Adopt(RValue* value);

    // For the runtime's services; compiled code does not look inside.
    RValue* raw() { return &m_value; }
    const RValue* raw() const { return &m_value; }
    // Hands the value and its references to out, whose old content is released; this one ends
    // unset.
    void MoveTo(RValue* out);

    // The script's truth test (a real is true above 0.5); raises for arrays and unset values.
    explicit operator bool() const;
    bool IsUndefined() const { return m_value.Kind() == VALUE_UNDEFINED; }
    // The kind's name as scripts see it ("number", "string", "struct", ...).
    const char* KindName() const { return RValue_KindName(&m_value); }
    double ToReal() const;
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    // The value's text, as string() gives it.
    std::string ToText() const;

    // Elements of the array this value holds: a read raises when there is no such element; a
    // write makes the value an array when it is none, copies a shared array first and grows it.
    Value at(int32_t index) const;
    Value at(const Value& index) const { return at(index.ToInt32()); }
    void setAt(int32_t index, const Value& element);
    void setAt(const Value& index, const Value& element) { setAt(index.ToInt32(), element); }

    Value& operator+=(const Value& b);
    Value& operator-=(const Value& b);
    Value& operator*=(const Value& b);
    Value& operator/=(const Value& b);
    Value& operator%=(const Value& b);

private:
    RValue m_value;
};

// The kind makers.
Value Real(double d);
Value Int64(int64_t i);
Value Bool(bool b);
Value String(const char* text);
Value Undefined();
// An object value: self or other handed on as a value, a struct the runtime made.
Value Object(PTObjectBase* object);

inline Value operator+(Value a, const Value& b)
{
    return a += b;
}
inline Value operator-(Value a, const Value& b)
{
    return a -= b;
}
inline Value operator*(Value a, const Value& b)
{
    return a *= b;
}
inline Value operator/(Value a, const Value& b)
{
    return a /= b;
}
inline Value operator%(Value a, const Value& b)
{
    return a %= b;
}

// PTCompareVal's answer: 0 equal, -1 less, 1 greater or unequal, -2 not comparable.
int Compare(const Value& a, const Value& b);
inline bool operator==(const Value& a, const Value& b)
{
    return Compare(a, b) == 0;
}
inline bool operator!=(const Value& a, const Value& b)
{
    return Compare(a, b) != 0;
}
inline bool operator<(const Value& a, const Value& b)
{
    return Compare(a, b) == -1;
}
inline bool operator<=(const Value& a, const Value& b)
{
    const int c = Compare(a, b);
    return c == -1 || c == 0;
}
inline bool operator>(const Value& a, const Value& b)
{
    return Compare(a, b) == 1;
}
inline bool operator>=(const Value& a, const Value& b)
{
    const int c = Compare(a, b);
    return c == 1 || c == 0;
}

} // namespace twl
