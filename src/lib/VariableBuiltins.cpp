#include "lib/VariableBuiltins.h"

// Built-in variables of the global object (room and the like) are read through their getters
// here: the core's generic reader serves the built-in variables of instances only, and on the
// global object a small built-in id would otherwise be read as a member id. Built-in variables of
// instances are never run with the global object as their self.
//
// variable_struct_remove takes the entry out of the member map with backward-shift deletion
// (the map probes Robin Hood style, so every later entry of the run moves back one slot) and
// gives the member's node back to the node pool once its value is released (a slot of the map's own
// block stays with the map).


#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/BuiltinVariables.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "core/WithIterator.h"
#include "lib/MathInternal.h"

namespace {

constexpr BuiltinFunctionRow kVariableFunctions[] = {
    {"variable_global_exists", F_VariableGlobalExists, 1, 0},
    {"variable_global_get", F_VariableGlobalGet, 1, 0},
    {"variable_global_set", F_VariableGlobalSet, 2, 0},
    {"variable_instance_exists", F_VariableInstanceExists, 2, 0},
    {"variable_instance_get", F_VariableInstanceGet, 2, 0},
    {"variable_instance_set", F_VariableInstanceSet, 3, 0},
    {"variable_instance_get_names", F_VariableInstanceGetNames, 1, 0},
    {"variable_instance_names_count", F_VariableInstanceNamesCount, 1, 0},
    {"variable_struct_exists", F_VariableInstanceExists, 2, 0},
    {"variable_struct_get", F_VariableInstanceGet, 2, 0},
    {"variable_struct_set", F_VariableInstanceSet, 3, 0},
    {"variable_struct_set_pre", F_VariableStructSetPre, 3, 0},
    {"variable_struct_set_post", F_VariableStructSetPost, 3, 0},
    {"variable_struct_get_names", F_VariableInstanceGetNames, 1, 0},
    {"variable_struct_names_count", F_VariableInstanceNamesCount, 1, 0},
    {"variable_struct_remove", F_VariableStructRemove, 2, 0},
};

// The object a target argument names: an object value itself, or the first instance of a target
// number; null when there is none.
PTObjectBase* ResolveTarget(PTObjectBase* self, PTObjectBase* other, const RValue* args)
{
    if (args[0].Kind() == VALUE_OBJECT) return args[0].AsObject();
    return GetFirstInstanceOf(self, other, PTGetInt32(args, 0));
}

// A built-in variable's id first, then a named one's; -1 for a name nobody uses. Only writers
// add names.
int32_t VariableId(const char* name, bool add)
{
    const int32_t builtin = FindBuiltinVariable(name);
    if (builtin >= 0) return builtin;
    return add ? Code_Variable_FindOrAdd(name) : Code_Variable_Find(nullptr, name);
}

// VariableId of the name argument at index: a string's holder keeps a named id once found
// (Code_Variable_FindHeld), so a by-name read on a hot path hashes no text.
int32_t VariableIdOfArgument(const RValue* args, int index, bool add)
{
    const int32_t held = Code_Variable_FindHeld(&args[index]);
    if (held >= 0) return held;
    if (held == VARIABLE_HELD_NOBODY && !add) return -1;
    return VariableId(PTGetString(args, index), add);
}

bool IsUserMember(const PTObjectBase* object, int32_t id)
{
    return id >= BuiltinVariable_Count() && object != GlobalObject;
}

RValue* OwnMember(PTObjectBase* object, int32_t id)
{
    if (object->m_slots && id >= 0 && id < object->m_slotCount) return &object->m_slots[id];
    if (!object->m_variables) return nullptr;
    RValue** node = VariableMap_Find(object->m_variables, id);
    return node ? *node : nullptr;
}

void UnsetBecomesUndefined(RValue* result)
{
    if (result->Kind() == VALUE_UNSET) RValue_MakeUndefined(result);
}

void ReadVariable(PTObjectBase* object, int32_t id, RValue* result)
{
    if (!IsUserMember(object, id)) {
        Variable_GetValueObject(object, id, ARRAY_INDEX_NONE, result);
        return UnsetBecomesUndefined(result);
    }
    PTObjectBase* holder = object;
    RValue* member = OwnMember(object, id);
    if (!member && object->m_prototype) {
        holder = object->m_prototype;
        member = OwnMember(holder, id);
    }
    if (!member) return;
    // An array read out of the member is stamped as the holder's.
    CurrentSelfScope owner(holder);
    RValue_GetElement(result, member, object, ARRAY_INDEX_NONE, false, false);
    UnsetBecomesUndefined(result);
}

bool InheritsAccessor(const PTObjectBase* object, int32_t id)
{
    if (!object->m_prototype) return false;
    const RValue* inherited = OwnMember(object->m_prototype, id);
    return inherited && RValue_IsAccessor(inherited);
}

// What the store is about to replace: the member's own value (a prototype's plain member is
// not replaced, the struct gains its own), or what the accessor the prototype holds reads.
void ReadOwnVariable(PTObjectBase* object, int32_t id, RValue* result)
{
    if (!IsUserMember(object, id)) {
        Variable_GetValueObject(object, id, ARRAY_INDEX_NONE, result);
        return UnsetBecomesUndefined(result);
    }
    if (const RValue* member = OwnMember(object, id)) {
        RValue_Copy(result, member);
    } else if (InheritsAccessor(object, id)) {
        return ReadVariable(object, id, result);
    }
    UnsetBecomesUndefined(result);
}

// The runtime's whole-member store, as a compiled member write makes it: an accessor the
// prototype holds (a sequence object's or a curve's properties) takes the write through its
// setter rather than being shadowed by an own member no reader looks at; built-in variables go
// to their setters, and the rollback layer's rule on managed instances applies.
void StoreVariable(PTObjectBase* object, int32_t id, const RValue* value)
{
    Variable_SetValueObject(object, id, ARRAY_INDEX_NONE, value);
}

// The shared check of the setters, after the target is resolved: the id to store under, or
// false when there is nothing to store to (after the internal-name error where that applies).
// nameValue, when there is one, is the value whose text name is: the id its string keeps is
// taken, or the id found is kept in it.
bool PrepareStore(const PTObjectBase* object, const char* name, int32_t* id, const RValue* nameValue = nullptr)
{
    if (Variable_IsInternalName(name)) {
        Error_RaiseMessage("illegal to use internal names (names that start with @@)");
        return false;
    }
    if (!object) return false;
    if (nameValue && (*id = Code_Variable_KeptId(nameValue)) >= 0) return true;
    *id = VariableId(name, true);
    if (nameValue) Code_Variable_Keep(nameValue, *id);
    return true;
}

bool ExistsInObjectById(PTObjectBase* object, int32_t id)
{
    if (id < 0) return false;
    if (object->m_kind == OBJECT_KIND_INSTANCE) {
        OwnedValue value;
        Variable_GetValueObject(object, id, ARRAY_INDEX_NONE, value.get());
        return value.get()->Kind() != VALUE_UNSET;
    }
    return OwnMember(object, id) || (object->m_prototype && OwnMember(object->m_prototype, id));
}

bool ExistsInObject(PTObjectBase* object, const char* name)
{
    return ExistsInObjectById(object, VariableId(name, false));
}

// Any live object of a target number that holds the variable; the global object stands for
// itself.
bool ExistsInTarget(PTObjectBase* self, PTObjectBase* other, int32_t target, const char* name)
{
    if (target == TARGET_GLOBAL) return GlobalObject && ExistsInObject(GlobalObject, name);
    RValue targetValue;
    RValue_MakeReal(&targetValue, double(target));
    PTObjectBase* visited = self;
    PTObjectBase* visitedOther = other;
    for (WithLoop loop(&visited, &visitedOther, &targetValue); loop.Valid(); loop.Next()) {
        if (!visited) continue;
        if (visited->m_kind == OBJECT_KIND_INSTANCE && !Instance_IsActive(visited)) continue;
        if (ExistsInObject(visited, name)) return true;
    }
    return false;
}

// Built-in globals through their getters, named globals as members of the global object.
bool ReadGlobal(int32_t id, RValue* result)
{
    if (!GlobalObject) return false;
    if (id < BuiltinVariable_Count()) {
        RValue_Free(result);
        RValue_MakeUnset(result);
        return !BuiltinVariable_IsInstance(id) && GetBuiltinVariable(GlobalObject, id, ARRAY_INDEX_NONE, result);
    }
    return Variable_GetValueObject(GlobalObject, id, ARRAY_INDEX_NONE, result);
}

void RemoveMember(PTObjectBase* object, const char* name)
{
    if (!object) return;
    const int32_t id = VariableId(name, false);
    VariableMap* map = object->m_variables;
    if (id < 0 || !map) return;
    RValue** field = VariableMap_Find(map, id);
    if (!field) {
        // A name that is also a built-in variable's may live in the map under its named id.
        const int32_t named = Code_Variable_Find(nullptr, name);
        if (named >= 0 && named != id) field = VariableMap_Find(map, named);
    }
    if (!field) return;
    RValue_Free(*field);
    RValue_MakeUndefined(*field);
    VariableMap_RemoveAt(map, uint32_t(reinterpret_cast<VariableMapEntry*>(field) - map->entries));
}

enum class SetResult { None, Stored, Previous };

void SetVariable(RValue* result, PTObjectBase* self, PTObjectBase* other, RValue* args, SetResult form)
{
    PTObjectBase* object = ResolveTarget(self, other, args);
    int32_t id = -1;
    if (!PrepareStore(object, PTGetString(args, 1), &id, &args[1])) return;
    if (form == SetResult::Previous) ReadOwnVariable(object, id, result);
    StoreVariable(object, id, &args[2]);
    if (form == SetResult::Stored) RValue_Copy(result, &args[2]);
}

} // namespace

