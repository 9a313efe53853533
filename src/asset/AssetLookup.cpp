#include "asset/AssetLookup.h"

#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "asset/AssetKind.h"
#include "audio/AudioSound.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/ShaderAsset.h"
#include "font/FontTable.h"
#include "lib/AnimCurve.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "runner/world/SpatialIndex.h"
#include "runner/world/Timeline.h"
#include "sequence/SequenceManager.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"

namespace {

// The lowest existing background of exactly that name.
int32_t BackgroundFind(const char* name)
{
    for (int32_t i = 0; i < Background_Count(); ++i)
        if (Background_Get(i) != nullptr && std::strcmp(Background_GetName(i), name) == 0) return i;
    return -1;
}

bool BackgroundExists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

bool SoundExists(int32_t index)
{
    return Audio_GetSoundName(index) != nullptr;
}

int32_t BackgroundKind()
{
    return Asset_DataVersionFlag() ? ASSET_TILESET : ASSET_BACKGROUND;
}

struct SearchStep {
    int32_t (*find)(const char* name);
    int32_t (*kind)();
};

template <int32_t Kind>
int32_t FixedKind()
{
    return Kind;
}

const SearchStep kSearchOrder[] = {
    {Object_FindByName, FixedKind<ASSET_OBJECT>},     {Sprite_Find, FixedKind<ASSET_SPRITE>},
    {Audio_FindSoundByName, FixedKind<ASSET_SOUND>},  {BackgroundFind, BackgroundKind},
    {Path_FindByName, FixedKind<ASSET_PATH>},         {Font_Find, FixedKind<ASSET_FONT>},
    {TimeLine_FindByName, FixedKind<ASSET_TIMELINE>}, {Script_FindIdByName, FixedKind<ASSET_SCRIPT>},
    {Room_FindByName, FixedKind<ASSET_ROOM>},         {Shader_FindByName, FixedKind<ASSET_SHADER>},
    {Sequence_FindByName, FixedKind<ASSET_SEQUENCE>}, {AnimCurve_FindByName, FixedKind<ASSET_ANIMCURVE>},
};

struct NameStep {
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};

// By kind, 0 .. 12; 4 and 9 are the one background table.
const NameStep kNameByKind[] = {
    {Object_Exists, Object_GetName},        {Sprite_Exists, Sprite_GetName},
    {SoundExists, Audio_GetSoundName},      {Room_Exists, Room_GetName},
    {BackgroundExists, Background_GetName}, {Path_Exists, Path_GetName},
    {Asset_ScriptExists, Script_GetName},   {Font_Exists, Font_GetName},
    {TimeLine_Exists, TimeLine_GetName},    {BackgroundExists, Background_GetName},
    {Shader_IsValidIndex, Shader_GetName},  {Sequence_Exists, Sequence_GetName},
    {AnimCurve_Exists, AnimCurve_GetName},
};

// The answers of earlier searches. Scripts cannot rename assets: a name comes and goes only with
// its asset, and new assets of the tables that grow at run time take the end of their table. So
// an answer holds while its asset still bears the name and no asset of its table or of an earlier
// one has taken the name since (the owners differ in which of two assets of one name they find,
// so a new one of the answer's own table counts too). When tables grow, only their new entries
// are read, and the answers they could shadow are dropped; a table that shrank (a run read again)
// drops them all. The table sizes are compared on every use. Two tables change names in place:
// a renamed curve drops every answer, and a sprite slot can be filled again under a name, so
// the sprites' own name map is asked again for every answer it could shadow.
//
// A name never asked before is answered from an index of every name in the tables but the
// sprites, built on the first such search and kept current the same way. It holds the first table
// in the search order that bears the name, and the asset there when the table bears it once;
// when it bears it more than once, the owner's own search picks among them. Sprites are asked
// straight from their own name map: a sprite slot can be filled in place under a new name. An
// answer of the index is given only when its asset still bears the name; otherwise (an asset
// deleted since) the full search answers.
struct AssetFound {
    int32_t index;
    int32_t kind; // backgrounds kept as 4 and told as the data file's kind when used
};

// The tables that can grow while the game runs, or be read again, in the search order, by the
// kind whose name step reads their entries; TableSizes reads their sizes in this order.
constexpr int32_t kGrowingTables[] = {ASSET_OBJECT, ASSET_SPRITE, ASSET_SOUND,    ASSET_BACKGROUND,
                                      ASSET_PATH,   ASSET_FONT,   ASSET_TIMELINE, ASSET_SCRIPT,
                                      ASSET_ROOM,   ASSET_SHADER, ASSET_SEQUENCE, ASSET_ANIMCURVE};
constexpr size_t kGrowingTableCount = std::size(kGrowingTables);
constexpr size_t kSpriteTable = 1;
// The place in kSearchOrder of each of kGrowingTables.
constexpr size_t kSearchPlace[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The place of a kind's table in kGrowingTables; past them all for a kind of no table (no
// answer has one).
size_t TablePlace(int32_t kind)
{
    for (size_t i = 0; i < kGrowingTableCount; ++i)
        if (kGrowingTables[i] == kind) return i;
    return kGrowingTableCount;
}

// The names an entry answers to: a script also by its stored name.
template <typename Visit>
void ForEachNameOf(size_t table, int64_t index, Visit visit)
{
    const char* name = Asset_GetNameByTypeIndex(int32_t(index), kGrowingTables[table]);
    if (name == nullptr) return;
    visit(name);
    if (kGrowingTables[table] != ASSET_SCRIPT) return;
    const char* stored = Script_GetStoredName(int32_t(index));
    if (stored != nullptr && std::strcmp(stored, name) != 0) visit(stored);
}

bool BearsName(size_t table, int32_t index, std::string_view name)
{
    bool bears = false;
    ForEachNameOf(table, index, [&](const char* own) { bears = bears || name == own; });
    return bears;
}

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

class FoundNames {
public:
    std::optional<AssetFound> Lookup(const char* name)
    {
        Follow(TableSizes());
        const auto at = m_found.find(std::string_view(name));
        if (at == m_found.end()) return std::nullopt;
        const char* current = Asset_GetNameByTypeIndex(at->second.index, at->second.kind);
        // A script answers by its plain name only; its stored name is searched again.
        if (current == nullptr || std::strcmp(current, name) != 0) return std::nullopt;
        // A sprite slot filled in place may have taken the name since: the sprites' own map
        // decides for them and for every later table.
        if (TablePlace(at->second.kind) >= kSpriteTable) {
            const int32_t sprite = Sprite_Find(name);
            const bool isSprite = at->second.kind == ASSET_SPRITE;
            if (isSprite ? sprite != at->second.index : sprite >= 0) return std::nullopt;
        }
        return at->second;
    }

    // The answer of the index for a name Lookup did not know: the step of kSearchOrder that
    // finds it and its index, or -1 when no table holds it; nullopt when the full search must
    // answer. Lookup has brought the index up to the tables' sizes.
    std::optional<std::pair<size_t, int32_t>> Indexed(const char* name)
    {
        if (*name == '\0') return std::nullopt; // nameless entries are not indexed
        if (!m_indexed) Build();
        const int32_t sprite = Sprite_Find(name);
        const auto at = m_index.find(std::string_view(name));
        if (at == m_index.end())
            return sprite >= 0 ? std::pair{kSearchPlace[kSpriteTable], sprite} : std::pair{size_t(0), -1};
        const Entry entry = at->second;
        if (sprite >= 0 && entry.table > kSpriteTable) return std::pair{kSearchPlace[kSpriteTable], sprite};
        const size_t step = kSearchPlace[entry.table];
        const int32_t found = entry.several ? kSearchOrder[step].find(name) : entry.index;
        if (found < 0) return std::nullopt;
        if (!entry.several) {
            if (!BearsName(entry.table, found, name)) return std::nullopt;
            if (kGrowingTables[entry.table] == ASSET_SCRIPT) return std::pair{step, found + FUNCTION_ID_FIRST_SCRIPT};
        }
        return std::pair{step, found};
    }

    void Forget()
    {
        m_found.clear();
        m_sizes = {};
        DropIndex();
    }

    void Remember(const char* name, AssetFound answer)
    {
        if (answer.kind == ASSET_TILESET) answer.kind = ASSET_BACKGROUND;
        m_found.insert_or_assign(std::string(name), answer);
    }

private:
    using Sizes = std::array<int64_t, kGrowingTableCount>;
    static Sizes TableSizes()
    {
        return {Object_Count(),      Sprite_SlotCount(),  int64_t(Audio_SoundAssets().m_length),
                Background_Count(),  Path_SlotCount(),    Font_Count(),
                TimeLine_GetCount(), Script_GetCount(),   Room_GetArraySize(),
                Shader_AssetCount(), Sequence_Capacity(), AnimCurve_Capacity()};
    }

    // Brings the answers and the index up to the tables' sizes now.
    void Follow(const Sizes& sizes)
    {
        if (AnimCurve_NamesVersion() != m_curveNames) {
            m_curveNames = AnimCurve_NamesVersion();
            m_found.clear();
            DropIndex();
        }
        if (sizes == m_sizes) return;
        const Sizes before = m_sizes;
        m_sizes = sizes;
        for (size_t t = 0; t < kGrowingTableCount; ++t) {
            if (sizes[t] < before[t]) {
                m_found.clear();
                DropIndex();
                return;
            }
        }
        if (m_found.empty() && !m_indexed) return;
        for (size_t t = 0; t < kGrowingTableCount; ++t)
            for (int64_t i = before[t]; i < sizes[t]; ++i)
                ForEachNameOf(t, i, [&](const char* name) {
                    DropShadowed(name, t);
                    if (m_indexed) Index(name, t, i);
                });
    }

    // Drops the answer for a new asset's name when it lies in the asset's table or a later one.
    // (An answer kept under a script's stored name is never given: it fails the name check.)
    void DropShadowed(const char* name, size_t table)
    {
        const auto at = m_found.find(std::string_view(name));
        if (at != m_found.end() && TablePlace(at->second.kind) >= table) m_found.erase(at);
    }

    struct Entry {
        size_t table;
        int32_t index;
        bool several; // the table bears the name more than once
    };

    void Build()
    {
        m_index.clear();
        m_indexed = true;
        for (size_t t = 0; t < kGrowingTableCount; ++t)
            for (int64_t i = 0; i < m_sizes[t]; ++i) ForEachNameOf(t, i, [&](const char* name) { Index(name, t, i); });
    }

    void DropIndex()
    {
        m_index.clear();
        m_indexed = false;
    }

    void Index(const char* name, size_t table, int64_t index)
    {
        if (table == kSpriteTable || *name == '\0') return;
        const auto [at, added] = m_index.try_emplace(std::string(name), Entry{table, int32_t(index), false});
        if (added) return;
        Entry& entry = at->second;
        if (table < entry.table)
            entry = {table, int32_t(index), false};
        else if (table == entry.table && index != entry.index)
            entry.several = true;
    }

    NameMap<AssetFound> m_found;
    NameMap<Entry> m_index;
    bool m_indexed = false;
    uint64_t m_curveNames = 0;
    Sizes m_sizes{};
};

FoundNames& Found()
{
    static FoundNames found;
    return found;
}

TWL_BUILTIN(F_AssetGetIndex)
{
    int32_t kind = ASSET_NONE;
    RValue_MakeReal(result, Asset_ResolveTypeAndIndex(PTGetString(args, 0), &kind));
}

TWL_BUILTIN(F_AssetGetType)
{
    int32_t kind = ASSET_NONE;
    Asset_ResolveTypeAndIndex(PTGetString(args, 0), &kind);
    RValue_MakeReal(result, kind);
}

const BuiltinFunctionRow kAssetLookupFunctions[] = {
    {"asset_get_index", F_AssetGetIndex, 1, 0},
    {"asset_get_type", F_AssetGetType, 1, 0},
};

} // namespace

int32_t Asset_ResolveTypeAndIndex(const char* name, int32_t* kind)
{
    if (name == nullptr) return -1;
    FoundNames& found = Found();
    if (const std::optional<AssetFound> known = found.Lookup(name)) {
        *kind = known->kind == ASSET_BACKGROUND ? BackgroundKind() : known->kind;
        return known->index;
    }
    if (const auto indexed = found.Indexed(name)) {
        if (indexed->second < 0) return -1;
        *kind = kSearchOrder[indexed->first].kind();
        found.Remember(name, {indexed->second, *kind});
        return indexed->second;
    }
    for (const SearchStep& step : kSearchOrder) {
        const int32_t index = step.find(name);
        if (index < 0) continue;
        *kind = step.kind();
        found.Remember(name, {index, *kind});
        return index;
    }
    return -1;
}

const char* Asset_GetNameByTypeIndex(int32_t index, int32_t kind)
{
    if (kind < 0 || size_t(kind) >= std::size(kNameByKind)) return nullptr;
    const NameStep& step = kNameByKind[kind];
    return step.exists(index) ? step.name(index) : nullptr;
}

void Asset_ForgetSearches()
{
    Found().Forget();
}

bool Asset_ScriptExists(int32_t indexOrId)
{
    const int32_t index = indexOrId >= FUNCTION_ID_FIRST_SCRIPT ? indexOrId - FUNCTION_ID_FIRST_SCRIPT : indexOrId;
    return Script_GetByIndex(index) != nullptr;
}

bool Asset_DataVersionFlag()
{
    return g_GeneralInfo.CurrentRuntime();
}

void Sprite_InvalidateInstanceBBoxes(int32_t sprite)
{
    if (Run_Room == nullptr) return;
    for (CInstance* first : {Run_Room->m_activeFirst, Run_Room->m_deactivatedFirst}) {
        for (CInstance* instance = first; instance != nullptr; instance = instance->m_roomNext) {
            if (instance->m_spriteIndex != sprite) continue;
            instance->SetFlag(INSTANCE_BBOX_DIRTY, true);
            SpatialIndex_Touch(instance);
        }
    }
}

void RegisterAssetLookupFunctions()
{
    Function_AddTable(kAssetLookupFunctions);
}
