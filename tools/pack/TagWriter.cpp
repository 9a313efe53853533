/*
 * Turns tagged asset names into packed keys and writes them as the tags chunk. Pack_ResolveTags
 * comes first: it looks each name up across the asset lists in a fixed precedence and appends a
 * key with its tags. Pack_WriteTags then gathers the distinct tags from that list and writes them
 * ahead of the per-asset entries. A name that matches nothing stops the resolving with an error.
 */
#include "TagWriter.h"

#include <algorithm>

#include "DataFileWriter.h"
#include "GameDescription.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/TagsFormat.h"

namespace {

constexpr int32_t kScriptIdBase = 100000;

// The first (or, with last set, the last) present entry of that name, or -1.
template <class T>
int32_t FindIn(const std::vector<T>& list, const std::string& name, bool last = false)
{
    int32_t found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        // Lists whose entries have no present field are searched whole. Empty slots are skipped
        // but still counted in i, so the result is the slot number.
        if constexpr (requires { list[i].present; }) {
            if (!list[i].present) continue;
        }
        if (list[i].name != name) continue;
        found = int32_t(i);
        if (!last) break;
    }
    return found;
}

// kind << 24 | index, or none.
std::optional<uint32_t> Resolve(const PackGame& game, const std::vector<std::string>& scriptNames,
                                const std::string& name)
{
    const int32_t backgroundKind = game.general.majorVersion >= 2 ? 9 : 4;
    // The order of this array is the precedence, not the kind number: a name held by both an
    // object and a sprite gets kind 0.
    const std::pair<int32_t, int32_t> steps[] = {
        {0, FindIn(game.objects, name)},
        {1, FindIn(game.sprites, name)},
        {2, FindIn(game.sounds, name, true)},
        {backgroundKind, FindIn(game.tilesets, name)},
        {5, FindIn(game.paths, name)},
        {7, FindIn(game.fonts, name)},
        {8, FindIn(game.timelines, name)},
        {6,
         [&] {
             for (size_t i = scriptNames.size(); i-- > 0;)
                 if (scriptNames[i] == name || scriptNames[i] == "twl_Script_" + name)
                     return int32_t(i) + kScriptIdBase;
             return -1;
         }()},
        {3, FindIn(game.rooms, name)},
        {10, FindIn(game.shaders, name)},
        {12, FindIn(game.animCurves, name)},
    };
    // Script 5 has index 100005, so its key is 6 << 24 | 100005 = 0x060186A5. The mask keeps the
    // index out of the kind byte.
    for (const auto& [kind, index] : steps)
        if (index >= 0) return uint32_t(kind) << 24 | (uint32_t(index) & 0xFFFFFF);
    return std::nullopt;
}

} // namespace

bool Pack_ResolveTags(const PackGame& game, const std::vector<std::string>& scriptNames,
                      std::vector<PackTaggedAsset>* assets, std::string* error)
{
    for (const auto& [name, tags] : game.tags) {
        const std::optional<uint32_t> key = Resolve(game, scriptNames, name);
        if (!key) {
            *error = "tags: \"" + name + "\" names no asset";
            return false;
        }
        assets->push_back({*key, tags});
    }
    return true;
}

void Pack_WriteTags(DataFileWriter& file, const std::vector<PackTaggedAsset>& assets)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_TAGS);
    chunk.U32(TAGS_VERSION);
    std::vector<std::string> distinct;
    for (const PackTaggedAsset& asset : assets)
        for (const std::string& tag : asset.tags)
            if (std::find(distinct.begin(), distinct.end(), tag) == distinct.end()) distinct.push_back(tag);
    chunk.U32(uint32_t(distinct.size()));
    for (const std::string& tag : distinct) chunk.String(tag);
    // An entry takes 4 bytes for the key, 4 for the tag count and 4 a tag, so two tags make 16.
    // The offset table is built from these sizes, so they must match what Layout_Write emits.
    std::vector<std::optional<size_t>> sizes;
    for (const PackTaggedAsset& asset : assets) sizes.push_back(8 + 4 * asset.tags.size());
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackTaggedAsset& asset : assets) {
        TagsAssetRecord record;
        record.key = asset.key;
        for (const std::string& tag : asset.tags) record.tags.push_back(tag.c_str());
        Layout_Write(chunk, record);
    }
}