void VariableBuiltins_Register()
{
    Function_AddTable(kVariableFunctions);
}

void VariableSet_Fast(PTObjectBase* self, PTObjectBase* other, const RValue* target, const char* name,
                      const RValue* value)
{
    PTObjectBase* object = ResolveTarget(self, other, target);
    int32_t id = -1;
    if (PrepareStore(object, name, &id)) StoreVariable(object, id, value);
}

void VariableStructRemove_Fast(PTObjectBase* self, PTObjectBase* other, const RValue* target, const char* name)
{
    RemoveMember(ResolveTarget(self, other, target), name);
}

// ---- Globals ----

TWL_BUILTIN(F_VariableGlobalExists)
{
    const int32_t id = VariableId(PTGetString(args, 0), false);
    OwnedValue value;
    Math_SetBool(result, id >= 0 && ReadGlobal(id, value.get()) && value.get()->Kind() != VALUE_UNSET);
}

TWL_BUILTIN(F_VariableGlobalGet)
{
    const char* name = PTGetString(args, 0);
    if (FindBuiltinVariable(name) >= 0) return;
    const int32_t id = Code_Variable_Find(nullptr, name);
    if (id < 0 || !GlobalObject) return;
    Variable_GetValueObject(GlobalObject, id, ARRAY_INDEX_NONE, result);
    UnsetBecomesUndefined(result);
}

