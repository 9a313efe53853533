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

// Sequences arrive with their own subsystem; until then no name is a sequence's.
int32_t SequenceFindByName(const char*)
{
    return -1;
}

bool SequenceExists(int32_t)
{
    return false;
}

const char* SequenceGetName(int32_t)
{
    return nullptr;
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
    {SequenceFindByName, FixedKind<ASSET_SEQUENCE>},  {AnimCurve_FindByName, FixedKind<ASSET_ANIMCURVE>},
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
    {Shader_IsValidIndex, Shader_GetName},  {SequenceExists, SequenceGetName},
    {AnimCurve_Exists, AnimCurve_GetName},
};

// The answers of earlier searches. Scripts cannot rename assets: a name comes and goes only with
// its asset, and new assets of the tables that grow at run time take the end of their table. So
// an answer holds while its asset still bears the name and no asset of its table or of an earlier
// one has taken the name since (the owners differ in which of two assets of one name they find,
// so a new one of the answer's own table counts too). When tables grow, only their new entries
// are read, and the answers they could shadow are dropped; a table that shrank (a run read again)
// drops them all. The table sizes are compared on every use.
struct AssetFound {
    int32_t index;
    int32_t kind; // backgrounds kept as 4 and told as the data file's kind when used
};

// The tables that can grow while the game runs, or be read again, in the search order, by the
// kind whose name step reads their entries; TableSizes reads their sizes in this order.
constexpr int32_t kGrowingTables[] = {ASSET_OBJECT, ASSET_SPRITE, ASSET_SOUND,    ASSET_BACKGROUND,
                                      ASSET_PATH,   ASSET_FONT,   ASSET_TIMELINE, ASSET_SCRIPT,
                                      ASSET_ROOM,   ASSET_SHADER, ASSET_ANIMCURVE};
constexpr size_t kGrowingTableCount = std::size(kGrowingTables);

// The place of a kind's table in kGrowingTables; past them all for a kind of no table (no
// answer has one).
size_t TablePlace(int32_t kind)
{
    for (size_t i = 0; i < kGrowingTableCount; ++i)
        if (kGrowingTables[i] == kind) return i;
    return kGrowingTableCount;
}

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
        return at->second;
    }

    void Forget()
    {
        m_found.clear();
        m_sizes = {};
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
                Shader_AssetCount(), AnimCurve_Capacity()};
    }

    // Brings the answers up to the tables' sizes now.
    void Follow(const Sizes& sizes)
    {
        if (sizes == m_sizes) return;
        const Sizes before = m_sizes;
        m_sizes = sizes;
        if (m_found.empty()) return;
        for (size_t t = 0; t < kGrowingTableCount; ++t) {
            if (sizes[t] < before[t]) {
                m_found.clear();
                return;
            }
        }
        for (size_t t = 0; t < kGrowingTableCount; ++t)
            for (int64_t i = before[t]; i < sizes[t] && !m_found.empty(); ++i)
                if (const char* name = Asset_GetNameByTypeIndex(int32_t(i), kGrowingTables[t])) DropShadowed(name, t);
    }

    // Drops the answer for a new asset's name when it lies in the asset's table or a later one.
    // (An answer kept under a script's stored name is never given: it fails the name check.)
    void DropShadowed(const char* name, size_t table)
    {
        const auto at = m_found.find(std::string_view(name));
        if (at != m_found.end() && TablePlace(at->second.kind) >= table) m_found.erase(at);
    }

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, AssetFound, NameHash, std::equal_to<>> m_found;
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
