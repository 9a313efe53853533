/*
 * Keeps the table that ties a page id to a texture, its size and its texel scale. TXTR_Load fills
 * it from the data file, while the TexturePage_Create functions and TexturePage_AddTexture add
 * run-time pages. Users ask through TexturePage_Get, which has TexturePage_EnsureLoaded file a
 * request with the load manager when the texture is absent; a texture loaded later is bound by
 * TexturePage_TakeLoadedTexture. Until then a page may borrow another page's texture, marked
 * "substituted", and the borrowers must be cleared before the lender's texture is freed.
 */
#include "sprite/TexturePage.h"

#include "core/Console.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/CBitmap32.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/Image.h"
#include "sprite/Qoi.h"
#include "sprite/ReadPNG.h"
#include "sprite/SpriteQuery.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The page table and the texture map, made on first use and never destroyed: tables of static
// storage elsewhere (the fonts' glyph caches) free their pages from their destructors at exit, in
// whatever order the C++ runtime runs them, and must still find the table then.
struct PageTable {
    // The index is the page id. Each page is allocated on its own, so a TexturePage pointer stays
    // valid when the vector grows.
    std::vector<std::unique_ptr<TexturePage>> pages;
    // From TXTR record index to page id.
    std::vector<int32_t> txtrMap;
};

PageTable& Table()
{
    static PageTable* const table = new PageTable();
    return *table;
}
// Read when a render target is created, so a change leaves existing targets as they are.
bool s_surfaceDepth = true;

// Zero gives 1 instead of a division by zero, so the UV products stay finite; 1024 gives 1/1024.
float Reciprocal(uint32_t size)
{
    return size > 0 ? 1.0f / float(size) : 1.0f;
}

// A borrowed texture counts as none: the page is still asked of the loader, and freeing it leaves
// the lender's texture alone.
bool HasOwnTexture(const TexturePage& page)
{
    return page.texture != nullptr && !page.substituted;
}

// Size, texel sizes and texture size from the texture made; the entry in use and its own.
void TakeTexture(int32_t id, Texture* texture, uint32_t width, uint32_t height)
{
    TexturePage& page = *Table().pages[size_t(id)];
    // A borrowed pointer may be overwritten here without a free, since the lender still owns that
    // texture.
    page.texture = texture;
    page.width = uint16_t(width);
    page.height = uint16_t(height);
    page.textureWidth = uint16_t(texture->width);
    page.textureHeight = uint16_t(texture->height);
    // Texel sizes follow the texture, not the page: a page 100 wide in a texture 128 wide gets
    // 1/128, so its UV width is 100/128, about 0.78.
    page.texelWidth = Reciprocal(uint32_t(std::max(texture->width, 0)));
    page.texelHeight = Reciprocal(uint32_t(std::max(texture->height, 0)));
    page.inUse = 1;
    page.substituted = 0;
    texture->id = id;
}

// The size a page's data claims in its header: "RAW " pages their u32 sides, PNG and the
// "fioq"/"2zoq" forms theirs. False when the data is none of them or too short to say.
bool PageHeaderSize(const uint8_t* data, uint32_t length, int64_t* width, int64_t* height)
{
    if (data == nullptr || length < 4) return false;
    if (std::memcmp(data, "RAW ", 4) == 0) {
        // The header takes 12 bytes: the tag, the width at 4 and the height at 8.
        if (length < 12) return false;
        const auto u32 = [data](size_t at) {
            // Assembled byte by byte, low byte first, so the data needs no alignment; 00 04 00 00
            // reads as 1024.
            return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                   uint32_t(data[at + 3]) << 24;
        };
        *width = u32(4);
        *height = u32(8);
        return true;
    }
    // The tags are tested first because TexturePage_DataSize passes everything that is not PNG to
    // the QOI reader.
    const bool known = std::memcmp(data, PAGE_MAGIC_PNG, 4) == 0 || std::memcmp(data, "fioq", 4) == 0 ||
                       std::memcmp(data, "2zoq", 4) == 0;
    int w = -1, h = -1;
    if (!known || !TexturePage_DataSize(data, length, &w, &h)) return false;
    *width = w;
    *height = h;
    return true;
}

// A null texture gives -1 before a slot is taken, so creators can pass the result of a texture
// call straight in.
int PageOf(Texture* texture, uint32_t width, uint32_t height)
{
    if (texture == nullptr) return -1;
    int id = TexturePage_Alloc();
    TakeTexture(id, texture, width, height);
    return id;
}

