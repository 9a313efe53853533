// Fuzz target: the asset tags chunk (TAGS). Whatever is accepted is queried, added to, removed
// from and listed, then the database is dropped for the next input.
//
// Seeds: "-write_seeds=<folder>" writes TAGS images of a few tagged assets (fuzz/README.md).

#include <vector>

#include "FuzzChunkReader.h"
#include "TagWriter.h"
#include "asset/AssetKind.h"
#include "asset/TagManager.h"

namespace {

void WriteSeeds(const std::string& folder)
{
    const std::vector<std::vector<PackTaggedAsset>> seeds = {
        {{Asset_Key(0, ASSET_SPRITE), {"hero", "blue"}}, {Asset_Key(3, ASSET_FONT), {"ui", "blue"}}},
        {{Asset_Key(100000, ASSET_SCRIPT), {"callable"}}, {Asset_Key(0, ASSET_SPRITE), {}}},
    };
    Fuzz_WriteChunkSeeds(folder, "tags", seeds, Pack_WriteTags);
}

void Query()
{
    TagManager& tags = TagManager_Get();
    const char* const names[] = {"hero", "blue", "ui", "callable", ""};
    std::vector<const char*> texts(std::begin(names), std::end(names));
    tags.GetAssetIdsForTags(texts.data(), -1, int32_t(texts.size()));
    texts.assign(std::begin(names), std::end(names));
    tags.GetAssetsForTags(texts.data(), int32_t(texts.size()));
    for (const AssetTagMap::Slot& slot : tags.Assets()->Slots()) {
        if (slot.hash == 0) continue;
        const int32_t index = int32_t(slot.key & 0xFFFFFF);
        const int32_t kind = int32_t(slot.key >> 24);
        texts.assign(std::begin(names), std::end(names));
        tags.HasTags(index, kind, texts.data(), int32_t(texts.size()), true);
        texts.assign(std::begin(names), std::end(names));
        tags.AddTags(index, kind, texts.data(), 2);
        texts.assign(std::begin(names), std::end(names));
        tags.RemoveTags(index, kind, texts.data(), 1);
    }
}

} // namespace

TWL_FUZZ_CHUNK_TARGET("TAGS", TAGS_Load, Query, TagManager_Reset, WriteSeeds)
