/*
 * Keeps the three context objects as plain pointers it does not own; a slot out of range reads as
 * null, and setting it does nothing.
 */
#include "runner/world/ScriptContext.h"

namespace {

PTObjectBase* s_objects[SCRIPT_CONTEXT_COUNT] = {};

bool Valid(int32_t slot)
{
    return slot >= 0 && slot < SCRIPT_CONTEXT_COUNT;
}

} // namespace

PTObjectBase* ScriptContext_Get(int32_t slot)
{
    return Valid(slot) ? s_objects[slot] : nullptr;
}

void ScriptContext_Set(int32_t slot, PTObjectBase* object)
{
    if (Valid(slot)) s_objects[slot] = object;
}

void ScriptContext_Clear()
{
    for (PTObjectBase*& object : s_objects) object = nullptr;
}
