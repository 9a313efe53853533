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
// never runs while script code holds one. So a copy into a Value takes references (and stamps
// an array's owner, as every copy does) but needs no write barrier: the barrier belongs to the
// store that puts the value into an object (Set, SetAt, the literals), and the kit makes it
// there.
//
// The common cases run inline: copies, moves and releases of every kind, the kind makers,
// arithmetic (a remainder too), truth and comparison on two reals, an element read within an
// array's bounds.
// Everything else goes to the runtime's operators.

#include <cmath>
#include <cstdint>
#include <string>

#include "core/Array.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/RValue.h"

namespace twl {

namespace detail {

// A plain copy of a value field by field. Values are mostly made just before they are stored,
// by makers that write the payload, the flags and the kind apart; one wide load of the three
// would wait for those stores to leave the store buffer instead of taking them from it.
inline void CopyFields(RValue* to, const RValue& from)
{
    to->v64 = from.v64;
    uint32_t flags = from.flags;
    // Kept a load of its own: merged with the kind's, it would span two stores.
    asm("" : "+r"(flags));
    to->flags = flags;
    to->kind = from.kind;
}

} // namespace detail

union ImmortalValue;

class Value {
public:
    Value() { RValue_MakeUnset(&m_value); }
    Value(const Value& other) { Take(other.m_value); }
    Value(Value&& other) noexcept : m_value(other.m_value) { RValue_MakeUnset(&other.m_value); }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { RValue_Free(&m_value); }

    // A copy, with references, of a value the runtime holds.
    static Value CopyOf(const RValue* value);
    // Takes over the value and its references; value is left unset.
    static Value Adopt(RValue* value);

    // For the runtime's services; compiled code does not look inside.
    RValue* Raw() { return &m_value; }
    const RValue* Raw() const { return &m_value; }
    // Hands the value and its references to out, whose old content is released; this one ends
    // unset.
    void MoveTo(RValue* out);
    // Hands the value's bits and references to the caller; this one ends unset.
    RValue Release()
    {
        const RValue bits = m_value;
        RValue_MakeUnset(&m_value);
        return bits;
    }

    // The script's truth test (a real is true above 0.5); raises for arrays and unset values.
    explicit operator bool() const;
    bool IsUndefined() const { return m_value.Kind() == VALUE_UNDEFINED; }
    // is_real's test: the value is of the real-number kind (no integer, bool or text).
    bool IsReal() const { return m_value.Kind() == VALUE_REAL; }
    // Kind tests of the int64 and bool kinds, made inline (the text library's cells keep a value's
    // kind in 8 bytes).
    bool IsInt64() const { return m_value.Kind() == VALUE_INT64; }
    bool IsBool() const { return m_value.Kind() == VALUE_BOOL; }
    // The kind's name as scripts see it ("number", "string", "struct", ...).
    const char* KindName() const { return RValue_KindName(&m_value); }
    double ToReal() const { return m_value.Kind() == VALUE_REAL ? m_value.AsReal() : ToRealSlow(m_value); }
    // A real converts inline (the coordinates and indices of the direct entries).
    int32_t ToInt32() const
    {
        return m_value.Kind() == VALUE_REAL ? Convert_TruncToInt32(m_value.AsReal()) : ToInt32Slow(m_value);
    }
    int64_t ToInt64() const { return m_value.Kind() == VALUE_INT64 ? m_value.AsInt64() : ToInt64Slow(m_value); }
    // The value's text, as string() gives it.
    std::string ToText() const;

    // Elements of the array this value holds: a read raises when there is no such element; a
    // write makes the value an array when it is none, copies a shared array first and grows it.
    Value At(int32_t index) const;
    Value At(const Value& index) const { return At(index.ToInt32()); }
    // array_length's answer, made inline: the array's length, 0 for a value that holds none.
    int32_t Length() const
    {
        return m_value.Kind() == VALUE_ARRAY && m_value.AsArray() ? m_value.AsArray()->m_length : 0;
    }
    void SetAt(int32_t index, const Value& element);
    void SetAt(const Value& index, const Value& element) { SetAt(index.ToInt32(), element); }

    Value& operator+=(const Value& b);
    Value& operator-=(const Value& b);
    Value& operator*=(const Value& b);
    Value& operator/=(const Value& b);
    Value& operator%=(const Value& b) { return Compound(&ModSlow, b); }

private:
    friend union ImmortalValue;
    // The immortal holder of a string literal (script/Literals.h): made at compile time.
    constexpr Value(RefString* immortal, int) : m_value{{.pRefString = immortal}, 0, VALUE_STRING} {}

