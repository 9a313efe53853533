// The object built-ins: scripts query and change object definitions (not their instances). An
// index without a definition reads as -1, 0 or "<undefined>" and changes nothing.
#include "asset/ObjectBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"

namespace {

CObject* ObjectArgument(const RValue* args)
{
    return Object_Find(PTGetInt32(args, 0));
}

template <uint32_t Flag>
TWL_BUILTIN(F_ObjectGetFlag)
{
    const CObject* object = ObjectArgument(args);
    RValue_MakeReal(result, object != nullptr && (object->m_flags & Flag) != 0 ? 1 : 0);
}

template <uint32_t Flag>
TWL_BUILTIN(F_ObjectSetFlag)
{
    CObject* object = ObjectArgument(args);
    if (object == nullptr) return;
    if (PTGetBool(args, 1)) {
        object->m_flags |= Flag;
    } else {
        object->m_flags &= ~Flag;
    }
}

template <int32_t CObject::*Field>
TWL_BUILTIN(F_ObjectGetIndex)
{
    const CObject* object = ObjectArgument(args);
    RValue_MakeReal(result, object != nullptr ? object->*Field : -1);
}

template <int32_t CObject::*Field>
TWL_BUILTIN(F_ObjectSetIndex)
{
    if (CObject* object = ObjectArgument(args)) object->*Field = PTGetInt32(args, 1);
}

TWL_BUILTIN(F_ObjectExists)
{
    RValue_MakeReal(result, Object_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_ObjectGetName)
{
    RValue_MakeString(result, Object_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_ObjectGetPhysics)
{
    const CObject* object = ObjectArgument(args);
    RValue_MakeReal(result, object != nullptr && object->m_usesPhysics ? 1 : 0);
}

TWL_BUILTIN(F_ObjectIsAncestor)
{
    const CObject* object = ObjectArgument(args);
    RValue_MakeReal(result, object != nullptr && Object_IsAncestor(*object, PTGetInt32(args, 1)) ? 1 : 0);
}

TWL_BUILTIN(F_ObjectSetParent)
{
    Object_SetParent(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_ObjectAdd)
{
    RValue_MakeReal(result, Object_Add());
}

TWL_BUILTIN(F_ObjectDelete)
{
    RValue_MakeReal(result, 0);
    const int32_t index = PTGetInt32(args, 0);
    if (!Object_Exists(index)) {
        PTError("Trying to delete non-existing object.");
        return;
    }
    RValue_MakeReal(result, Object_Delete(index) ? 1 : 0);
}

TWL_BUILTIN(F_ObjectEventClear)
{
    const CObject* object = ObjectArgument(args);
    if (object == nullptr) return;
    CEvent* event = object->GetOwnEvent(PTGetInt32(args, 1), PTGetInt32(args, 2));
    if (event == nullptr) return;
    // Clearing leaves compiled code in place: the event still runs.
    event->Clear();
    BuildObjectEventLists();
}

TWL_BUILTIN(F_ObjectEventAdd)
{
    g_DebugConsole->Output("object_event_add :: deprecated function\n");
}

const BuiltinFunctionRow kObjectFunctions[] = {
    {"object_exists", F_ObjectExists, 1, 0},
    {"object_get_name", F_ObjectGetName, 1, 0},
    {"object_get_sprite", F_ObjectGetIndex<&CObject::m_spriteIndex>, 1, 0},
    {"object_get_mask", F_ObjectGetIndex<&CObject::m_maskIndex>, 1, 0},
    {"object_get_parent", F_ObjectGetIndex<&CObject::m_parentIndex>, 1, 0},
    {"object_get_solid", F_ObjectGetFlag<OBJECT_SOLID>, 1, 0},
    {"object_get_visible", F_ObjectGetFlag<OBJECT_VISIBLE>, 1, 0},
    {"object_get_persistent", F_ObjectGetFlag<OBJECT_PERSISTENT>, 1, 0},
    {"object_get_physics", F_ObjectGetPhysics, 1, 0},
    {"object_is_ancestor", F_ObjectIsAncestor, 2, 0},
    {"object_set_sprite", F_ObjectSetIndex<&CObject::m_spriteIndex>, 2, 0},
    {"object_set_mask", F_ObjectSetIndex<&CObject::m_maskIndex>, 2, 0},
    {"object_set_solid", F_ObjectSetFlag<OBJECT_SOLID>, 2, 0},
    {"object_set_visible", F_ObjectSetFlag<OBJECT_VISIBLE>, 2, 0},
    {"object_set_persistent", F_ObjectSetFlag<OBJECT_PERSISTENT>, 2, 0},
    {"object_set_parent", F_ObjectSetParent, 2, 0},
    {"object_add", F_ObjectAdd, 0, 0},
    {"object_delete", F_ObjectDelete, 1, 0},
    {"object_event_clear", F_ObjectEventClear, 3, 0},
    {"object_event_add", F_ObjectEventAdd, 4, 0},
};

// Moves the object's family (its instances and its descendants') from the old ancestors' family
// lists to the new ones', and the object from the old parent's children to the new one's, so
// nothing keeps a pointer the old chain would leave dangling.
// In a parent cycle the object is its own ancestor, so the family is copied before any list changes.
void Relink(CObject& object, CObject* parent)
{
    const std::vector<CInstance*> family(object.m_familyInstances.begin(), object.m_familyInstances.end());
    for (CInstance* instance : family)
        for (CObject* above : Object_FamilyListsAbove(instance, object)) above->m_familyInstances.Remove(instance);
    if (object.m_parent != nullptr) object.m_parent->m_children.Remove(uint64_t(uint32_t(object.m_index)));
    object.m_parent = parent;
    if (parent == nullptr) return;
    parent->m_children.Insert(uint64_t(uint32_t(object.m_index)), &object);
    for (CInstance* instance : family)
        for (CObject* above : Object_FamilyListsAbove(instance, object)) above->m_familyInstances.Append(instance);
}

} // namespace

bool Object_IsAncestor(const CObject& object, int32_t ancestor)
{
    // As many steps as there are objects: a parent cycle (which a data file can name) ends the walk.
    const CObject* at = &object;
    for (int32_t steps = 0; steps <= Object_Count(); ++steps) {
        if (at->m_parentIndex == ancestor) return true;
        at = Object_Find(at->m_parentIndex);
        if (at == nullptr) return false;
    }
    return false;
}

void Object_SetParent(int32_t index, int32_t parentIndex)
{
    if (index == parentIndex) return;
    CObject* object = Object_Find(index);
    if (object == nullptr) return;
    object->SetParentEvents();
    if (parentIndex < 0) {
        // The old chain is let go of as well, so nothing is inherited from it any more.
        object->m_parentIndex = -1;
        Relink(*object, nullptr);
        object->InheritEvents();
        BuildObjectEventLists();
        return;
    }
    CObject* parent = Object_Find(parentIndex);
    if (parent == nullptr) {
        PTError("Setting a non-existing parent.");
        object->InheritEvents();
        return;
    }
    if (parent->HasAncestor(index)) {
        PTError("Creating a cycle in the parent relation.");
        object->InheritEvents();
        return;
    }
    object->m_parentIndex = parentIndex;
    Relink(*object, parent);
    // The lists are built from the events the object has once it inherited the new chain's.
    object->InheritEvents();
    BuildObjectEventLists();
}

void RegisterObjectFunctions()
{
    Function_AddTable(kObjectFunctions);
}