// A page that may lend its texture: its own texture is there (loaded if need be).
TexturePage* Lender(int32_t id, bool answerTrue)
{
    // The request is for the page alone and asynchronous, so a lender still on its way gives null
    // and a later call tries again. Going through TexturePage_EnsureLoaded instead of
    // TexturePage_Get keeps a lender from borrowing in its turn.
    if (!TexturePage_EnsureLoaded(id, answerTrue, true, false, false)) return nullptr;
    TexturePage* page = TexturePage_GetIfUsed(id);
    // Needed even after a true answer, which with answerTrue set says nothing about the texture.
    return page != nullptr && HasOwnTexture(*page) ? page : nullptr;
}

// Only the pointer is lent. The page keeps its own size and texel sizes, and the flag records that
// it does not own the texture.
TexturePage* Substitute(TexturePage& page, const TexturePage& lender)
{
    page.texture = lender.texture;
    page.substituted = 1;
    return &page;
}

void FreePage(TexturePage& page)
{
    if (HasOwnTexture(page)) {
        Texture* texture = page.texture;
        // Must come before the free: borrowers are found by comparing this pointer, and queued
        // vertices that use it are flushed there.
        TexturePage_ClearBorrowers(texture);
        GR_Texture_Free(texture);
        page.texture = nullptr;
    }
    // Done even when the page held no texture, so the next request through an external group loads
    // the group again.
    if (TextureGroupInfo* group = TextureGroup_Get(page.group)) group->loaded = 0;
    // A data-file page keeps its slot and id so that it can be loaded again; a run-time page gives
    // its slot up for reuse.
    if (page.txtrIndex == -1) page.inUse = 0;
}

} // namespace

// Takes the lowest free slot, else appends: with slots 0 and 2 in use and 1 free, it returns 1. It
// does not set inUse, so the caller must do that before the next call, or a reused slot would be
// handed out twice.
int TexturePage_Alloc()
{
    auto& pages = Table().pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]->inUse) {
            *pages[i] = TexturePage{};
            return int(i);
        }
    }
    pages.push_back(std::make_unique<TexturePage>());
    return int(pages.size()) - 1;
}

int TexturePage_CreateFromData(const uint8_t* data, uint32_t length, bool scalable)
{
    const int id = TexturePage_Alloc();
    TexturePage& page = *Table().pages[size_t(id)];
    Texture* texture = data != nullptr ? GR_Texture_CreateFromData(data, length, nullptr, 6, scalable) : nullptr;
    if (texture != nullptr) {
        TakeTexture(id, texture, uint32_t(texture->width), uint32_t(texture->height));
        return id;
    }
    // Without a texture the page still exists, as a 1 x 1 placeholder in use, so a valid id is
    // returned in every case. TXTR_Load relies on this and then writes the record's size over it.
    page.width = page.height = page.textureWidth = page.textureHeight = 1;
    page.texelWidth = page.texelHeight = 1.0f;
    page.inUse = 1;
    page.substituted = 0;
    return id;
}

