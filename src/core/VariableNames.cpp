#include "core/VariableNames.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace {

struct Registry {
    std::deque<std::string> names; // a deque keeps every name's text in place as it grows
    std::unordered_map<std::string, int32_t> ids;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

int32_t Code_Variable_Find(PTObjectBase* /*object*/, const char* name)
{
    if (!name) return -1;
    Registry& registry = GetRegistry();
    auto found = registry.ids.find(name);
    return found == registry.ids.end() ? -1 : found->second;
}

int32_t Code_Variable_FindOrAdd(const char* name)
{
    if (!name) return -1;
    Registry& registry = GetRegistry();
    auto [it, added] = registry.ids.try_emplace(name, 0);
    if (added) {
        it->second = VARIABLE_ID_FIRST_NAMED + int32_t(registry.names.size());
        registry.names.emplace_back(name);
    }
    return it->second;
}

const char* Code_Variable_GetName(PTObjectBase* /*target*/, int32_t id)
{
    Registry& registry = GetRegistry();
    const int64_t index = int64_t(id) - VARIABLE_ID_FIRST_NAMED;
    if (index < 0 || index >= int64_t(registry.names.size())) return nullptr;
    return registry.names[size_t(index)].c_str();
}
