#pragma once
// RollbackMemberKeys: how a saved state names an object's members.
//
// A named variable's id (100000 and up) is the place its name took in this process's name table,
// and names take their places in the order the process first meets them: a chat event's keys
// met before the game's start on one machine and after it on another give every later name a
// different id there. A state, which peers compare by checksum and send to each other (a
// player's preferences), therefore names such a member by a key made from its name's text alone:
// the name's hash with bit 31 set, a negative number no variable id is. Built-in variables
// (below 100000) keep their ids, which are table positions, the same in every process.
//
// Invariant: the key of a name never depends on which names the process met, nor when. Two names
// of one hash share a key: the first met keeps the way back from it, and the second is reported
// once on the debug console (a state that holds both reads both into the first).
// Main thread only, as the name table is.

#include <cstdint>

#include "core/VariableNames.h"

// A named id's key; the caches follow the name table's generation.
int32_t RollbackMember_NamedKey(int32_t id);

// The key a state holds for the member of variable id.
inline int32_t RollbackMember_Key(int32_t id)
{
    return id < VARIABLE_ID_FIRST_NAMED ? id : RollbackMember_NamedKey(id);
}

// The variable id a state's key stands for in this process: a key of 0 or more is the id itself;
// a negative key is the id of the name this process knows with that key (looked for among every
// name it has met), or -1 when it knows none.
int32_t RollbackMember_Id(int32_t key);
