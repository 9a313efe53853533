/*
 * Keeps the built-in variables in a fixed array whose positions are the ids, with a name map for
 * finding an id and two parallel arrays, declared in the header, that compiled code reads
 * directly. Registration appends, so the order of the calls decides the ids, and the instance
 * group must be ended before the first global is added. Reads and writes by id go through one
 * bounds check and then the entry's getter or setter.
 */
#include "core/BuiltinVariables.h"

#include "core/MemoryManager.h"
#include "core/NameHash.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "platform/MessageBox.h"

namespace {

struct BuiltinVariableTable {
    BuiltinVariableEntry entries[BUILTIN_VARIABLE_CAPACITY] = {};
    int32_t count = 0;
    int32_t instanceCount = -1; // -1: the instance group has not ended
    NameHashMap map;
};

BuiltinVariableTable s_variables;

const BuiltinVariableEntry* EntryAt(int32_t index)
{
    return index >= 0 && index < s_variables.count ? &s_variables.entries[index] : nullptr;
}

} // namespace

void AddBuiltinVariable(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter, int32_t /*flag*/)
{
    if (s_variables.count >= BUILTIN_VARIABLE_CAPACITY) {
        const MessageBoxButton ok[] = {{0, "OK"}};
        MessageBox_Show(MessageBoxKind::Error, "Error", "INTERNAL ERROR: Adding too many variables", ok, 1);
        return;
    }
    BuiltinVariableEntry& entry = s_variables.entries[s_variables.count];
    // Cleared for each new id, so a variable added without a table row has no shortcut past its
    // getter and setter.
    g_BuiltinVariableFloatFields[s_variables.count] = 0;
    g_BuiltinVariableRealSetters[s_variables.count] = nullptr;
    MemoryManager::Free(entry.name);
    entry.name = PTStrDup(name ? name : "");
    entry.getter = getter;
    entry.setter = setter;
    entry.canSet = setter != nullptr;
    // The key is the entry's copy, so the caller's name need not outlive this call, but the copy
    // must live as long as the map uses it.
    BuiltinVariableHash_Insert(&s_variables.map, entry.name, uint32_t(s_variables.count));
    ++s_variables.count;
    // A string may hold the name as a named variable's: built-in names come first.
    Code_Variable_NewGeneration();
}

void BuiltinVariable_AddTable(const BuiltinVariableRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const int32_t id = s_variables.count;
        AddBuiltinVariable(rows[i].name, rows[i].getter, rows[i].setter, rows[i].flag);
        // A full table leaves the count as it was; the id would then be 500, one past the end of
        // both arrays.
        if (s_variables.count <= id) continue;
        g_BuiltinVariableFloatFields[id] = rows[i].floatField;
        g_BuiltinVariableRealSetters[id] = rows[i].realSetter;
    }
}

void BuiltinVariable_EndInstanceGroup()
{
    s_variables.instanceCount = s_variables.count;
}

int32_t FindBuiltinVariable(const char* name)
{
    const uint32_t* found = NameHash_Find(&s_variables.map, name);
    return found ? int32_t(*found) : -1;
}

const char* BuiltinVariable_GetName(int32_t index)
{
    const BuiltinVariableEntry* entry = EntryAt(index);
    return entry ? entry->name : "<unknown built-in variable>";
}

int32_t BuiltinVariable_Count()
{
    return s_variables.count;
}

int32_t BuiltinVariable_InstanceCount()
{
    return s_variables.instanceCount < 0 ? s_variables.count : s_variables.instanceCount;
}

const BuiltinVariableEntry* BuiltinVariable_Entry(int32_t index)
{
    return EntryAt(index);
}

bool BuiltinVariable_IsInstance(int32_t id)
{
    return id >= 0 && id <= BUILTIN_VARIABLE_ID_LIMIT && id < BuiltinVariable_InstanceCount();
}

bool GetBuiltinVariable(PTObjectBase* self, int32_t index, int32_t arrayIndex, RValue* result)
{
    // Cleared before the id is tested, so a refused id leaves the result unset instead of holding
    // its old value.
    RValue_Free(result);
    RValue_MakeUnset(result);
    if (index > BUILTIN_VARIABLE_ID_LIMIT) return false;
    const BuiltinVariableEntry* entry = EntryAt(index);
    return entry && entry->getter && entry->getter(self, arrayIndex, result);
}

bool SetBuiltinVariable(PTObjectBase* self, int32_t index, int32_t arrayIndex, RValue* value)
{
    const BuiltinVariableEntry* entry = EntryAt(index);
    // canSet is tested first because a read-only entry holds a null setter.
    return entry && entry->canSet && entry->setter(self, arrayIndex, value);
}

void BuiltinVariables_Free()
{
    for (BuiltinVariableEntry& entry : s_variables.entries) {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    for (uint16_t& field : g_BuiltinVariableFloatFields) field = 0;
    for (BuiltinVariableRealSetter& setter : g_BuiltinVariableRealSetters) setter = nullptr;
    s_variables.count = 0;
    // Back to -1, so that a new round of registration again counts its entries as instance
    // variables until the group is ended.
    s_variables.instanceCount = -1;
    NameHash_Free(&s_variables.map);
    Global_FreeSetFlags();
    Code_Variable_NewGeneration();
}
