#pragma once
// Struct and array literals: { name: value, ... } and [value, ...].

#include <initializer_list>

#include "script/Links.h"
#include "script/Value.h"

namespace twl {

struct Member {
    const Name& name;
    Value value;
};

// A new struct with those members, in that order.
Value Struct(std::initializer_list<Member> members);
// A new array of those elements, made by the runtime's array-literal operator: a literal starts
// out shared, so the first write through a variable that holds it copies it.
Value Array(std::initializer_list<Value> elements);

} // namespace twl
