// The tag built-ins: scripts read, add, remove and clear an asset's tags, test an asset for tags
// and list the assets that carry a tag. An asset is a name (found by the name search) or an index
// with a kind; a tag argument is one string or an array of them.
#include "asset/TagBuiltins.h"

#include <optional>
#include <vector>

#include "asset/AssetKind.h"
#include "asset/AssetLookup.h"
#include "asset/TagManager.h"
#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

namespace {

struct AssetArgument {
    int32_t index = -1;
    int32_t kind = ASSET_NONE;
};

// What a built-in that takes an asset is called: its counts and the names its messages carry.
struct AssetCall {
    const char* name;    // the wrong-count and missing-type messages' name
    const char* tagName; // the tag-argument messages' name (null: no tag argument)
    int fewest;          // the count without the type argument
};

// Texts that borrow the argument's strings, for one call into the database; none when the
// argument is neither a string nor an array of them (the problem is printed on the debug console).
std::optional<std::vector<const char*>> ParseTags(const RValue* args, int position, const char* name)
{
    const RValue& value = args[position];
    if (value.Kind() == VALUE_STRING) return std::vector<const char*>{value.AsString()};
    if (value.Kind() == VALUE_ARRAY) {
        const RefDynamicArrayOfRValue* array = value.AsArray();
        if (array == nullptr || (array->m_items == nullptr && array->m_length != 0)) {
            g_DebugConsole->Output("%s: array parameter %d invalid\n", name, position + 1);
            return std::nullopt;
        }
        std::vector<const char*> texts;
        for (int32_t i = 0; i < array->m_length; ++i)
            if (array->m_items[i].Kind() == VALUE_STRING) texts.push_back(array->m_items[i].AsString());
        return texts;
    }
    g_DebugConsole->Output("%s: parameter %d should be string or array of strings\n", name, position + 1);
    return std::nullopt;
}

// Checks the count and the type argument (raising their messages) and resolves the asset.
std::optional<AssetArgument> ResolveAsset(const AssetCall& call, int argc, const RValue* args)
{
    if (argc != call.fewest && argc != call.fewest + 1) {
        PTError("%s() - wrong number of arguments", call.name);
        return std::nullopt;
    }
    if (args[0].Kind() != VALUE_STRING && argc == call.fewest) {
        PTError("%s() - asset type argument is required", call.name);
        return std::nullopt;
    }
    AssetArgument asset;
    if (args[0].Kind() == VALUE_STRING) {
        asset.index = Asset_ResolveTypeAndIndex(args[0].AsString(), &asset.kind);
    } else {
        asset.index = PTGetInt32(args, 0);
        asset.kind = PTGetInt32(args, argc - 1);
    }
    return asset;
}

// Sizes the result array (made empty before) once and sets element i with set(element, i): the
// listings can hold thousands of names.
template <class Set>
void FillArray(RValue* result, size_t count, Set set)
{
    RefDynamicArrayOfRValue* array = result->AsArray();
    if (count == 0 || !Array_Grow(array, int64_t(count))) return;
    for (size_t i = 0; i < count; ++i) set(&array->m_items[i], i);
}

void MakeEmptyArray(RValue* result)
{
    RValue_MakeArray(result, Array_Create());
}

// The body of the built-ins that change or test an asset's tags with a tag argument.
template <bool (*Apply)(const AssetArgument&, std::vector<const char*>&)>
void ChangeOrTest(const AssetCall& call, RValue* result, int argc, const RValue* args)
{
    RValue_MakeReal(result, 0);
    const std::optional<AssetArgument> asset = ResolveAsset(call, argc, args);
    if (!asset) return;
    std::optional<std::vector<const char*>> tags = ParseTags(args, 1, call.tagName);
    if (!tags) return;
    RValue_MakeReal(result, Apply(*asset, *tags) ? 1 : 0);
}

bool Add(const AssetArgument& asset, std::vector<const char*>& tags)
{
    return TagManager_Get().AddTags(asset.index, asset.kind, tags.data(), int32_t(tags.size()));
}

bool Remove(const AssetArgument& asset, std::vector<const char*>& tags)
{
    return TagManager_Get().RemoveTags(asset.index, asset.kind, tags.data(), int32_t(tags.size()));
}

template <bool All>
bool Has(const AssetArgument& asset, std::vector<const char*>& tags)
{
    return TagManager_Get().HasTags(asset.index, asset.kind, tags.data(), int32_t(tags.size()), All);
}

constexpr AssetCall kAddCall{"asset_add_tags", "asset_add_tags", 2};
constexpr AssetCall kRemoveCall{"asset_remove_tags", "asset_remove_tags", 2};
constexpr AssetCall kHasCall{"asset_has_tag", "asset_has_tag", 2};
constexpr AssetCall kHasAnyCall{"asset_has_any_tag", "asset_has_tag", 2};
constexpr AssetCall kGetCall{"asset_get_tags", nullptr, 1};
constexpr AssetCall kClearCall{"asset_clear_tags", nullptr, 1};

TWL_BUILTIN(F_AssetGetTags)
{
    MakeEmptyArray(result);
    const std::optional<AssetArgument> asset = ResolveAsset(kGetCall, argc, args);
    if (!asset) return;
    if (const TagList* list = TagManager_Get().GetTags(asset->index, asset->kind))
        FillArray(result, list->tags.size(),
                  [&](RValue* element, size_t i) { RValue_MakeString(element, list->tags[i]); });
}

TWL_BUILTIN(F_AssetAddTags)
{
    ChangeOrTest<Add>(kAddCall, result, argc, args);
}

TWL_BUILTIN(F_AssetRemoveTags)
{
    ChangeOrTest<Remove>(kRemoveCall, result, argc, args);
}

TWL_BUILTIN(F_AssetHasTags)
{
    ChangeOrTest<Has<true>>(kHasCall, result, argc, args);
}

TWL_BUILTIN(F_AssetHasAnyTag)
{
    ChangeOrTest<Has<false>>(kHasAnyCall, result, argc, args);
}

TWL_BUILTIN(F_AssetClearTags)
{
    RValue_MakeReal(result, 0);
    const std::optional<AssetArgument> asset = ResolveAsset(kClearCall, argc, args);
    if (!asset) return;
    RValue_MakeReal(result, TagManager_Get().ClearTags(asset->index, asset->kind) ? 1 : 0);
}

TWL_BUILTIN(F_TagGetAssets)
{
    MakeEmptyArray(result);
    if (argc != 1) return PTError("tag_get_assets() - wrong number of arguments");
    std::optional<std::vector<const char*>> tags = ParseTags(args, 0, "tag_get_assets");
    if (!tags) return;
    const std::vector<const char*> names = TagManager_Get().GetAssetsForTags(tags->data(), int32_t(tags->size()));
    FillArray(result, names.size(), [&](RValue* element, size_t i) { RValue_MakeString(element, names[i]); });
}

TWL_BUILTIN(F_TagGetAssetIds)
{
    MakeEmptyArray(result);
    if (argc != 2) return PTError("tag_get_asset_ids() - wrong number of arguments");
    std::optional<std::vector<const char*>> tags = ParseTags(args, 0, "tag_get_asset_ids");
    if (!tags) return;
    const int32_t kind = PTGetInt32(args, 1);
    const std::vector<uint32_t> ids = TagManager_Get().GetAssetIdsForTags(tags->data(), kind, int32_t(tags->size()));
    FillArray(result, ids.size(), [&](RValue* element, size_t i) { RValue_MakeReal(element, ids[i]); });
}

const BuiltinFunctionRow kTagFunctions[] = {
    {"asset_get_tags", F_AssetGetTags, 1, 0},       {"asset_add_tags", F_AssetAddTags, 2, 0},
    {"asset_remove_tags", F_AssetRemoveTags, 2, 0}, {"asset_has_tags", F_AssetHasTags, 2, 0},
    {"asset_has_any_tag", F_AssetHasAnyTag, 2, 0},  {"asset_clear_tags", F_AssetClearTags, 1, 0},
    {"tag_get_assets", F_TagGetAssets, 1, 0},       {"tag_get_asset_ids", F_TagGetAssetIds, 2, 0},
};

} // namespace

void RegisterTagFunctions()
{
    Function_AddTable(kTagFunctions);
}
