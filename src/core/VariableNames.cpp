#include "core/VariableNames.h"

#include <cstring>
#include <vector>

#include "core/BuiltinVariables.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "core/NameHash.h"
#include "core/ObjectContainer.h"
#include "core/RValue.h"

// The original layout handed out a global's bare slot number when a global name came round a
// second time; slot 3 then read as built-in variable 3. Here a global is always known by its
// named id, and its slot is that id less 100000, so the global object's member, the set flag
// and the saved form all agree on one number.

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";

struct OwnedNames {
    std::vector<char*> names; // null: an empty slot

    ~OwnedNames() { Clear(); }
    void Clear()
    {
        for (char* name : names) MemoryManager::Free(name);
        names.clear();
    }
    const char* At(int64_t index) const
    {
        return index >= 0 && index < int64_t(names.size()) ? names[size_t(index)] : nullptr;
    }
    int32_t IndexOf(const char* name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] && std::strcmp(names[i], name) == 0) return int32_t(i);
        return -1;
    }
};

void FreeLocals(CodeLocals& locals)
{
    for (int32_t i = 0; i < locals.count; ++i) MemoryManager::Free(locals.names[i]);
    delete[] locals.names;
    MemoryManager::Free(locals.name);
    locals = CodeLocals{};
}

struct LocalsTables {
    std::vector<CodeLocals> tables;
    ~LocalsTables() { Clear(); }
    void Clear()
    {
        for (CodeLocals& locals : tables) FreeLocals(locals);
        tables.clear();
    }
};

struct VariableRegistry {
    NameHashMap map;          // name -> id; keys belong to the lists below
    OwnedNames instanceNames; // index id - 100000
    OwnedNames globalNames;   // index global slot
    OwnedNames linkNames;     // index id - 100000 (older layout)
    OwnedNames fixedNames;    // the keys of Code_Variable_AddFixed
    LocalsTables locals;
    bool oldLayout = false;
};

// Never destroyed: the names live for the whole run, and objects torn down at exit may still
// ask for them.
VariableRegistry& Registry()
{
    static VariableRegistry* registry = new VariableRegistry;
    return *registry;
}

int32_t MapId(const char* name)
{
    const uint32_t* id = NameHash_Find(&Registry().map, name);
    return id ? int32_t(*id) : -1;
}

// A new id for name at the end of the instance-name list. Nothing empties a slot of it but
// Clear, so the end is its first empty slot; a search for one from the start made every new name
// cost the whole list (text caches make a name a text, thousands in a session), and growth by a
// fixed step copied the list every few names.
int32_t AddInstanceName(const char* name)
{
    VariableRegistry& registry = Registry();
    std::vector<char*>& names = registry.instanceNames.names;
    const size_t slot = names.size();
    names.push_back(PTStrDup(name));
    const int32_t id = VARIABLE_ID_FIRST_NAMED + int32_t(slot);
    BuiltinVariableHash_Insert(&registry.map, names[slot], uint32_t(id));
    return id;
}

// The u32 at offset, when four bytes lie inside the image.
bool ReadU32(const uint8_t* image, size_t imageSize, size_t offset, uint32_t* out)
{
    if (offset > imageSize || imageSize - offset < 4) return false;
    *out = uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 | uint32_t(image[offset + 2]) << 16 |
           uint32_t(image[offset + 3]) << 24;
    return true;
}

// A copy of the name at an absolute offset (0: none); false when it is not terminated inside
// the image.
bool ReadName(const uint8_t* image, size_t imageSize, uint32_t offset, char** out)
{
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= imageSize) return false;
    const void* end = std::memchr(image + offset, '\0', imageSize - offset);
    if (end == nullptr) return false;
    *out = PTStrDup(reinterpret_cast<const char*>(image + offset));
    return true;
}

