#pragma once
// The built-in variable table: `x`, `room`, `argument0` and the rest, each with a getter and an
// optional setter; an entry's position is its variable id.
//
// Invariants: at most 500 entries, registered during start-up in two groups, the instance
// variables first and then the globals; ids below BuiltinVariable_InstanceCount() are instance
// variables, the rest globals. Until BuiltinVariable_EndInstanceGroup runs, every registered
// entry counts as an instance variable. The name map holds exactly the registered names, each
// keyed by the entry's own copy of its name.

#include <cstddef>
#include <cstdint>

struct RValue;
class PTObjectBase;

constexpr int32_t BUILTIN_VARIABLE_CAPACITY = 500;
// Ids above this are never handed to a getter, whatever the table holds.
constexpr int32_t BUILTIN_VARIABLE_ID_LIMIT = 9999;

// (self instance, array index, result) -> whether the read succeeded.
using BuiltinVariableGetter = bool (*)(PTObjectBase* self, int32_t arrayIndex, RValue* result);
// (self instance, array index, value) -> whether the write succeeded.
using BuiltinVariableSetter = bool (*)(PTObjectBase* self, int32_t arrayIndex, RValue* value);

// (self instance, real) for an instance variable whose setter, given a real, does exactly this:
// compiled code's writes of a real call it without the value's conversion or the table's tests.
using BuiltinVariableRealSetter = void (*)(PTObjectBase* self, double value);

struct BuiltinVariableEntry {
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    uint8_t canSet; // a setter was given
};

// One row of a source file's built-in variable table.
struct BuiltinVariableRow {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
    int32_t flag;
    // An instance variable whose getter only reads one float field of the instance as a real:
    // the field's byte offset in the instance, through which compiled code reads it without the
    // getter; 0 for every other variable.
    uint16_t floatField = 0;
    // An instance variable's setter for a real, as its setter does it (see
    // BuiltinVariableRealSetter); null for every other variable.
    BuiltinVariableRealSetter realSetter = nullptr;
};

// The flag is not used. The 501st registration shows "INTERNAL ERROR: Adding too many
// variables" and registers nothing.
void AddBuiltinVariable(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter, int32_t flag);
void BuiltinVariable_AddTable(const BuiltinVariableRow* rows, size_t count);
template <size_t N>
void BuiltinVariable_AddTable(const BuiltinVariableRow (&rows)[N])
{
    BuiltinVariable_AddTable(rows, N);
}
// The instance group ends here: later registrations are globals.
void BuiltinVariable_EndInstanceGroup();

int32_t FindBuiltinVariable(const char* name);
// "<unknown built-in variable>" outside 0 .. count - 1.
const char* BuiltinVariable_GetName(int32_t index);
int32_t BuiltinVariable_Count();
int32_t BuiltinVariable_InstanceCount();
// Null outside 0 .. count - 1.
const BuiltinVariableEntry* BuiltinVariable_Entry(int32_t index);
// True for a registered id below the instance count.
bool BuiltinVariable_IsInstance(int32_t id);

// The float field offset of the variable's row (see BuiltinVariableRow), 0 when none or outside
// the table; read inline by compiled code's member reads of instances.
inline uint16_t g_BuiltinVariableFloatFields[BUILTIN_VARIABLE_CAPACITY] = {};
inline uint16_t BuiltinVariable_FloatField(int32_t id)
{
    return uint32_t(id) < uint32_t(BUILTIN_VARIABLE_CAPACITY) ? g_BuiltinVariableFloatFields[id] : 0;
}

// The real setter of the variable's row, null when none or outside the table.
inline BuiltinVariableRealSetter g_BuiltinVariableRealSetters[BUILTIN_VARIABLE_CAPACITY] = {};
inline BuiltinVariableRealSetter BuiltinVariable_RealSetter(int32_t id)
{
    return uint32_t(id) < uint32_t(BUILTIN_VARIABLE_CAPACITY) ? g_BuiltinVariableRealSetters[id] : nullptr;
}

// result becomes unset, then the getter's value; false for an id above 9999 or outside the table.
bool GetBuiltinVariable(PTObjectBase* self, int32_t index, int32_t arrayIndex, RValue* result);
// The setter's result; false for a read-only entry or an id outside the table.
bool SetBuiltinVariable(PTObjectBase* self, int32_t index, int32_t arrayIndex, RValue* value);

// Frees every name, empties the table and frees the global set flags.
void BuiltinVariables_Free();
