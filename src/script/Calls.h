#pragma once
// Calls from compiled code: another compiled function directly, a function link through the
// runtime's tables (built-ins by index, so their argument errors name them), a method value,
// a method held in a member; method values; `new`.
//
// Arguments are Values the caller keeps; the callee borrows them and must not change them. They
// reach the callee as an array of pointers on the caller's machine stack, never a heap block.
// A call of a compiled function, directly or through a method value that holds one, links no
// more than the callee's own frame.

#include <type_traits>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "script/Links.h"
#include "script/Value.h"

namespace twl {

// A null-terminated array of pointers to the arguments, as compiled functions take them.
template <class... A>
struct ArgumentList {
    static_assert((std::is_same_v<A, Value> && ...), "script arguments are Values");
    explicit ArgumentList(const A&... args) : pointers{const_cast<RValue*>(args.Raw())..., nullptr} {}
    static constexpr int count = int(sizeof...(A));
    RValue* pointers[sizeof...(A) + 1];
};

namespace detail {
// A bitwise copy field by field: one 16-byte read of a value just written a field at a time
// would wait for the stores to retire instead of taking their data.
inline void CopyBits(RValue* to, const RValue* from)
{
    to->v64 = from->v64;
    to->flags = from->flags;
    to->kind = from->kind;
}
} // namespace detail

// The untyped calls the templates below pack their arguments for.
Value CallFunction(const Function& function, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
Value CallMethodOf(const Value& callee, PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
Value CallMemberOf(const Value& object, const Name& name, PTObjectBase* self, int argc, RValue** args);
// new: args[0] is the constructor (a method value or a function id), the rest its arguments.
Value NewOf(PTObjectBase* self, PTObjectBase* other, int argc, RValue** args);
// The function id of a compiled script of this program (100000 + its script index), or -1.
int32_t FunctionIdOf(CompiledFunction script);
// The game's compiled script of this name (as the game's code declares it), or null when the game
// has none: how a library finds the scripts a game gives it to configure it. Defined with the
// compiled-code table (script/CodeTable.cpp), which only programs with compiled code link.
CompiledFunction CompiledScriptNamed(const char* name);

// function(args) where function is a compiled function of this program.
template <class... A>
Value Call(CompiledFunction function, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    Value result = Undefined();
    function(self, other, result.Raw(), list.count, list.pointers);
    return result;
}

// A function by name: a built-in, a script or an extension function. A built-in is called
// through the table from here, one call less on the path most calls take.
template <class... A>
Value Call(const Function& function, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    const int32_t id = function.Id();
    // One named result on every path, so that it is the caller's own: a copy of it on return
    // would read in one piece what the built-in has just written a field at a time.
    Value result = Undefined();
    if (id >= 0 && id < FUNCTION_ID_FIRST_SCRIPT) {
        // The built-in borrows bitwise copies of the arguments, made here where they were made.
        RValue values[sizeof...(A) + 1];
        int at = 0;
        (detail::CopyBits(&values[at++], args.Raw()), ...);
        if (!CallBuiltinDirect(self, other, result.Raw(), list.count, id, sizeof...(A) ? values : nullptr))
            CallBuiltinByIndex(self, other, result.Raw(), list.count, id, list.pointers);
    } else {
        result = CallFunction(function, self, other, list.count, list.pointers);
    }
    return result;
}

// callee(args), where callee holds a method value (or a number naming a function). A bound
// method runs on its own self.
template <class... A>
Value CallMethod(const Value& callee, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallMethodOf(callee, self, other, list.count, list.pointers);
}

// callee(arguments[0], arguments[1], ...): a method call taking its arguments from an array, in
// index order (no arguments for an empty array or a value that is no array). The callee gets
// copies, so it may change the array.
Value CallMethodApply(const Value& callee, PTObjectBase* self, PTObjectBase* other, const Value& arguments);

// object.name(args): an unbound method runs with the object as self; other is the caller's self.
template <class... A>
Value CallMember(const Value& object, const Name& name, PTObjectBase* self, const A&... args)
{
    ArgumentList<A...> list(args...);
    return CallMemberOf(object, name, self, list.count, list.pointers);
}

// Method values: unbound (the caller's self runs it), or bound to an object. A compiled
// script's method carries its statics; finding its script costs the same for every script.
Value Method(CompiledFunction function);
// Whether the value is a method that runs the compiled function (bound or not): a library's code
// that skips a call of a member it knows, when the member still is its own method.
bool IsMethodOf(const Value& value, CompiledFunction function);
Value Method(CompiledFunction function, PTObjectBase* boundSelf);
Value Method(CompiledFunction function, const Value& boundSelf);
// A method value of a function link (a built-in becomes a function object); undefined for a
// name found nowhere.
Value Method(const Function& function);

// new constructor(args): a struct whose prototype is the constructor's statics struct, built by
// the constructor running with it as self and the caller's self as other. The constructor is a
// compiled script of this program, a function link, or a value holding a method.
template <class... A>
Value New(CompiledFunction constructor, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    const Value id = Real(FunctionIdOf(constructor));
    return New(id, self, other, args...);
}
template <class... A>
Value New(const Function& constructor, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    const Value id = Real(constructor.Id());
    return New(id, self, other, args...);
}
template <class... A>
Value New(const Value& constructor, PTObjectBase* self, PTObjectBase* other, const A&... args)
{
    ArgumentList<Value, A...> list(constructor, args...);
    return NewOf(self, other, list.count, list.pointers);
}

} // namespace twl
