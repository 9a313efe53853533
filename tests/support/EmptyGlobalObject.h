#pragma once
// Every member of the global object unset, as if the game had never assigned one: what a script
// library's global scripts made at load is gone, and the library starts afresh at its next call.

#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/VariableMap.h"

inline void EmptyGlobalObject()
{
    PTObjectBase* global = GlobalObject;
    if (!global) return;
    for (int32_t i = 0; global->m_slots && i < global->m_slotCount; ++i) {
        RValue_Free(&global->m_slots[i]);
        RValue_MakeUnset(&global->m_slots[i]);
    }
    VariableMap_ForEach(global->m_variables, [](int32_t, RValue* node) {
        RValue_Free(node);
        RValue_MakeUnset(node);
    });
}