int TexturePage_CreateFromRGBA(uint32_t width, uint32_t height, const uint8_t* data, uint64_t length)
{
    // Page sizes are stored in 16 bits, hence the limit of 65535 a side.
    if (data == nullptr || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    // In 64 bits: a wrapped product made encoded data pass for raw pixels.
    const uint64_t rawBytes = uint64_t(width) * uint64_t(height) * 4;
    Texture* texture = nullptr;
    // The length alone decides how the data is read: for 16 x 16, exactly 1024 bytes are raw
    // pixels and another length is encoded data.
    if (length == rawBytes) {
        texture = GR_Texture_CreateFromRGBA(data, int32_t(width), int32_t(height), nullptr);
    } else if (length <= UINT32_MAX) {
        // The decoder takes a 32-bit length; longer data leaves the texture null and the result
        // -1.
        texture = GR_Texture_CreateFromData(data, uint32_t(length), nullptr, 6, false);
    }
    return PageOf(texture, width, height);
}

int TexturePage_CreateFromBitmap(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return -1;
    const uint32_t width = uint32_t(bitmap->GetWidth()), height = uint32_t(bitmap->GetHeight());
    // The length passed is exactly the raw size, so the pixels are never taken for encoded data.
    return TexturePage_CreateFromRGBA(width, height, reinterpret_cast<const uint8_t*>(bitmap->Pixels()),
                                      uint64_t(width) * height * 4);
}

int TexturePage_CreateFromAlpha(uint32_t width, uint32_t height, const uint8_t* coverage, int32_t coverageSize)
{
    if (coverage == nullptr || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    const uint64_t count = uint64_t(width) * height;
    // The coverage may be longer than width times height, but not shorter, since the loop reads
    // one byte for each pixel.
    if (coverageSize < 0 || uint64_t(coverageSize) < count) return -1;
    std::vector<uint8_t> pixels(size_t(count) * 4);
    for (size_t i = 0; i < count; ++i) {
        // White with the coverage as alpha: a coverage of 128 becomes FF FF FF 80.
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 0xFF;
        pixels[i * 4 + 3] = coverage[i];
    }
    const int id = PageOf(GR_Texture_Create(int32_t(width), int32_t(height), 0, 0, 6), width, height);
    TexturePage* page = TexturePage_Get(id, false, true, true, true);
    // If the texture could not be created, id is -1, the page is null and the free below does
    // nothing; if the copy failed, the free gives back both texture and slot.
    if (page == nullptr || !GR_Texture_CopyPixels(page->texture, int32_t(width), int32_t(height), pixels.data())) {
        TexturePage_Free(id);
        return -1;
    }
    return id;
}

int TexturePage_CreateRenderTarget(uint32_t width, uint32_t height, bool renderTarget, int32_t format)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    // Depth is added only to render targets; a plain texture gets no flags whatever the setting.
    uint32_t flags = renderTarget ? kTextureCreateRenderTarget | (s_surfaceDepth ? kTextureCreateDepth : 0) : 0;
    uint32_t textureFormat = format == 1 ? 12 : format == 2 ? 13 : 6;
    return PageOf(GR_Texture_Create(int32_t(width), int32_t(height), 0, flags, textureFormat), width, height);
}

int TexturePage_CreateFromEncoded(const uint8_t* data, uint32_t length)
{
    Texture* texture = GR_Texture_CreateFromData(data, length, nullptr, 6, false);
    return texture ? PageOf(texture, uint32_t(texture->width), uint32_t(texture->height)) : -1;
}

int TexturePage_AddTexture(Texture* texture, uint32_t width, uint32_t height)
{
    if (texture == nullptr) return -1;
    const int id = TexturePage_Alloc();
    TakeTexture(id, texture, width, height);
    TexturePage& page = *Table().pages[size_t(id)];
    // Replaces the texture's own measurements with the caller's, so the page spans the full UV
    // range: a width of 640 times 1/640 is 1.
    page.texelWidth = Reciprocal(width);
    page.texelHeight = Reciprocal(height);
    page.textureWidth = uint16_t(width);
    page.textureHeight = uint16_t(height);
    return id;
}

// Answers whether the page has its own texture, after asking for it if need be; answerTrue turns
// "not yet" into true for a page in use. An external group marked loaded also answers true,
// without a look at the page's texture.
bool TexturePage_EnsureLoaded(int32_t id, bool answerTrue, bool force, bool sync, bool viaGroup)
{
    TexturePage* page = TexturePage_GetIfUsed(id);
    if (page == nullptr) return false;
    // Evaluated afresh at each return, because a synchronous request may have bound the texture
    // during the call.
    const auto ready = [page] { return HasOwnTexture(*page); };
    TextureLoadManager& manager = TextureLoadManager_Get();
    // With automatic loading off nothing is requested, unless the caller forces it or the page is
    // internal.
    if (!force && !page->internal && !manager.automaticLoading) return answerTrue || ready();
    const TextureGroupInfo* group = TextureGroup_Get(page->group);
    if (viaGroup && group != nullptr && group->loadType == TEXTURE_GROUP_EXTERNAL) {
        if (group->loaded) return true;
        // Only a pending request that also fetches counts; one without the flag does not hold back
        // a new request.
        if (manager.FindGroupRequest(page->group, true) != -1) return answerTrue || ready();
        manager.RequestGroup(page->group, sync);
        return answerTrue || ready();
    }
    if (!ready()) {
        // A pending fetching record is enough, so repeated calls, such as one per frame, do not
        // pile up requests.
        if (manager.HasPageRecord(id)) return answerTrue || ready();
        manager.RequestPage(id, sync);
        return answerTrue || ready();
    }
    return answerTrue || ready();
}

bool TexturePage_IsLoading(int32_t id)
{
    const TexturePage* page = TexturePage_GetIfUsed(id);
    // A recorded load error ends the wait: such a page is reported as not loading.
    if (page == nullptr || HasOwnTexture(*page) || page->loadError != 0) return false;
    return TextureLoadManager_Get().IsLoading(id, page->group);
}

TexturePage* TexturePage_Get(int32_t id, bool answerTrue, bool force, bool sync, bool viaGroup)
{
    TexturePage* page = TexturePage_GetIfUsed(id);
    if (page == nullptr) return nullptr;
    // A page that has its own texture is loaded, and nothing is asked of the loader for it unless
    // its external group has not loaded yet: the case of every sprite drawn, answered at once.
    if (HasOwnTexture(*page)) {
        const TextureGroupInfo* group = viaGroup ? TextureGroup_Get(page->group) : nullptr;
        if (group == nullptr || group->loadType != TEXTURE_GROUP_EXTERNAL || group->loaded) return page;
    }
    // With answerTrue the page may come back with a null texture, so such callers must test it.
    if (TexturePage_EnsureLoaded(id, answerTrue, force, sync, viaGroup)) return page;
    if (HasOwnTexture(*page)) {
        g_DebugConsole->Output("State error for texture %d\n", id);
        return page;
    }
    // The fallback sprite is tried before the embedded image. A borrowing page still lacks its own
    // texture, so each later call asks the loader again until TakeTexture replaces the loan.
    const int32_t sprite = TextureLoadManager_Get().fallbackSprite;
    if (sprite >= 0) {
        const int32_t spritePage = SpriteQuery_FirstFramePage(sprite);
        // A page cannot lend to itself; this matters while the fallback sprite's own page is being
        // loaded.
        if (spritePage != id)
            if (const TexturePage* lender = Lender(spritePage, true)) return Substitute(*page, *lender);
    }
    const EmbeddedImage* fallback = EmbeddedImage_Fallback();
    if (fallback != nullptr && fallback->entry != nullptr && fallback->entry->page != id)
        if (const TexturePage* lender = Lender(fallback->entry->page, false)) return Substitute(*page, *lender);
    return nullptr;
}

TexturePage* TexturePage_GetIfUsed(int32_t id)
{
    const auto& pages = Table().pages;
    if (id < 0 || size_t(id) >= pages.size() || !pages[size_t(id)]->inUse) return nullptr;
    return pages[size_t(id)].get();
}

// Unlike TexturePage_GetIfUsed, this also returns slots that are not in use; null means only that
// the id is out of range.
TexturePage* TexturePage_GetEntry(int32_t id)
{
    const auto& pages = Table().pages;
    return id >= 0 && size_t(id) < pages.size() ? pages[size_t(id)].get() : nullptr;
}

Texture* TexturePage_GetTexture(int32_t id)
{
    TexturePage* page = TexturePage_Get(id, false, false, false, true);
    // A borrowed texture is withheld, so the caller gets either the page's own texture or null.
    return page != nullptr && !page->substituted ? page->texture : nullptr;
}

float TexturePage_GetUVWidth(int32_t id)
{
    const TexturePage* page = TexturePage_Get(id, false, false, false, true);
    // The share of the texture that the page covers, or 1 when no page is available. Asking may
    // itself start a load.
    return page != nullptr ? float(page->width) * page->texelWidth : 1.0f;
}

float TexturePage_GetUVHeight(int32_t id)
{
    const TexturePage* page = TexturePage_Get(id, false, false, false, true);
    return page != nullptr ? float(page->height) * page->texelHeight : 1.0f;
}

void TexturePage_Free(int32_t id)
{
    if (TexturePage* page = TexturePage_GetEntry(id)) FreePage(*page);
}

void TexturePage_TakeLoadedTexture(int32_t id, Texture* texture)
{
    if (TexturePage_GetEntry(id) != nullptr && texture != nullptr)
        TakeTexture(id, texture, uint32_t(texture->width), uint32_t(texture->height));
}

void TexturePage_Preload(int32_t id)
{
    // For a page not loaded yet this usually just files the request and returns; a later call
    // finds the texture and preloads it.
    if (!TexturePage_EnsureLoaded(id, false, false, false, true)) return;
    TexturePage* page = TexturePage_Get(id, false, true, false, true);
    if (page != nullptr && HasOwnTexture(*page)) GR_Texture_Preload(page->texture);
}

const TexturePage* TexturePage_Prefetch(int32_t id)
{
    const TexturePage* page = TexturePage_Get(id, false, false, false, true);
    if (page == nullptr || page->substituted) return nullptr;
    // A loaded external group can yield a page that has no texture itself, hence the null test.
    if (page->texture != nullptr) GR_Texture_Prepare(page->texture);
    return page;
}

void TexturePage_ReleaseDevice(int32_t id)
{
    // Looks the page up without TexturePage_Get, so that releasing does not start a load.
    const TexturePage* page = TexturePage_GetIfUsed(id);
    if (page != nullptr && !page->substituted && page->texture != nullptr) GR_Texture_Release(page->texture);
}

void TexturePage_SetPriority(int32_t id, int32_t priority)
{
    TexturePage* page = TexturePage_GetIfUsed(id);
    if (page != nullptr && HasOwnTexture(*page)) GR_Texture_SetPriority(page->texture, priority);
}

void TexturePage_UpdateGroupStatus(int32_t id)
{
    if (const TexturePage* page = TexturePage_GetIfUsed(id)) TextureGroup_UpdateStatus(page->group);
}

// Walks the whole table and leaves each borrower with no texture, so its next TexturePage_Get
// looks for one again.
void TexturePage_ClearBorrowers(const Texture* texture)
{
    if (texture == nullptr) return;
    for (const auto& page : Table().pages) {
        if (!page->substituted || page->texture != texture) continue;
        // Vertices queued with the borrowed texture are drawn before the lender lets it go.
        if (GR_VB_GetBatchTexture() == texture) GR_VB_Flush();
        page->texture = nullptr;
        page->substituted = 0;
    }
}

void TexturePage_FreeAll()
{
    PageTable& table = Table();
    for (const auto& page : table.pages) FreePage(*page);
    // Cleared only after every page is freed, because each free walks the table for borrowers. All
    // ids and page pointers are invalid from here on.
    table.pages.clear();
    table.txtrMap.clear();
}

// Drops the slots without calling GR_Texture_Free, unlike TexturePage_FreeAll.
void TexturePage_FreeTable()
{
    PageTable& table = Table();
    table.pages.clear();
    table.txtrMap.clear();
}

void TexturePage_FreeDataPages()
{
    for (const auto& page : Table().pages) {
        if (page->txtrIndex < 0) continue;
        // Set before the free, so that FreePage treats the slot as a run-time one and releases it.
        // The slots stay in the table, which keeps the ids of run-time pages unchanged.
        page->txtrIndex = -1;
        FreePage(*page);
        *page = TexturePage{};
    }
    // A run-time page still borrowing a data page's texture was cleared above with its lender.
    Table().txtrMap.clear();
}

int32_t TexturePage_Count()
{
    return int32_t(Table().pages.size());
}

void Texture_FlushAll(bool all)
{
    // The list is followed through the texture just released, so this relies on GR_Texture_Release
    // leaving the texture and its link in place.
    for (Texture* texture = GR_Texture_First(); texture; texture = texture->next) {
        if (!all && (texture->flags & kTextureKeepOverFlush)) continue;
        TexturePage_ClearBorrowers(texture);
        GR_Texture_Release(texture);
    }
}

void TexturePage_SetSurfaceDepth(bool enabled)
{
    s_surfaceDepth = enabled;
}

bool TexturePage_GetSurfaceDepth()
{
    return s_surfaceDepth;
}

bool TXTR_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    // Checked before the vector is sized, so a false count cannot ask for a huge allocation; each
    // record needs at least its 4-byte offset.
    if (!chunk.CountFits(count, 4)) return false;
    // Everything is read and checked before a page is made.
    std::vector<TexturePageRecord> records(count);
    for (TexturePageRecord& record : records) {
        DataReader at = chunk.RecordAt(chunk.U32(), Layout_Size<TexturePageRecord>());
        if (!Layout_Read(at, record)) return false;
        // A data offset of 0 means the record has no pixels here, so there is no range to check.
        if (record.data.value != 0 && !chunk.Contains(record.data.value, record.length)) {
            chunk.Fail("texture page data at %u (%u bytes) lie outside the file", record.data.value, record.length);
            return false;
        }
    }
    // A page whose header claims more than the size rule allows fails the load here, before its
    // first use would ask for the pixels.
    for (uint32_t i = 0; i < count; ++i) {
        const TexturePageRecord& record = records[i];
        if (record.data.value == 0) continue;
        int64_t width = 0, height = 0;
        // Data whose size cannot be read from its header is passed over, not refused.
        if (!PageHeaderSize(chunk.Image().base + record.data.value, record.length, &width, &height)) continue;
        if (!Image_OutsideSizeAllowed(width, height)) {
            chunk.Fail("texture page %u: its image claims %lld x %lld pixels, more than the %d a side allowed", i,
                       static_cast<long long>(width), static_cast<long long>(height), Image_MaxSide());
            return false;
        }
    }
    if (chunk.Failed()) return false;

    // Filled with -1 first, then set record by record.
    Table().txtrMap.assign(count, -1);
    uint8_t* base = chunk.Image().base;
    for (uint32_t i = 0; i < count; ++i) {
        const TexturePageRecord& record = records[i];
        const uint8_t* data = record.data.value != 0 ? base + record.data.value : nullptr;
        const int id = TexturePage_CreateFromData(data, record.length, (record.flags & TEXTURE_PAGE_SCALABLE) != 0);
        // Index and id can differ: if run-time pages hold slots 0 and 1, record 0 gets page 2.
        Table().txtrMap[i] = id;
        TexturePage& page = *Table().pages[size_t(id)];
        // This is what marks the slot as a data-file page for FreePage and
        // TexturePage_FreeDataPages.
        page.txtrIndex = int32_t(i);
        page.fileIndex = record.fileIndex;
        page.mipLevels = record.mips;
        // The size comes from the record, so UV sizes can be worked out before the pixels arrive.
        if (page.texture == nullptr) {
            // Only the low 16 bits count, read signed.
            const uint16_t width = uint16_t(int16_t(record.width & 0xFFFF));
            // The signed step leaves the 16 bits unchanged: 0x00010400 gives 1024 and 0xFFFF gives
            // 65535.
            const uint16_t height = uint16_t(int16_t(record.height & 0xFFFF));
            page.width = page.textureWidth = width;
            page.height = page.textureHeight = height;
            page.texelWidth = Reciprocal(width);
            page.texelHeight = Reciprocal(height);
        } else if (record.mips != 0) {
            // The texture's count stops at 16, while page.mipLevels keeps the record's number.
            page.texture->mipCount = int32_t(std::min<uint32_t>(record.mips, 16));
            page.texture->flags |= kTextureWantsMips;
        }
    }
    // Entries hold a record index before this loop and a page id after it, so it must run once,
    // when the map is complete. With a map of {2, 3}, an entry on 1 moves to 3; a second pass
    // would map the id again.
    for (int32_t e = 0; e < TPAG_Count(); ++e) {
        TexturePageEntry& entry = *TPAG_Get(e);
        if (entry.page >= 0 && uint32_t(entry.page) < count) {
            entry.page = int16_t(Table().txtrMap[size_t(entry.page)] & 0xFFFF);
        } else {
            g_DebugConsole->Output("what!!!!\n");
            // Never a page made later.
            entry.page = -1;
        }
    }
    TextureGroup_RemapPages(Table().txtrMap);
    TextureGroup_BindPages();
    return true;
}