bool ParseLocals(const uint8_t* image, size_t imageSize, size_t offset, size_t end, LocalsTables* parsed)
{
    uint32_t entryCount = 0;
    if (!ReadU32(image, end, offset, &entryCount)) return false;
    size_t cursor = offset + 4;
    for (uint32_t e = 0; e < entryCount; ++e) {
        uint32_t localCount = 0;
        uint32_t nameOffset = 0;
        if (!ReadU32(image, end, cursor, &localCount) || !ReadU32(image, end, cursor + 4, &nameOffset)) return false;
        cursor += 8;
        // Each local takes 8 bytes of the table: a count beyond what is left is corrupt.
        if (localCount > (end - cursor) / 8) return false;
        parsed->tables.push_back(CodeLocals{});
        CodeLocals& locals = parsed->tables.back();
        locals.names = new char*[localCount]();
        locals.count = int32_t(localCount);
        if (!ReadName(image, imageSize, nameOffset, &locals.name)) return false;
        for (uint32_t l = 0; l < localCount; ++l, cursor += 8) {
            uint32_t localName = 0;
            if (!ReadU32(image, end, cursor + 4, &localName) ||
                !ReadName(image, imageSize, localName, &locals.names[l]))
                return false;
        }
    }
    return true;
}

} // namespace

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount)
{
    VariableRegistry& registry = Registry();
    registry.globalNames.Clear();
    registry.instanceNames.Clear();
    registry.globalNames.names.reserve(size_t(globalCount > 0 ? globalCount : 0));
    registry.instanceNames.names.reserve(size_t(instanceCount > 0 ? instanceCount : 0));
    NameHash_Init(&registry.map);
    // The fixed names were keys of the old map only.
    registry.fixedNames.Clear();
    Code_Variable_NewGeneration();
    // The shared prototypes hold their toString under ids of the old numbering, which no name
    // finds now: each is made again on its next use.
    RootHeldObjects_Forget();
}

int32_t Code_Variable_Find(PTObjectBase* /*object*/, const char* name)
{
    return name ? MapId(name) : -1;
}

int32_t Code_Variable_FindInstance(const char* name)
{
    return name ? MapId(name) : -1;
}

int32_t Code_Variable_FindOrAdd(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t id = MapId(name);
    if (id >= 0) return id;
    const int32_t builtin = FindBuiltinVariable(name);
    if (builtin >= 0) return builtin;
    return AddInstanceName(name);
}

int32_t Code_Variable_FindOrAddGlobal(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t slot = Registry().globalNames.IndexOf(name);
    if (slot >= 0) return VARIABLE_ID_FIRST_NAMED + slot;
    return Code_Variable_FindOrAdd(name);
}

void Code_Variable_AddGlobalName(const char* name, int32_t id)
{
    if (name == nullptr || id < VARIABLE_ID_FIRST_NAMED) return;
    std::vector<char*>& names = Registry().globalNames.names;
    const size_t slot = size_t(id - VARIABLE_ID_FIRST_NAMED);
    if (slot >= names.size()) names.resize(slot + 1, nullptr);
    if (names[slot] == nullptr) names[slot] = PTStrDup(name);
}

int32_t Code_Variable_GlobalCount()
{
    return int32_t(Registry().globalNames.names.size());
}

uint32_t Code_Variable_NameCount()
{
    return Registry().map.count;
}

const char* Code_Variable_GlobalName(int32_t slot)
{
    return Registry().globalNames.At(slot);
}

void Code_Variable_AddFixed(const char* name, int32_t id)
{
    if (name == nullptr) return;
    VariableRegistry& registry = Registry();
    registry.fixedNames.names.push_back(PTStrDup(name));
    BuiltinVariableHash_Insert(&registry.map, registry.fixedNames.names.back(), uint32_t(id));
}

