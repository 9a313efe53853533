#pragma once
// Variable ids of named variables (100000 and up) and their names, as the object model needs
// them.
//
// A small registry that stands until the variable table of the data file is built: ids are
// handed out in order from 100000, names are never removed.

#include <cstdint>

constexpr int32_t VARIABLE_ID_FIRST_NAMED = 100000;

class PTObjectBase;

// The id of a name, or -1 (the object is not used).
int32_t Code_Variable_Find(PTObjectBase* object, const char* name);
// The id of a name, made when new.
int32_t Code_Variable_FindOrAdd(const char* name);
// The name of an id for messages and listings, or null (the target is not used).
const char* Code_Variable_GetName(PTObjectBase* target, int32_t id);
