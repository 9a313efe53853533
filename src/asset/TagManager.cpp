/*
 * Fills the tag database from a chunk and answers tag queries and changes against it. Two maps
 * work together: one takes a text to its stored pointer, the other takes an asset key to a list of
 * those pointers. Calls that are given texts first pass them through FindOrAddTag, which rewrites
 * the caller's array in place, and only then search the lists by address. Loading reads the whole
 * chunk into temporaries before it replaces the maps.
 */
#include "asset/TagManager.h"

#include <algorithm>
#include <cstring>

#include "asset/AssetKind.h"
#include "asset/AssetLookup.h"
#include "core/Console.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/TagsFormat.h"

namespace {

struct ReadTags {
    std::vector<const char*> tags;
    std::vector<TagsAssetRecord> assets;
};

// Everything the chunk holds, read before anything is applied; false when it leaves the image.
bool ReadChunk(DataReader& chunk, ReadTags* out)
{
    std::vector<FileOffset> offsets;
    if (!Layout_Read(chunk, out->tags) || !Layout_Read(chunk, offsets)) return false;
    out->assets.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        DataReader record = chunk.RecordAt(offsets[i].value, 8);
        if (!Layout_Read(record, out->assets[i])) {
            chunk.Fail("TAGS: the entry of asset %zu is malformed", i);
            return false;
        }
    }
    return true;
}

// The one database that the free functions at the end hand out, load and reset.
TagManager s_manager;

} // namespace

// Compares contents, because a text to be looked up usually lies at another address than its
// stored copy.
bool TagStringTraits::Equal(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// Makes only a map that is absent, so calling it again loses no entries.
void TagManager::Make()
{
    if (!m_strings) m_strings.emplace();
    if (!m_assets) m_assets.emplace();
}

void TagManager::Reset()
{
    m_strings.reset();
    m_assets.reset();
    m_copies.clear();
}

bool TagManager::Load(DataReader& chunk)
{
    const uint32_t version = chunk.U32();
    if (chunk.Failed()) return false;
    if (version != TAGS_VERSION) {
        // The rest of a chunk with another version is not read, since its layout is unknown here.
        Reset();
        Make();
        g_DebugConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", int(version), int(TAGS_VERSION));
        return true;
    }
    ReadTags read;
    if (!ReadChunk(chunk, &read)) return false;
    // The old maps go only now, after the last read that can fail.
    Reset();
    Make();
    // A zero string reference is no tag: it is skipped rather than hashed.
    for (const char* tag : read.tags)
        if (tag != nullptr) m_strings->Insert(tag, tag);
    for (TagsAssetRecord& asset : read.assets) {
        TagList list;
        for (const char* tag : asset.tags)
            if (tag != nullptr) list.tags.push_back(tag);
        // If two records share a key, the later list replaces the earlier one.
        m_assets->Insert(asset.key, std::move(list));
    }
    return true;
}

int32_t TagManager::FindOrAddTag(const char** texts, int32_t count, bool add)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = texts[i];
        if (text == nullptr) continue;
        if (const char** interned = m_strings ? m_strings->Find(text) : nullptr) {
            // n never passes i, so writing here cannot overwrite a text still to be read. With
            // {unknown, known} and add off, the known tag moves to position 0 and the result is 1.
            texts[n++] = *interned;
            continue;
        }
        if (!add || text[0] == '\0') continue;
        if (!m_strings) Make();
        const size_t length = std::strlen(text) + 1;
        // Each copy has its own heap block, so growth of m_copies leaves the pointers held by the
        // maps and lists valid.
        m_copies.push_back(std::make_unique<char[]>(length));
        char* copy = m_copies.back().get();
        std::memcpy(copy, text, length);
        m_strings->Insert(copy, copy);
        texts[n++] = copy;
    }
    return n;
}

TagList* TagManager::FindAsset(uint32_t key)
{
    return m_assets ? m_assets->Find(key) : nullptr;
}

TagList* TagManager::GetTags(int32_t index, int32_t kind)
{
    return FindAsset(Asset_Key(index, kind));
}