int32_t Code_Variable_FindBuiltIn(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t builtin = FindBuiltinVariable(name);
    if (builtin >= 0) return builtin;
    OwnedNames& links = Registry().linkNames;
    int32_t index = links.IndexOf(name);
    if (index < 0) {
        links.names.push_back(PTStrDup(name));
        index = int32_t(links.names.size()) - 1;
    }
    return VARIABLE_ID_FIRST_NAMED + index;
}

const char* Code_Variable_GetName(PTObjectBase* /*target*/, int32_t id)
{
    if (id < VARIABLE_ID_FIRST_NAMED) return BuiltinVariable_GetName(id);
    VariableRegistry& registry = Registry();
    const int64_t index = int64_t(id) - VARIABLE_ID_FIRST_NAMED;
    if (registry.oldLayout) {
        const char* name = registry.linkNames.At(index);
        return name ? name : kUnknownVariable;
    }
    if (const char* name = registry.instanceNames.At(index)) return name;
    const NameHashEntry* entry = registry.map.entries ? NameHash_FindValue(&registry.map, uint32_t(id)) : nullptr;
    return entry ? entry->key : kUnknownVariable;
}

int32_t Code_Variable_FindForDebugger(const char* name, int32_t kind)
{
    if (name == nullptr) return -1;
    const int32_t builtin = FindBuiltinVariable(name);
    if (builtin >= 0) return builtin;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return MapId(name);
    return -1;
}

void Code_Variable_SetOldLayout(bool old)
{
    Registry().oldLayout = old;
}

void Code_Variable_Free()
{}

void Code_Variable_Reset()
{
    VariableRegistry& registry = Registry();
    NameHash_Free(&registry.map);
    registry.instanceNames.Clear();
    registry.globalNames.Clear();
    registry.linkNames.Clear();
    registry.fixedNames.Clear();
    registry.locals.Clear();
    registry.oldLayout = false;
    Code_Variable_NewGeneration();
}

void Code_Variable_NewGeneration()
{
    if (++g_VariableGeneration == 0) g_VariableGeneration = 1;
}

namespace {

void KeepIn(const RefString* holder, int32_t id)
{
    std::atomic_ref<uint64_t>(holder->m_memberLink)
        .store(uint64_t(g_VariableGeneration) << 32 | uint32_t(id), std::memory_order_relaxed);
}

} // namespace

int32_t Code_Variable_FindHeldSlow(const RefString* holder)
{
    // The order of the by-name built-ins' own lookups.
    if (FindBuiltinVariable(holder->m_text) >= 0) return -1;
    const int32_t id = Code_Variable_Find(nullptr, holder->m_text);
    if (id == -1) return VARIABLE_HELD_NOBODY;
    if (id < VARIABLE_ID_FIRST_NAMED) return -1;
    KeepIn(holder, id);
    return id;
}

void Code_Variable_Keep(const RValue* name, int32_t id)
{
    const RefString* holder = Code_Variable_NameHolder(name);
    if (holder && id >= VARIABLE_ID_FIRST_NAMED) KeepIn(holder, id);
}

bool Code_Variable_ReadLocalsTable(const uint8_t* image, size_t imageSize, size_t offset, size_t length)
{
    LocalsTables parsed;
    const bool inside = image != nullptr && offset <= imageSize && length <= imageSize - offset;
    if (!inside || !ParseLocals(image, imageSize, offset, offset + length, &parsed)) {
        PTError("Code locals table is corrupt");
        return false;
    }
    std::vector<CodeLocals>& tables = Registry().locals.tables;
    tables.insert(tables.end(), parsed.tables.begin(), parsed.tables.end());
    parsed.tables.clear();
    return true;
}

int32_t Code_Variable_LocalsCount()
{
    return int32_t(Registry().locals.tables.size());
}

const CodeLocals* Code_Variable_Locals(int32_t index)
{
    const std::vector<CodeLocals>& tables = Registry().locals.tables;
    return index >= 0 && size_t(index) < tables.size() ? &tables[size_t(index)] : nullptr;
}
