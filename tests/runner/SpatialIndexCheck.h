#pragma once
// Whether the spatial index holds exactly the current room's instances that say they are in it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "runner/world/SpatialIndex.h"

// Empty when every tree entry is an active instance of the current room flagged as indexed, each
// entered once, and every flagged instance has its entry; otherwise what differs.
inline std::string SpatialIndex_Mismatch()
{
    CollisionTree_RefreshDirty();
    std::map<const CInstance*, int32_t> entries;
    SpatialIndex_Tree().ForEach([&entries](CInstance* instance) { ++entries[instance]; });
    std::set<const CInstance*> flagged;
    std::string out;
    if (Run_Room != nullptr) {
        for (const CInstance* each = Run_Room->m_activeFirst; each != nullptr; each = each->m_roomNext)
            if ((each->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX) != 0) flagged.insert(each);
        for (const CInstance* each = Run_Room->m_deactivatedFirst; each != nullptr; each = each->m_roomNext)
            if ((each->m_instanceFlags & INSTANCE_IN_SPATIAL_INDEX) != 0)
                out += "deactivated " + std::to_string(each->m_id) + " flagged;";
    }
    // A stray entry may name a freed instance: only its count is told.
    int32_t strays = 0;
    for (const auto& [instance, count] : entries) {
        if (flagged.count(instance) == 0)
            ++strays;
        else if (count > 1)
            out += std::to_string(instance->m_id) + " entered " + std::to_string(count) + " times;";
    }
    if (strays > 0) out += std::to_string(strays) + " stray entries;";
    for (const CInstance* instance : flagged)
        if (entries.count(instance) == 0) out += std::to_string(instance->m_id) + " flagged without entry;";
    return out;
}

// The ids of the indexed instances, in ascending order (after a clean SpatialIndex_Mismatch).
inline std::vector<int32_t> SpatialIndex_Ids()
{
    std::set<int32_t> ids;
    SpatialIndex_Tree().ForEach([&ids](CInstance* instance) { ids.insert(instance->m_id); });
    return {ids.begin(), ids.end()};
}
