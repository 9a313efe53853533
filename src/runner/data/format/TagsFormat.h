#pragma once
// The asset tags chunk (TAGS): a u32 version (TAGS_VERSION), the tags as a counted list of texts,
// then an offset table of asset entries. Each distinct text is stored once, so an asset entry's
// tags are the very texts of the list.

#include "runner/data/format/Layout.h"

constexpr uint32_t TAGS_VERSION = 1;

struct TagsAssetRecord {
    uint32_t key = 0; // the asset's kind in the top 8 bits, its index in the low 24
    std::vector<const char*> tags;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.key);
        visit(r.tags);
    }
};