    // A copy of value with its references, made in place (no unset value first).
    struct CopyTag {};
    Value(const RValue& value, CopyTag) { Take(value); }
    // Holds a copy of value, taking its references; what this held is not released.
    void Take(const RValue& value);
    bool BothReal(const Value& b) const { return m_value.Kind() == VALUE_REAL && b.m_value.Kind() == VALUE_REAL; }
    // The runtime's compound operator for every other pair of kinds, through the slow entry.
    Value& Compound(RValue (*slow)(RValue, RValue), const Value& b);
    // Out of line, and given the values' bits, not their addresses: a temporary whose address
    // no call takes stays out of memory, so the compiler knows the kind of a real it just made
    // and drops that temporary's release test. The operands are lent (the caller keeps them
    // whole, however the call ends); an operator's result comes back with its own references.
    static RValue AddSlow(RValue a, RValue b);
    static RValue SubSlow(RValue a, RValue b);
    static RValue MulSlow(RValue a, RValue b);
    static RValue DivSlow(RValue a, RValue b);
    static RValue ModSlow(RValue a, RValue b);
    static bool TruthSlow(RValue value);
    static double ToRealSlow(RValue value);
    static int32_t ToInt32Slow(RValue value);
    static int64_t ToInt64Slow(RValue value);

    RValue m_value;
};

// The kind makers.
Value Real(double d);
Value Int64(int64_t i);
Value Bool(bool b);
Value String(const char* text);
// A finite real in fixed notation with at most that many decimals, trailing zeros and a bare point
// dropped, in a buffer of its own size (the formatting built-in's area is too small for large
// reals): 2.5e-7 with ten gives "0.00000025", 1e300 its 301 digits.
Value DecimalText(double number, int decimals);
Value Undefined();
// An object value: self or other handed on as a value, a struct the runtime made.
Value Object(PTObjectBase* object);

// The left operand by value: a temporary (an argument, a result) becomes the result in place.
Value operator+(Value a, const Value& b);
Value operator-(Value a, const Value& b);
Value operator*(Value a, const Value& b);
Value operator/(Value a, const Value& b);
Value operator%(Value a, const Value& b);

// Two numbers compared as the runtime compares two reals (equal within the math epsilon): 0 equal,
// -1 less, 1 greater; no values made, for loops over numbers of the runtime's own.
inline int CompareReals(double a, double b)
{
    return Compare_Reals(a, b, Compare_GetEpsilon());
}

// PTCompareVal's answer: 0 equal, -1 less, 1 greater or unequal, -2 not comparable; two reals
// inline.
// Lent by their bits (see Value's slow operators).
int CompareSlow(RValue a, RValue b);
inline int Compare(const Value& a, const Value& b)
{
    const RValue* x = a.Raw();
    const RValue* y = b.Raw();
    if (x->Kind() == VALUE_REAL && y->Kind() == VALUE_REAL)
        return Compare_Reals(x->AsReal(), y->AsReal(), Compare_GetEpsilon());
    return CompareSlow(*x, *y);
}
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

// ---- inline bodies ----

inline void Value::Take(const RValue& value)
{
    m_value = value;
    // The kind compared outright: the release that mostly follows (a copy's end) tests the same
    // kind again, and the compiler joins the two tests. A mask of the kind word's low bits in
    // front kept them apart (see RValue_Free).
    switch (value.Kind()) {
    case VALUE_STRING:
        if (RefString* holder = value.AsRefString()) ++holder->m_refCount;
        break;
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = value.AsArray()) {
            ++array->m_refCount;
            Array_StampOwner(array);
        }
        break;
    default:
        break;
    }
}

inline Value& Value::operator=(const Value& other)
{
    // References first, release second: safe when other lives inside what this value owns.
    Value copy(other);
    return *this = static_cast<Value&&>(copy);
}

inline Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other) {
        RValue_Free(&m_value);
        m_value = other.m_value;
        RValue_MakeUnset(&other.m_value);
    }
    return *this;
}

inline Value Value::At(int32_t index) const
{
    // A checked read stamps the array's owner, which is bookkeeping, not a change of value.
    return CopyOf(RValue_ArrayGetChecked(const_cast<RValue*>(&m_value), index));
}

inline Value Value::CopyOf(const RValue* value)
{
    return Value(*value, CopyTag{});
}

inline Value Value::Adopt(RValue* value)
{
    Value adopted;
    adopted.m_value = *value;
    RValue_MakeUnset(value);
    return adopted;
}

inline void Value::MoveTo(RValue* out)
{
    RValue_Free(out);
    // A result is mostly made just before it is handed on.
    detail::CopyFields(out, m_value);
    RValue_MakeUnset(&m_value);
}

inline Value::operator bool() const
{
    // Bools are the doubles 0 and 1.
    const RValueKind kind = m_value.Kind();
    return kind == VALUE_REAL || kind == VALUE_BOOL ? m_value.AsReal() > 0.5 : TruthSlow(m_value);
}

