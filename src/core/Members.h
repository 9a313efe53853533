#pragma once
// Named members: lookup, put and delete through an object's hooks and prototype chain, accessor
// pairs, the "Arguments" and "Array" objects, the makers of plain, function and error objects,
// the call of a function object, and the text form of a struct.
//
// Invariants:
// - A hook is found by walking from the object along its prototype chain to the first object
//   that has it, and is then applied to the object the lookup started from. An object whose
//   chain carries no hook at all is served by the standard hook.
// - A get-own hook hands out a borrowed 16-byte copy of the member (no reference taken): the
//   member lives in its object, and a caller that keeps the value copies it with references.
// - A member holding undefined counts as absent for the put and can-put rules.
// - An accessor pair is an object of kind 2 with two slots: 0 the getter, 1 the setter, each an
//   accessor value (kind 11) holding a function object, or unset.
// - "Arguments" and "Array" objects keep their element object in slot 1; the element object's
//   slot count is the length and its slot capacity the room allocated.
// - Every store into an object happens with that object (or, for calls, self) pushed on the
//   collector's parent stack.

#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/ScriptRef.h"
#include "core/Hook.h"

// What the protocol's calls report: done, the conversion or put failed, or an exception is being
// unwound to a bytecode handler.
enum JSStatus : int {
    JS_STATUS_DONE = 0,
    JS_STATUS_FAILED = 1,
    JS_STATUS_UNWINDING = 2,
};

// Results of a put hook.
enum JSPutResult : int {
    JS_PUT_REJECTED = 0,
    JS_PUT_DONE = 1,
    JS_PUT_REJECTED_THROW = 2,
};

// Member attribute bits of RValue::flags.
constexpr uint32_t MEMBER_ENUMERABLE = 1;
constexpr uint32_t MEMBER_CONFIGURABLE = 2;
constexpr uint32_t MEMBER_WRITABLE = 4;

// The form of getter and setter that a function object carries as a pointer member
// "[[Call_Cpp_Builtin]]": (self, 0, value read or written).
using CppAccessorFunction = void (*)(PTObjectBase* self, int argc, RValue* value);

// Puts the standard hooks and the struct text into the object model's hook table; start-up
// calls it before any object is made.
void Members_InstallHooks();

// Lookup and store.
void JS_GetOwnProperty(PTObjectBase* object, RValue* out, const char* name);
void JS_GetProperty(PTObjectBase* object, RValue* out, const char* name);
int JS_Put(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject);
void JS_DeleteProperty(PTObjectBase* object, RValue* out, const char* name, bool strict);
bool JS_CanPut(PTObjectBase* object, const char* name);
// JS_GetProperty with accessor getters run; out is owned (released first, then a copy with
// references or the getter's result).
void VM_GetProperty(PTObjectBase* object, RValue* out, const char* name);
void VM_PutProperty(PTObjectBase* object, RValue* value, const char* name, bool throwOnReject);

// The object's own member through the first get-own hook on its chain (borrowed, unset when
// absent).
void Members_GetOwn(PTObjectBase* object, RValue* out, const char* name);
// The object's put through the first put hook on its chain.
int Members_Put(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject);

// 1 when out was set (a copy with references), 0 otherwise.
int JS_ArrayGet(const RValue* objectValue, const RValue* key, RValue* out);
void JS_ArgumentsGetOwnProperty(PTObjectBase* object, RValue* out, const char* name);
void JS_ArgumentsPut(PTObjectBase* object, RValue* value, const char* name);
void JS_ArrayObjectPut(PTObjectBase* object, RValue* value, const char* name);
bool JS_ArraySetIndex(PTObjectBase* elements, int32_t index, const RValue* value);

// Accessor pairs: out is owned by the caller (released first).
void JS_CallAccessorGetter(PTObjectBase* self, RValue* out, const RValue* accessor);
void JS_CallAccessorSetter(PTObjectBase* self, RValue* value, const RValue* accessor);
bool RValue_IsAccessorPair(const RValue* value);

// Makers; out is released first and becomes an object value holding the new object.
void JS_CreateObject(RValue* out);
PTObjectBase* JS_CreateFunctionObject(BuiltinFunction function, int32_t length, bool constructor);
void JS_MakeError(const char* name, PTObjectBase* errorPrototype, RValue* out, int argc, const RValue* args);
void JS_MakeArgumentsObject(RValue* out, PTObjectBase* function, int argc, const RValue* args, bool strict);

// The prototype that script preparation gives function objects; null until it has run.
extern PTObjectBase* FunctionPrototype;
// Forgets the prototypes that the global roots keep (the collector's release of the roots).
void Members_ReleaseRoots();

// The instance test that function objects carry: 1 an instance, 0 not, 2 the function's
// prototype member is not an object.
int JS_HasInstance(PTObjectBase* function, const RValue* value);

// Calls a function object: a bound self replaces self. Returns JS_STATUS_UNWINDING when an
// exception is being unwound to a bytecode handler, else JS_STATUS_DONE.
int JS_CallFunction(PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* function, int argc,
                    RValue* args);
// The same with self kept whatever the function is bound to: construction runs the constructor
// on the new struct without touching the shared function object.
int JS_CallFunctionAs(PTObjectBase* self, PTObjectBase* other, RValue* result, PTObjectBase* function, int argc,
                      RValue* args);
// 1 when value is not a method; otherwise the call's status, with self as self and other.
int CallMethodIfFunction(PTObjectBase* self, RValue* result, const RValue* value, int argc, RValue** args);
bool Object_IsMethod(const PTObjectBase* object);

// How a call of a method value runs the method's bytecode (its m_callCode): the interpreter
// installs it. Null: no interpreter, and such a method runs nothing.
struct MethodCodeHooks {
    // Runs method's code for self (already its bound self where the call takes that) and other,
    // with argc arguments (moved into the activation and back); result is the caller's.
    Optional<void(PTObjectBase* self, PTObjectBase* other, RValue* result, CScriptRef* method, int argc,
                  RValue* args)>
        run;

    TWL_HOOK_FIELDS(run)
};
MethodCodeHooks& Members_MethodCodeHooks();

// What the protocol needs of instances, which belong to the runner: it installs these hooks at
// start-up. Until then no instance exists, and a target iteration finds only self (-1), other
// (-2) and global (-5).
struct InstanceHooks {
    // The first instance that the iteration over target reaches, or null.
    Required<PTObjectBase*(PTObjectBase* self, PTObjectBase* other, int32_t target)> firstInstance;
    Required<int32_t(const PTObjectBase* instance)> instanceId;

    TWL_HOOK_FIELDS(firstInstance, instanceId)
};
InstanceHooks& Members_InstanceHooks();
PTObjectBase* GetFirstInstanceOf(PTObjectBase* self, PTObjectBase* other, int32_t target);
// The instance's id; -4 (noone) while no runner has installed its hooks.
int32_t Instance_IdOf(const PTObjectBase* instance);

// "{ name : value, ... }" in the variable map's order; the "toString" of method statics, of the
// script exception struct and of several runner struct classes.
TWL_BUILTIN(StructToString);
