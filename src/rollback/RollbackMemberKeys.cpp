#include "rollback/RollbackMemberKeys.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Console.h"
#include "core/NameHash.h"

namespace {

struct MemberKeys {
    // The name table these were made from; a new one gives the ids new names.
    uint32_t generation = 0;
    // By id - 100000; 0: not made yet (every key of a name is negative).
    std::vector<int32_t> keys;
    // The way back, for the first name met with each key.
    std::unordered_map<int32_t, int32_t> ids;
    // Every named id below this has its key made.
    int32_t scannedTo = VARIABLE_ID_FIRST_NAMED;
    std::unordered_set<int32_t> reportedClashes;
};

MemberKeys& Keys()
{
    static MemberKeys keys;
    if (keys.generation != g_VariableGeneration) {
        keys = MemberKeys{};
        keys.generation = g_VariableGeneration;
    }
    return keys;
}

int32_t KeyOfName(const char* name)
{
    return int32_t(NameHash_Hash(name) | 0x80000000u);
}

} // namespace

int32_t RollbackMember_NamedKey(int32_t id)
{
    MemberKeys& table = Keys();
    const size_t index = size_t(id - VARIABLE_ID_FIRST_NAMED);
    if (index < table.keys.size() && table.keys[index] != 0) return table.keys[index];
    const char* name = Code_Variable_GetName(nullptr, id);
    const int32_t key = KeyOfName(name);
    if (index >= table.keys.size()) table.keys.resize(index + 1, 0);
    table.keys[index] = key;
    const auto [entry, added] = table.ids.emplace(key, id);
    if (!added && entry->second != id && table.reportedClashes.insert(key).second)
        g_DebugConsole->Output("Rollback state: the members \"%s\" and \"%s\" have the same key %d; a saved state "
                               "holding both gives both to \"%s\".\n",
                               Code_Variable_GetName(nullptr, entry->second), name, int(key),
                               Code_Variable_GetName(nullptr, entry->second));
    return key;
}

int32_t RollbackMember_Id(int32_t key)
{
    if (key >= 0) return key;
    MemberKeys& table = Keys();
    if (const auto found = table.ids.find(key); found != table.ids.end()) return found->second;
    // A key no state of this process has used yet (another peer's preferences): the names met
    // since the last look get their keys. The table's names are dense from 100000; its end is the
    // first id whose name does not lead back to it.
    for (int32_t id = table.scannedTo;; ++id) {
        if (Code_Variable_Find(nullptr, Code_Variable_GetName(nullptr, id)) != id) break;
        RollbackMember_NamedKey(id);
        table.scannedTo = id + 1;
    }
    const auto found = table.ids.find(key);
    return found != table.ids.end() ? found->second : -1;
}
