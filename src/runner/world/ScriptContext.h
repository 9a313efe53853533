#pragma once
// The runner's three script-context objects: the self of layer scripts, the self of camera scripts
// and the debugger's watch-evaluation object. While a room is current the collector adds them as
// roots; each subsystem puts its object in its slot when it makes it and clears it when it frees it.

#include <cstdint>

class PTObjectBase;

enum ScriptContextSlot : int32_t {
    SCRIPT_CONTEXT_LAYER = 0,
    SCRIPT_CONTEXT_CAMERA = 1,
    SCRIPT_CONTEXT_DEBUG_WATCH = 2,
    SCRIPT_CONTEXT_COUNT = 3,
};

// The object of a slot, or null (no such object yet, or a slot outside the three).
PTObjectBase* ScriptContext_Get(int32_t slot);
void ScriptContext_Set(int32_t slot, PTObjectBase* object);
// Every slot empty (a reset).
void ScriptContext_Clear();
