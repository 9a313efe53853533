#pragma once
// The asset tag database: text tags attached to assets, filled from the tags chunk (TAGS, laid
// out in TagsFormat.h) and changed by the tag built-ins.
//
// Invariants:
// - Tags are interned: each distinct text has one stored copy (the data file's own string, or a
//   copy made when a script first names it) and the database compares tags by pointer.
// - An asset's tag list keeps the order of addition; a removal moves the last tag into the gap.
//   Entries are never removed: clearing empties the list and keeps the entry.
// - Until a tags chunk is read or a script adds a tag there is no database: every query finds
//   nothing, and the first addition makes it.
// - A null text (a zero string reference in the data file) is never a tag.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "asset/TagMap.h"
#include "core/MurmurHash3.h"
#include "core/ObjectBase.h"

class DataReader;

struct TagStringTraits {
    static uint32_t Hash(const char* text) { return HashCString(text); }
    static bool Equal(const char* a, const char* b);
};

struct TagKeyTraits {
    static uint32_t Hash(uint32_t key) { return Hash_Int(key); }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

struct TagList {
    std::vector<const char*> tags; // interned
};

// Tag text to its interned copy (key and value are one pointer), and asset key to tag list.
using TagStringMap = TagMap<const char*, const char*, TagStringTraits>;
using AssetTagMap = TagMap<uint32_t, TagList, TagKeyTraits>;

class TagManager {
public:
    // Reads a chunk into new maps. A version other than 1 prints "unknown TAGS_VERSION:%d
    // expected:%d" and leaves the maps empty (true: the game runs without tags); false, with the
    // database unchanged, when a count, an offset or a text leaves the image.
    bool Load(DataReader& chunk);
    // Forgets everything (the end of a run).
    void Reset();
    bool Exists() const { return m_strings.has_value(); }

    // Interns texts[0 .. count) in place and gives how many interned tags now start the array:
    // unknown texts are dropped, or with add set copied and made known (empty texts dropped).
    int32_t FindOrAddTag(const char** texts, int32_t count, bool add);
    TagList* FindAsset(uint32_t key);
    TagList* GetTags(int32_t index, int32_t kind);
    // True when the asset's list grew.
    bool AddTags(int32_t index, int32_t kind, const char** texts, int32_t count);
    // True when at least one tag was removed.
    bool RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t count);
    // True when the asset had an entry.
    bool ClearTags(int32_t index, int32_t kind);
    // Every given tag (all) or any of them.
    bool HasTags(int32_t index, int32_t kind, const char** texts, int32_t count, bool all);
    // The names of the existing assets that carry any of the tags, in slot order.
    std::vector<const char*> GetAssetsForTags(const char** texts, int32_t count);
    // The indices of the assets of that kind (-1: any) that carry any of the tags, in slot order.
    std::vector<uint32_t> GetAssetIdsForTags(const char** texts, int32_t kindFilter, int32_t count);

    const TagStringMap* Strings() const { return m_strings ? &*m_strings : nullptr; }
    const AssetTagMap* Assets() const { return m_assets ? &*m_assets : nullptr; }

private:
    void Make();
    // Whether any tag of the list is one of the n interned query tags.
    static bool CarriesAny(const TagList& list, const char* const* tags, int32_t n);

    std::optional<TagStringMap> m_strings;
    std::optional<AssetTagMap> m_assets;
    // The copies of tags first named at run time.
    std::vector<std::unique_ptr<char[]>> m_copies;
};

TagManager& TagManager_Get();
// The chunk dispatch's reader of a TAGS chunk.
bool TAGS_Load(DataReader& chunk);
// The end of a run: the database is gone.
void TagManager_Reset();
