#include "inputlib/verbs/InputVerbTable.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

namespace {

// More tables than this are the leavings of dictionaries gone (players made again, tests): they
// are dropped, while no loop uses one, and made again as they are needed.
constexpr size_t kMostTables = 32;

std::vector<std::unique_ptr<VerbTable>>& Tables()
{
    static std::vector<std::unique_ptr<VerbTable>> tables;
    return tables;
}

// A plain struct's member map (not the global object, no flat slots), with members in it.
VariableMap* PlainMap(PTObjectBase* object)
{
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object == GlobalObject || object->m_slots) return nullptr;
    VariableMap* map = object->m_variables;
    return map && VariableMap_Shape(map) != 0 ? map : nullptr;
}

// The own member of id of a map, if it is no accessor and holds a value.
const RValue* PlainMember(VariableMap* map, int32_t id)
{
    RValue** field = VariableMap_Find(map, id);
    if (!field) return nullptr;
    const RValue* member = *field;
    if (member->Kind() == VALUE_UNSET || twl::detail::IsAccessorMember(member)) return nullptr;
    return member;
}

} // namespace

VerbTable* VerbTable::Of(PTObjectBase* dict, VerbList list)
{
    if (!PlainMap(dict)) return nullptr;
    auto& tables = Tables();
    for (const auto& table : tables)
        if (table->m_dict == dict && table->m_list == list) return table.get();
    if (tables.size() >= kMostTables && s_uses == 0) tables.clear();
    tables.push_back(std::unique_ptr<VerbTable>(new VerbTable(dict, list)));
    tables.back()->Restart();
    return tables.back().get();
}

void VerbTable::Restart()
{
    m_dictMap = m_dict->m_variables;
    m_dictShape = m_dictMap ? VariableMap_Shape(m_dictMap) : 0;
    m_generation = g_VariableGeneration;
    m_entries.clear();
}

void VerbTable::Find(VerbTableEntry& entry, int32_t id)
{
    entry = VerbTableEntry{};
    entry.id = id;
    // Nothing is proved of a map with no stamp.
    if (id < VARIABLE_ID_FIRST_NAMED || !m_dictMap || m_dictShape == 0 || !PlainMap(m_dict)) return;
    const RValue* held = PlainMember(m_dictMap, id);
    if (!held || held->Kind() != VALUE_OBJECT) return;
    PTObjectBase* state = held->AsObject();
    VariableMap* map = PlainMap(state);
    if (!map || map->slotUsed < uint32_t(kVerbStateSlots)) return;
    const int32_t* ids = VerbStateSlotIds();
    const VariableMapSlot* slots = map->Slots();
    for (int32_t k = 0; k < kVerbStateSlots; ++k)
        if (slots[k].id != ids[k]) return;
    entry.held = held;
    entry.state = state;
    entry.map = map;
    entry.shape = VariableMap_Shape(map);
    entry.ownClear = VariableMap_Find(map, n___clear.Id()) != nullptr;
    entry.ownTick = VariableMap_Find(map, n_tick.Id()) != nullptr;
}

const RValue* VerbTable::Alternates(VerbTableEntry& entry, PTObjectBase* profile)
{
    VariableMap* map = profile ? profile->m_variables : nullptr;
    // The same map with the same stamp is the same struct's, its members where they were.
    if (entry.alternates && map && map == entry.profileMap && VariableMap_Shape(map) == entry.profileShape) [[likely]]
        return entry.alternates;
    entry.alternates = nullptr;
    map = PlainMap(profile);
    if (!map) return nullptr;
    const RValue* member = PlainMember(map, entry.id);
    if (!member) return nullptr;
    entry.profileMap = map;
    entry.profileShape = VariableMap_Shape(map);
    entry.alternates = member;
    return member;
}

} // namespace inputlib
