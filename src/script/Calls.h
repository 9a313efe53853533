#pragma once
// Calls from compiled code: another compiled function directly, a function link through the
// runtime's tables (built-ins by index, so their argument errors name them), a method value,
// a method held in a member; method values; `new`.
//
// Arguments are Values the caller keeps; the callee borrows them and must not change them.

#include <type_traits>

#include "core/ObjectBase.h"
#include "script/Links.h"
#include "script/Value.h"

namespace twl {

// The untyped calls the templates below pack their arguments for.
Value CallCompiled(CompiledFunction function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
Value CallFunction(const Function& function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
Value CallMethodOf(const Value& callee, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
Value CallMemberOf(const Value& object, const Name& name, PTObjectBase* self, int argc, RValue** args);
Value NewOf(const RValue* constructor, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);

// A null-terminated array of pointers to the arguments, as compiled functions take them.
template <class... A>
struct ArgumentList {
    static_assert((std::is_same_v<A, Value> && ...), "script arguments are Values");
    explicit ArgumentList(const A&... args) : pointers{const_cast<RValue*>(args.raw())..., nullptr} {}
    static constexpr int count = int(sizeof...(A));
    RValue* pointers[sizeof...(A) + 1];
};

// function(args) where function is a compiled function of this program.
template <class... A>
Value Call(CompiledFunction function, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallCompiled(function, self, other, list.count, list.pointers);
}

// A function by name: a built-in, a script or an extension function.
template <class... A>
Value Call(const Function& function, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallFunction(function, self, other, list.count, list.pointers);
}

// callee(args), where callee holds a method value (or a number naming a function). A bound
// method runs on its own self.
template <class... A>
Value CallMethod(const Value& callee, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallMethodOf(callee, self, other, list.count, list.pointers);
}

// object.name(args): an unbound method runs with the object as self; other is the caller's self.
template <class... A>
Value CallMember(const Value& object, const Name& name, PTObjectBase* self, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallMemberOf(object, name, self, list.count, list.pointers);
}

// Method values: unbound (the caller's self runs it), or bound to an object.
Value Method(CompiledFunction function);
Value Method(CompiledFunction function, PTObjectBase* boundSelf);
Value Method(CompiledFunction function, const Value& boundSelf);
// A method value of a function link (a built-in becomes a function object); undefined for a
// name found nowhere.
Value Method(const Function& function);

// new constructor(args): a struct whose prototype is the constructor's statics struct, built by
// the constructor running with it as self and the caller's self as other.
template <class... A>
Value New(const Function& constructor, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    const Value id = Real(constructor.id());
    return NewOf(id.raw(), self, other, list.count, list.pointers);
}
template <class... A>
Value New(const Value& constructor, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    return NewOf(constructor.raw(), self, other, list.count, list.pointers);
}

} // namespace twl
