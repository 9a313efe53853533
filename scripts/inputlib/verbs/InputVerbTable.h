#pragma once
// A player's verb states kept across frames for the per-frame loops: for each name of a verb
// list, the member of that name in the player's dictionary of verb states and the block slots of
// the state it holds, found once and used again while the member maps' shapes prove them (no
// member has entered or left the dictionary or the state since, VariableMap_Shape). A script
// that writes a member changes no shape, and the loops read every value where it lies, so they
// see the write; one that adds or removes a member changes the shape, and the entry is found
// again. Where nothing can be proved (no plain struct, a constructor's member made again
// elsewhere, a name that is no plain member's), the loop looks the verb up as it always did.
//
// Nothing is held here that keeps an object alive: a pointer is used only once the chain from a
// live object proves it (the dictionary the caller holds, its member still holding the state).

#include "script/Kit.h"
#include "inputlib/verbs/InputVerbStateFields.h"

namespace inputlib {

// What a table found of one verb of its list.
struct VerbTableEntry {
    int32_t id = -1;
    const RValue* held = nullptr;
    PTObjectBase* state = nullptr;
    VariableMap* map = nullptr;
    uint64_t shape = 0;
    bool ownClear = false;
    bool ownTick = false;
    // The profile's member of the same name: its map, that map's shape, the member.
    VariableMap* profileMap = nullptr;
    uint64_t profileShape = 0;
    const RValue* alternates = nullptr;
    // The first alternates' bindings as the source step found them: each binding, its map and
    // that map's shape, and its members type, value and __android_lowercase (null where absent).
    struct Binding {
        PTObjectBase* binding = nullptr;
        VariableMap* map = nullptr;
        uint64_t shape = 0;
        const RValue* type = nullptr;
        const RValue* value = nullptr;
        const RValue* lowercase = nullptr;
    };
    static constexpr int32_t kBindings = 4;
    Binding bindings[kBindings];
};

// A verb state whose constructor's members are proved to lie in their slots; state null where
// nothing is proved.
struct ProvenVerbState {
    PTObjectBase* state = nullptr;
    VariableMapSlot* slots = nullptr;
    // The dictionary's member that holds the state, for the general path's Value of it.
    const RValue* held = nullptr;
    // Whether the state has a __clear or a tick of its own (a member call finds that first).
    bool ownClear = false;
    bool ownTick = false;
    // The verb's alternates in a profile, where the table proved them (see VerbTable::Alternates).
    VerbTableEntry* entry = nullptr;
};

// The verb lists a table follows.
enum class VerbList : uint8_t { All, Basic };

class VerbTable {
public:
    // The table of this dictionary and list, or null where the dictionary is no plain struct.
    // Tables live while a Use of them does (a loop may run scripts that start other loops).
    static VerbTable* Of(PTObjectBase* dict, VerbList list);
    class Use {
    public:
        Use() { ++s_uses; }
        ~Use() { --s_uses; }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
    };

    // The state of the list's element i, whose name the list holds where name points.
    [[gnu::always_inline]] ProvenVerbState At(int32_t i, const RValue* name)
    {
        VariableMap* map = m_dict->m_variables;
        if (map != m_dictMap || !map || VariableMap_Shape(map) != m_dictShape || m_generation != g_VariableGeneration)
            [[unlikely]]
            Restart();
        if (uint32_t(i) >= m_entries.size()) [[unlikely]]
            m_entries.resize(size_t(i) + 1);
        VerbTableEntry& entry = m_entries[size_t(i)];
        const int32_t id = Code_Variable_FindHeld(name);
        if (id != entry.id || !Holds(entry)) [[unlikely]]
            Find(entry, id);
        if (!entry.state) return {};
        return {entry.state, entry.map->Slots(), entry.held, entry.ownClear, entry.ownTick, &entry};
    }

    // The verb's alternates in the profile (a plain struct), where the profile's map proves the
    // member found before; else null (the caller looks them up).
    static const RValue* Alternates(VerbTableEntry& entry, PTObjectBase* profile);

private:
    VerbTable(PTObjectBase* dict, VerbList list) : m_dict(dict), m_list(list) {}

    // The entry's state still held by the dictionary's member, with its map of the same shape.
    [[gnu::always_inline]] static bool Holds(const VerbTableEntry& entry)
    {
        if (!entry.state) return false;
        const RValue* held = entry.held;
        if (held->Kind() != VALUE_OBJECT || held->AsObject() != entry.state) return false;
        const VariableMap* map = entry.state->m_variables;
        return map == entry.map && VariableMap_Shape(map) == entry.shape;
    }
    void Restart();
    void Find(VerbTableEntry& entry, int32_t id);

    static inline int32_t s_uses = 0;

    PTObjectBase* m_dict;
    VerbList m_list;
    VariableMap* m_dictMap = nullptr;
    uint64_t m_dictShape = 0;
    uint32_t m_generation = 0;
    std::vector<VerbTableEntry> m_entries;
};

} // namespace inputlib
