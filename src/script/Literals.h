#pragma once
// Literals: { name: value, ... }, [value, ...] and "text".
//
// A string literal written "text"_s is a Value made at compile time and held for the whole run
// by an immortal holder: no allocation, no reference taken, however often the code runs
// (`how == "raise"_s` in a loop allocates nothing). Its holder borrows text of static storage
// and starts with a reference count no run can bring to zero, so copies and releases of it
// balance like those of any string and the holder is never freed.

#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "script/Calls.h"
#include "script/Links.h"
#include "script/Value.h"
#include "script/Variables.h"

namespace twl {

struct Member {
    const Name& name;
    const Value& value;
};

// A new struct with those members, in that order.
Value Struct(std::initializer_list<Member> members);

// One method member of a constructor's table: the member's name and the compiled function it
// runs. A constructor keeps its table as one constant array.
struct MethodMember {
    const Name& name;
    CompiledFunction function;
};

// Sets each member of the table on the target, in table order, to a method of its function
// bound to the target (each call makes new method values). The member map is sized for them
// once, before the first is set.
void SetMethodsOf(Target target, const MethodMember* table, int count);
template <int N>
void SetMethods(Target target, const MethodMember (&table)[N])
{
    SetMethodsOf(target, table, N);
}

// A new array of those elements, made by the runtime's array-literal operator: a literal starts
// out shared, so the first write through a variable that holds it copies it.
Value ArrayOf(int count, RValue** elements);
template <class... E>
Value Array(const E&... elements)
{
    ArgumentList<E...> list(elements...);
    return ArrayOf(list.count, list.pointers);
}

// The text of a string literal, as a template argument.
template <size_t N>
struct LiteralText {
    constexpr LiteralText(const char (&text)[N]) // NOLINT: made from the literal itself
    {
        for (size_t i = 0; i < N; ++i) chars[i] = text[i];
    }
    char chars[N];
};

// The holder of one literal's value; never destroyed.
union ImmortalValue {
    constexpr explicit ImmortalValue(RefString* holder) : value(holder, 0) {}
    ~ImmortalValue() {}
    Value value;
};

// A reference count that no run takes away: the holder lives in static storage.
constexpr int32_t kImmortalReferences = int32_t(1) << 30;

template <LiteralText T>
struct StringLiteral {
    // The holder's text is writable storage of its own, as every holder's is.
    static inline constinit LiteralText<sizeof(T.chars)> text = T;
    static inline constinit RefString holder{text.chars, kImmortalReferences,
                                             int32_t(sizeof(T.chars) - 1) | RefString::BORROWED};
    static inline constinit ImmortalValue value{&holder};
};

inline namespace literals {

// Constant: a reference bound to a literal at namespace scope is set before any code runs, so
// tables made of such references, in any file, never see one unset.
template <LiteralText T>
constexpr const Value& operator""_s()
{
    return StringLiteral<T>::value.value;
}

} // namespace literals

} // namespace twl
