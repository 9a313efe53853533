#pragma once
// For tests whose built-ins return structs and arrays: the member protocol installed and a
// collector world of the test's own, which sweeps everything made while it lasts; the object
// model's hooks come back when it ends.

#include <optional>

#include "GCTestSupport.h"
#include "core/Members.h"

class ScriptValuesScope {
public:
    ScriptValuesScope() : m_saved(ObjectModel_Hooks())
    {
        Members_InstallHooks();
        m_collector.emplace();
    }
    ~ScriptValuesScope()
    {
        m_collector.reset();
        ObjectModel_Hooks() = m_saved;
    }
    ScriptValuesScope(const ScriptValuesScope&) = delete;
    ScriptValuesScope& operator=(const ScriptValuesScope&) = delete;

private:
    ObjectModelHooks m_saved;
    std::optional<CollectorTestScope> m_collector;
};