inline Value& Value::Compound(RValue (*slow)(RValue, RValue), const Value& b)
{
    // The result is taken before the old value goes: b may be this value.
    const RValue result = slow(m_value, b.m_value);
    RValue_Free(&m_value);
    m_value = result;
    return *this;
}

// A real result keeps the left operand's flags, as the compound operators keep them.
inline Value& Value::operator+=(const Value& b)
{
    if (!BothReal(b)) return Compound(&AddSlow, b);
    m_value.UpdateReal(m_value.AsReal() + b.m_value.AsReal());
    return *this;
}

inline Value& Value::operator-=(const Value& b)
{
    if (!BothReal(b)) return Compound(&SubSlow, b);
    m_value.UpdateReal(m_value.AsReal() - b.m_value.AsReal());
    return *this;
}

inline Value& Value::operator/=(const Value& b)
{
    // The runtime divides two reals as they are: by zero too.
    if (!BothReal(b)) return Compound(&DivSlow, b);
    m_value.UpdateReal(m_value.AsReal() / b.m_value.AsReal());
    return *this;
}

inline Value& Value::operator*=(const Value& b)
{
    if (!BothReal(b)) return Compound(&MulSlow, b);
    m_value.UpdateReal(m_value.AsReal() * b.m_value.AsReal());
    return *this;
}

namespace detail {

// The real result of an operator on two reals, with the left operand's flags as the compound
// operators keep them, made in the result itself: built in the left operand and then moved,
// its payload would be read back whole right after its store, and wait for it.
inline Value RealLike(const Value& left, double d)
{
    Value result;
    RValue_MakeReal(result.Raw(), d);
    result.Raw()->flags = left.Raw()->flags;
    return result;
}

inline bool BothReal(const Value& a, const Value& b)
{
    return a.Raw()->Kind() == VALUE_REAL && b.Raw()->Kind() == VALUE_REAL;
}

// The remainder of two reals as the runtime's operator gives it (fmod's, with the dividend's
// sign), b not 0: two whole numbers that fit 32 bits (a counter % 60) take the integer
// remainder, which is exact and the same number, the rest fmod.
inline double RealRemainder(double a, double b)
{
    if (a > -2147483648.0 && a < 2147483648.0 && b > -2147483648.0 && b < 2147483648.0) {
        const int32_t whole = int32_t(a);
        const int32_t divisor = int32_t(b);
        // A divisor of -1 leaves 0 for every dividend; the division itself would trap for the
        // most negative one.
        if (double(whole) == a && double(divisor) == b && divisor != -1)
            return std::copysign(double(whole % divisor), a);
    }
    return std::fmod(a, b);
}

} // namespace detail

inline Value operator+(Value a, const Value& b)
{
    if (detail::BothReal(a, b)) return detail::RealLike(a, a.Raw()->AsReal() + b.Raw()->AsReal());
    a += b;
    return a;
}

inline Value operator-(Value a, const Value& b)
{
    if (detail::BothReal(a, b)) return detail::RealLike(a, a.Raw()->AsReal() - b.Raw()->AsReal());
    a -= b;
    return a;
}

inline Value operator*(Value a, const Value& b)
{
    if (detail::BothReal(a, b)) return detail::RealLike(a, a.Raw()->AsReal() * b.Raw()->AsReal());
    a *= b;
    return a;
}

inline Value operator/(Value a, const Value& b)
{
    if (detail::BothReal(a, b)) return detail::RealLike(a, a.Raw()->AsReal() / b.Raw()->AsReal());
    a /= b;
    return a;
}

inline Value operator%(Value a, const Value& b)
{
    // A remainder by zero is the runtime's to report.
    if (detail::BothReal(a, b) && b.Raw()->AsReal() != 0.0)
        return detail::RealLike(a, detail::RealRemainder(a.Raw()->AsReal(), b.Raw()->AsReal()));
    a %= b;
    return a;
}

inline Value Real(double d)
{
    Value v;
    RValue_MakeReal(v.Raw(), d);
    return v;
}

inline Value Int64(int64_t i)
{
    Value v;
    RValue_MakeInt64(v.Raw(), i);
    return v;
}

inline Value Bool(bool b)
{
    Value v;
    RValue_MakeBool(v.Raw(), b);
    return v;
}

inline Value String(const char* text)
{
    Value v;
    RValue_MakeString(v.Raw(), text);
    return v;
}

inline Value Undefined()
{
    Value v;
    RValue_MakeUndefined(v.Raw());
    return v;
}

inline Value Object(PTObjectBase* object)
{
    // Objects carry no count; the value stands for the object as self does.
    Value v;
    RValue_MakeObject(v.Raw(), object);
    return v;
}

} // namespace twl
