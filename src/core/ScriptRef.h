#pragma once
// CScriptRef: a method or function value (object kind 3), and the callable-value test.
//
// Invariant: at most one of the three entries (bytecode code, built-in, compiled function) is
// what a call runs; a method with none is an empty method value. The bound self, when set, is an
// object value (kind 6); the enclosing scope is an object value or unset.

#include <cstdint>

#include "core/ObjectBase.h"
#include "core/RValue.h"

class CCode;

// instanceof: 1 is an instance, 2 the left-hand side is not an object, anything else not one.
using InstanceTestHook = int (*)(PTObjectBase* function, const RValue* tested);
// new: (result, function object, self, argument count - 1, the arguments after the first).
using ConstructHook = void (*)(RValue* result, PTObjectBase* function, PTObjectBase* self, int argc, RValue* args);

class CScriptRef : public PTObjectBase {
public:
    // Registered, kind 3, the shared method prototype.
    explicit CScriptRef(int32_t slotCount = 0, uint32_t defaultKind = VALUE_UNSET);
    ~CScriptRef() override;

    CCode* m_callCode = nullptr;
    BuiltinFunction m_callBuiltin = nullptr;
    CompiledFunction m_callCompiled = nullptr;
    RValue m_enclosingScope;
    RValue m_boundSelf;
    PTObjectBase* m_static = nullptr;
    InstanceTestHook m_hasInstance = nullptr;
    ConstructHook m_construct = nullptr;
    const char* m_functionName = nullptr;
    // As a constructor: how many members the last struct it built had when its constructor
    // returned, or the room the constructor reserved for it if that was more (at most
    // CONSTRUCTED_SLOTS_MOST). The next struct it builds gets a slot of its map's block for each,
    // so that members made in the same order lie in the same slots.
    uint32_t m_builtMembers = 0;
};

// The most slots a constructor's remembered member count gives a new struct's map (a map block
// of 128 slots is 3 KB and still pooled).
constexpr uint32_t CONSTRUCTED_SLOTS_MOST = 128;

// The one shared prototype of method values (class "[[Method]]"), made on first use.
PTObjectBase* GetMethodPrototype();

// A new method object that copies every field of method, bound to boundSelf instead (null: not
// bound).
CScriptRef* ScriptRef_Rebind(const CScriptRef* method, PTObjectBase* boundSelf);

// True for a method object value, and for a number naming a built-in (0 to the built-in count
// - 1) or an existing script (100000 + its index).
bool RValue_IsCallableFunction(const RValue* value);

// The number of built-in functions. Until the built-in table exists, set by its owner.
int32_t Function_BuiltinCount();
void Function_SetBuiltinCount(int32_t count);