const std::vector<int32_t>& TexturePage_TxtrMap()
{
    return Table().txtrMap;
}

bool TexturePage_DataSize(const uint8_t* data, uint32_t size, int* width, int* height)
{
    if (!data || size < 4) return false;
    // Only the PNG tag is tested here; Qoi_GetSize has to judge all other data.
    if (std::memcmp(data, PAGE_MAGIC_PNG, 4) == 0) return ReadPNG_GetSize(data, size, width, height);
    return Qoi_GetSize(data, size, width, height);
}

bool TexturePage_DecodeData(const uint8_t* data, uint32_t size, bool allowScaling, std::vector<uint8_t>* pixels,
                            int* width, int* height)
{
    if (!data || size < 4) return false;
    if (std::memcmp(data, PAGE_MAGIC_PNG, 4) == 0) {
        const uint8_t* decoded = ReadPNG_Decode(data, size, width, height, allowScaling);
        if (!decoded || *width <= 0 || *height <= 0) return false;
        // The PNG buffer is copied and not freed here, unlike the QOI one below. The product is
        // taken in size_t because 32768 x 32768 x 4 does not fit an int.
        pixels->assign(decoded, decoded + size_t(*width) * size_t(*height) * 4);
        return true;
    }
    uint8_t* decoded = DecodeQoiImage(data, size, width, height);
    if (!decoded) return false;
    // Scaling may change width and height, so it has to come before the copy, which uses them for
    // its length.
    if (allowScaling) Image_ApplyScale(decoded, width, height, Image_GetGlobalTextureScale());
    pixels->assign(decoded, decoded + size_t(*width) * size_t(*height) * 4);
    // The pixels were copied above, so the decoder's buffer can go.
    ImageData_Free(decoded);
    return true;
}
