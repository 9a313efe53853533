#pragma once
// Test support: a ds_map entry read as text, as the tests of asynchronous results check them.

#include <cstdint>
#include <string>

#include "core/Convert.h"
#include "core/RValue.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"

// A string entry's text, a number's whole part; "(no map)" or "(none)" when missing.
inline std::string DsMapEntryText(int32_t map, const char* key)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* found = GetDsMapByIndex(map);
    if (found == nullptr) return "(no map)";
    RValue name;
    RValue_MakeString(&name, key);
    const RValue* value = found->Find(&name);
    RValue_Free(&name);
    if (value == nullptr) return "(none)";
    return value->Kind() == VALUE_STRING ? Convert_StringText(value) : std::to_string(int64_t(value->val));
}
