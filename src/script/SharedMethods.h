#pragma once
// What a script library's constructors and tables ask of the kit besides the first library's
// forms: methods a constructor shares through its statics struct, and the equality a library
// compares with where a value of any kind may meet a constant.
//
// A shared method is an unbound method value set once on the constructor's statics struct, the
// prototype of every struct the constructor builds: called as a member of any of them, it runs
// with that struct as self (SetMethods binds each method to its target instead).

#include "script/Literals.h"
#include "script/Value.h"
#include "script/Variables.h"

namespace twl {

// Sets each member of the table on the target, in table order, to an unbound method of its
// function. The member map is sized for them once, before the first is set.
void SetSharedMethodsOf(Target target, const MethodMember* table, int count);
template <int N>
void SetSharedMethods(Target target, const MethodMember (&table)[N])
{
    SetSharedMethodsOf(target, table, N);
}

// a == b with the comparison's errors suppressed: a text that reads as no number, an array
// against a number, are unequal where == raises. A comparison with an unset value still
// raises, as every comparison of one does.
bool QuietEqual(const Value& a, const Value& b);

namespace detail {

// The members of a method table set on object, each a method of its function bound to
// boundSelf (null: unbound), the member map sized once for them.
void SetMethodMembers(PTObjectBase* object, const MethodMember* table, int count, PTObjectBase* boundSelf);

} // namespace detail

} // namespace twl
