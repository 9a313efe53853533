/*
 * Reads the texture groups into a table and answers for each which pages it has and how far they
 * are loaded. TGIN_Load builds the table, TextureGroup_RemapPages then rewrites the listed pages
 * into page ids, and TextureGroup_BindPages writes the group's index into those pages, so the
 * calls have to come in that order. The loaded, fetched and error marks are a summary of the
 * pages' state, recomputed by TextureGroup_UpdateStatus whenever a caller asks for it.
 */
#include "sprite/TextureGroup.h"

#include "gfx/Texture.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/SpriteQuery.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

std::vector<TextureGroupInfo> s_groups;

// A list at an absolute offset: u32 count, then count i32; offset 0 is an empty list.
bool ReadList(DataReader& chunk, uint32_t offset, std::vector<int32_t>* out)
{
    out->clear();
    if (offset == 0) return true;
    DataReader list = chunk.RecordAt(offset, 4);
    const uint32_t count = list.U32();
    // Checked before the resize, so a damaged count cannot size the vector. A count of 3 needs 12
    // bytes after the count itself.
    if (!list.CountFits(count, 4)) return false;
    out->resize(count);
    for (int32_t& value : *out) value = list.I32();
    return !list.Failed();
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

bool TGIN_Load(DataReader& chunk)
{
    const uint32_t version = chunk.U32();
    if (chunk.Failed()) return false;
    if (version > TEXTURE_GROUP_VERSION) {
        chunk.Fail("texture groups of version %u", version);
        return false;
    }
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    // Filled aside and moved into s_groups at the end, so a failure at any record leaves the
    // present table as it was.
    std::vector<TextureGroupInfo> groups(count);
    for (uint32_t i = 0; i < count; ++i) {
        DataReader at = chunk.RecordAt(chunk.U32(), Layout_Size<TextureGroupRecord>());
        TextureGroupRecord record;
        if (!Layout_Read(at, record)) return false;
        TextureGroupInfo& group = groups[i];
        // The three texts are kept as pointers, not copies, so the memory they point into has to
        // outlive the table.
        group.name = TextOrEmpty(record.name);
        group.directory = TextOrEmpty(record.directory);
        group.extension = TextOrEmpty(record.extension);
        group.loadType = record.loadType;
        group.loaded = record.loadType == TEXTURE_GROUP_IN_FILE ? 1 : 0;
        if (!ReadList(chunk, record.pages.value, &group.pages) ||
            !ReadList(chunk, record.sprites.value, &group.sprites) ||
            !ReadList(chunk, record.skeletonSprites.value, &group.skeletonSprites) ||
            !ReadList(chunk, record.fonts.value, &group.fonts) ||
            !ReadList(chunk, record.tilesets.value, &group.tilesets))
            return false;
        // Taken before the atlas pages are appended, since it marks where remapping stops. With 4
        // listed pages and 2 atlas pages, pages holds 6 entries and listedPages is 4.
        group.listedPages = int32_t(group.pages.size());
        // The skeleton sprites' atlas pages (SPRT is read before TGIN) follow the listed pages.
        for (int32_t sprite : group.skeletonSprites) SpriteQuery_AtlasPages(sprite, &group.pages);
    }
    if (chunk.Failed()) return false;
    s_groups = std::move(groups);
    return true;
}

int32_t TextureGroup_Count()
{
    return int32_t(s_groups.size());
}

TextureGroupInfo* TextureGroup_Get(int32_t group)
{
    return group >= 0 && size_t(group) < s_groups.size() ? &s_groups[size_t(group)] : nullptr;
}

// Meant to run once per load: a second run would take the page ids for TXTR indices and map them
// again. An index outside the table is left as it is.
void TextureGroup_RemapPages(const std::vector<int32_t>& txtrToPage)
{
    for (TextureGroupInfo& group : s_groups)
        for (int32_t i = 0; i < group.listedPages; ++i) {
            int32_t& page = group.pages[size_t(i)];
            if (page >= 0 && size_t(page) < txtrToPage.size()) page = txtrToPage[size_t(page)];
        }
}

void TextureGroup_BindPages()
{
    for (size_t g = 0; g < s_groups.size(); ++g) {
        const bool internal = TextureGroup_IsInternalName(s_groups[g].name);
        for (int32_t id : s_groups[g].pages) {
            if (id < 0 || id >= TexturePage_Count()) continue;
            TexturePage* page = TexturePage_GetEntry(id);
            // Groups are walked in order, so a later group overwrites both the owner and the
            // internal mark.
            page->group = int32_t(g);
            page->internal = internal ? 1 : 0;
        }
    }
}

TextureGroupInfo* TextureGroup_Find(const char* name, int32_t* index)
{
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < s_groups.size(); ++i) {
        if (std::strcmp(s_groups[i].name, name) != 0) continue;
        if (index != nullptr) *index = int32_t(i);
        return &s_groups[i];
    }
    return nullptr;
}

// Returns the first group that lists the page. For a page listed by groups 0 and 2 that is group
// 0, while page->group holds 2.
TextureGroupInfo* TextureGroup_FindByPage(int32_t page)
{
    for (TextureGroupInfo& group : s_groups)
        for (int32_t id : group.pages)
            if (id == page) return &group;
    return nullptr;
}

int32_t TextureGroup_GetStatus(int32_t group)
{
    const TextureGroupInfo* info = TextureGroup_Get(group);
    if (info == nullptr) return -1;
    // Tested from the furthest stage down, so a group already loaded reads 2 even while a request
    // to fetch it is pending.
    if (info->fetched) return 3;
    if (info->loaded) return 2;
    if (TextureLoadManager_Get().FindGroupRequest(group, false) != -1) return 1;
    return 0;
}

void TextureGroup_UpdateStatus(int32_t group)
{
    TextureGroupInfo* info = TextureGroup_Get(group);
    if (info == nullptr) return;
    // Starts from the best result and lets pages take it away, so a group without pages ends as
    // loaded and fetched.
    info->loaded = info->fetched = 1;
    info->error = 0;
    for (int32_t id : info->pages) {
        const TexturePage* page = TexturePage_GetIfUsed(id);
        if (page == nullptr) {
            info->loaded = info->fetched = 0;
            return;
        }
        // Read before the texture test, because a page that failed usually has no texture and the
        // return below would skip its error.
        if (page->loadError != 0) info->error = 1;
        if (page->texture == nullptr || page->substituted) {
            info->loaded = info->fetched = 0;
            return;
        }
        // Lowers fetched but goes on, since a later page may still lack its texture and lower
        // loaded too.
        if (!(page->texture->flags & kTextureDeviceMade)) info->fetched = 0;
    }
}

void TextureGroup_Prefetch(int32_t group)
{
    const TextureGroupInfo* info = TextureGroup_Get(group);
    if (info == nullptr) return;
    for (int32_t id : info->pages) TexturePage_Prefetch(id);
    TextureGroup_UpdateStatus(group);
}

bool TextureGroup_IsInternalName(const char* name)
{
    return name != nullptr &&
           std::strncmp(name, TEXTURE_GROUP_INTERNAL_PREFIX.data(), TEXTURE_GROUP_INTERNAL_PREFIX.size()) == 0;
}

void TextureGroup_FreeAll()
{
    s_groups.clear();
}