TWL_BUILTIN(F_VariableGlobalSet)
{
    const char* name = PTGetString(args, 0);
    if (FindBuiltinVariable(name) >= 0) return;
    Variable_SetGlobal(Code_Variable_FindOrAdd(name) - VARIABLE_ID_FIRST_NAMED, ARRAY_INDEX_NONE, &args[1]);
}

// ---- Instances and structs ----

TWL_BUILTIN(F_VariableInstanceExists)
{
    if (args[0].Kind() == VALUE_OBJECT) {
        PTObjectBase* object = args[0].AsObject();
        const int32_t id = VariableIdOfArgument(args, 1, false);
        return Math_SetBool(result, object && ExistsInObjectById(object, id));
    }
    const int32_t target = PTGetInt32(args, 0);
    Math_SetBool(result, ExistsInTarget(self, other, target, PTGetString(args, 1)));
}

TWL_BUILTIN(F_VariableInstanceGet)
{
    PTObjectBase* object = ResolveTarget(self, other, args);
    if (!object) return;
    const int32_t id = VariableIdOfArgument(args, 1, false);
    if (id >= 0) ReadVariable(object, id, result);
}

TWL_BUILTIN(F_VariableInstanceSet)
{
    SetVariable(result, self, other, args, SetResult::None);
}

TWL_BUILTIN(F_VariableStructSetPre)
{
    SetVariable(result, self, other, args, SetResult::Stored);
}

TWL_BUILTIN(F_VariableStructSetPost)
{
    SetVariable(result, self, other, args, SetResult::Previous);
}

TWL_BUILTIN(F_VariableInstanceGetNames)
{
    PTObjectBase* object = ResolveTarget(self, other, args);
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_owner = CurrentSelf;
    RValue_Free(result);
    RValue_MakeArray(result, array);
    const VariableMap* map = object ? object->m_variables : nullptr;
    if (!map || map->count == 0 || !Array_Grow(array, map->count)) return;
    int32_t next = 0;
    VariableMap_ForEach(map, [&](int32_t id, RValue*) {
        if (next < array->m_length) RValue_MakeString(&array->m_items[next++], Code_Variable_GetName(nullptr, id));
    });
}

TWL_BUILTIN(F_VariableInstanceNamesCount)
{
    PTObjectBase* object = ResolveTarget(self, other, args);
    if (!object) return Math_SetReal(result, -1.0);
    Math_SetReal(result, object->m_variables ? double(object->m_variables->count) : 0.0);
}

TWL_BUILTIN(F_VariableStructRemove)
{
    PTObjectBase* object = ResolveTarget(self, other, args);
    if (object) RemoveMember(object, PTGetString(args, 1));
}