bool TagManager::AddTags(int32_t index, int32_t kind, const char** texts, int32_t count)
{
    if (index < 0) return false;
    if (!m_assets) Make();
    const uint32_t key = Asset_Key(index, kind);
    TagList* list = FindAsset(key);
    if (list == nullptr) {
        m_assets->Insert(key, TagList{});
        // Looked up again because Insert returns nothing and may move slots about. The new entry
        // stays even if no usable tag follows.
        list = FindAsset(key);
        if (list == nullptr) return false;
    }
    // Interning may add to the string map only, so the list stays where it is.
    const int32_t n = FindOrAddTag(texts, count, true);
    if (n < 1) return false;
    const size_t before = list->tags.size();
    for (int32_t i = 0; i < n; ++i) {
        const char* tag = texts[i];
        if (std::find(list->tags.begin(), list->tags.end(), tag) == list->tags.end()) list->tags.push_back(tag);
    }
    return list->tags.size() > before;
}

bool TagManager::RemoveTags(int32_t index, int32_t kind, const char** texts, int32_t count)
{
    if (index < 0) return false;
    TagList* list = GetTags(index, kind);
    if (list == nullptr) return false;
    const int32_t n = FindOrAddTag(texts, count, false);
    bool removed = false;
    for (int32_t i = 0; i < n; ++i) {
        auto found = std::find(list->tags.begin(), list->tags.end(), texts[i]);
        if (found == list->tags.end()) continue;
        *found = list->tags.back();
        // Removing a from {a, b, c} leaves {c, b}.
        list->tags.pop_back();
        removed = true;
    }
    return removed;
}

bool TagManager::ClearTags(int32_t index, int32_t kind)
{
    if (index < 0) return false;
    TagList* list = GetTags(index, kind);
    if (list == nullptr) return false;
    list->tags.clear();
    return true;
}

// With no texts given, an asset that has an entry yields true for all and false for any.
bool TagManager::HasTags(int32_t index, int32_t kind, const char** texts, int32_t count, bool all)
{
    const TagList* list = GetTags(index, kind);
    if (list == nullptr) return false;
    const int32_t n = FindOrAddTag(texts, count, false);
    // A tag the database does not know is on no asset.
    if (all && n < count) return false;
    for (int32_t i = 0; i < n; ++i) {
        const bool found = std::find(list->tags.begin(), list->tags.end(), texts[i]) != list->tags.end();
        // The first tag that settles the answer ends the loop: a missing one when all are wanted,
        // a found one when any will do.
        if (found != all) return found;
    }
    return all;
}

// Compares addresses, so the query tags must have been through FindOrAddTag.
bool TagManager::CarriesAny(const TagList& list, const char* const* tags, int32_t n)
{
    for (const char* tag : list.tags)
        if (std::find(tags, tags + n, tag) != tags + n) return true;
    return false;
}

std::vector<const char*> TagManager::GetAssetsForTags(const char** texts, int32_t count)
{
    std::vector<const char*> names;
    const int32_t n = FindOrAddTag(texts, count, false);
    if (n == 0 || !m_assets) return names;
    for (const AssetTagMap::Slot& slot : m_assets->Slots()) {
        if (slot.hash == 0 || !CarriesAny(slot.value, texts, n)) continue;
        // An asset deleted since it was tagged has no name and is not listed.
        if (const char* name = Asset_GetNameByTypeIndex(int32_t(slot.key & 0xFFFFFF), int32_t(slot.key >> 24)))
            names.push_back(name);
    }
    return names;
}

// The kind is the key's top 8 bits and the index its low 24: key 0x02000005 is index 5 of kind 2.
// Only the index is returned, so with filter -1 assets of different kinds can give the same number
// twice.
std::vector<uint32_t> TagManager::GetAssetIdsForTags(const char** texts, int32_t kindFilter, int32_t count)
{
    std::vector<uint32_t> indices;
    const int32_t n = FindOrAddTag(texts, count, false);
    if (n == 0 || !m_assets) return indices;
    for (const AssetTagMap::Slot& slot : m_assets->Slots()) {
        if (slot.hash == 0) continue;
        if (kindFilter != -1 && int32_t(slot.key >> 24) != kindFilter) continue;
        if (CarriesAny(slot.value, texts, n)) indices.push_back(slot.key & 0xFFFFFF);
    }
    return indices;
}

TagManager& TagManager_Get()
{
    return s_manager;
}

bool TAGS_Load(DataReader& chunk)
{
    return s_manager.Load(chunk);
}

void TagManager_Reset()
{
    s_manager.Reset();
}
