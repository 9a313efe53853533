/*
 * Builds a skeleton sprite's atlas, reader and data from a record block or from two files, then
 * answers questions about them. On both routes the atlas is parsed first, and its page hook takes
 * textures from the shared s_pages table when images are queued there, or else decodes the page's
 * own file. The JSON is then read against that atlas. Because s_pages is shared by all loads, it
 * has to be filled or emptied before an atlas is read. A failed load leaves its reason in m_error
 * and an object that IsValid rejects.
 */
#include "skeleton/SkeletonSprite.h"

#include <cstring>

#include "core/Console.h"
#include "core/RValue.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/SkeletonFormat.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkClipper.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"
#include "sprite/ReadPNG.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"

namespace {

// The images point into the record's bytes and own nothing, so the table must be emptied before
// those bytes go away. The field next is the image that the next page created will take.
struct PageTable {
    std::vector<SkeletonPageImage> pages;
    size_t next = 0;
};
PageTable s_pages;
// Only while a skeleton sprite frees its own atlas are page textures released: the one-page
// atlases of run-time attachments borrow their sprite's pages.
bool s_disposing = false;

using Block = LoadSaveBlock;

void CreatePageTexture(SkAtlasPage* page, const std::string& path)
{
    // With images queued, the path is ignored and pages are matched by order alone: two images and
    // three pages give the pages images 0, 1 and 1.
    if (!s_pages.pages.empty()) {
        const SkeletonPageImage& image = s_pages.pages[s_pages.next];
        page->width = int32_t(image.width);
        page->height = int32_t(image.height);
        // The stored image is encoded (PNG); the page takes the record's size.
        const int id = TexturePage_CreateFromRGBA(image.width, image.height, image.data, image.size);
        page->texturePage = id >= 0 ? id : -1;
        // Pages beyond the stored ones reuse the last stored image.
        if (s_pages.next + 1 < s_pages.pages.size()) ++s_pages.next;
        return;
    }
    int64_t size = 0;
    Block file(LoadSave_ReadSaveOrBundleFile(path.c_str(), &size));
    // The hook has no result to fail with, so on an unreadable or empty file the page simply keeps
    // the values it came with. The upper limit keeps the size within the 32 bits passed to the
    // decoder.
    if (file == nullptr || size <= 0 || size > INT32_MAX) return;
    int width = 0, height = 0;
    uint8_t* pixels = ReadPNG_Decode(file.get(), uint32_t(size), &width, &height, false);
    if (pixels != nullptr && width > 0 && height > 0) {
        page->width = width;
        page->height = height;
        // Four bytes a pixel, multiplied in 64 bits because 40000 by 40000 already makes
        // 6400000000.
        const int id = TexturePage_CreateFromRGBA(uint32_t(width), uint32_t(height), pixels,
                                                  uint64_t(width) * uint64_t(height) * 4);
        page->texturePage = id >= 0 ? id : -1;
    }
    // Reached after a failed decode too, and only once the pixels have been handed on.
    ReadPNG_FreeContext();
}

void DisposePageTexture(SkAtlasPage* page)
{
    // A page whose texture could not be made holds -1 and has nothing to free.
    if (s_disposing && page->texturePage >= 0) TexturePage_Free(page->texturePage);
}

SkAtlasHooks PageHooks()
{
    SkAtlasHooks hooks;
    hooks.createTexture = CreatePageTexture;
    hooks.disposeTexture = DisposePageTexture;
    return hooks;
}

void AddString(int32_t list, const std::string& text)
{
    // The list is looked up again for each string, so a list that does not exist just drops the
    // text.
    CDS_List* target = GetDsList(list);
    if (target == nullptr) return;
    RValue value;
    RValue_MakeString(&value, text.c_str());
    target->Add(&value);
    RValue_Free(&value);
}

} // namespace

void SkeletonPages_Set(std::vector<SkeletonPageImage> pages)
{
    s_pages.pages = std::move(pages);
    // The position goes back with the new images; a leftover one could lie past the end of a
    // shorter table.
    s_pages.next = 0;
}

CSkeletonSprite::CSkeletonSprite() = default;

CSkeletonSprite::~CSkeletonSprite()
{
    Free();
}

// The data and the reader go before the atlas, because the reader was built on a bare pointer to
// it. The destructor calls this instead of leaving the members to destroy themselves: the atlas
// would then go with s_disposing false, and its page textures would stay allocated.
void CSkeletonSprite::Free()
{
    // The remembered answer belonged to the data being dropped.
    m_carriesBounds = -1;
    m_data.reset();
    m_reader.reset();
    m_clipper.reset();
    s_disposing = true;
    m_atlas.reset();
    s_disposing = false;
}

bool CSkeletonSprite::IsValid() const
{
    // All three are needed: when the JSON fails to parse, the atlas and the reader are already set
    // and only the data is null.
    return m_reader != nullptr && m_data != nullptr && m_atlas != nullptr;
}

bool CSkeletonSprite::CarriesBounds() const
{
    if (m_carriesBounds >= 0) return m_carriesBounds != 0;
    // Nothing is remembered here, so asking before the data is loaded does not fix the answer at
    // false.
    if (m_data == nullptr) return false;
    // Stored before the scan, so that "no boxes" is remembered as well and later calls skip the
    // loops.
    m_carriesBounds = 0;
    for (const auto& skin : m_data->skins)
        for (const SkSkinEntry& entry : skin->entries)
            if (entry.attachment != nullptr && entry.attachment->kind == SkAttachmentKind::BoundingBox)
                m_carriesBounds = 1;
    return m_carriesBounds != 0;
}

SkClipper* CSkeletonSprite::Clipper() const
{
    if (m_clipper == nullptr) m_clipper = std::make_unique<SkClipper>();
    return m_clipper.get();
}

bool CSkeletonSprite::LoadTexts(const char* atlasText, size_t atlasLength, const char* jsonText,
                                const std::string& directory)
{
    // The page hook runs inside this call, so s_pages must already be as wanted. The JSON text
    // carries no length and has to end in a zero byte.
    m_atlas = SkAtlas::Read(atlasText, atlasLength, directory, PageHooks(), &m_error);
    if (m_atlas == nullptr) return false;
    m_reader = std::make_unique<SkJsonReader>(m_atlas.get());
    m_data = m_reader->Read(jsonText);
    if (m_data == nullptr) {
        // Copied because callers ask the sprite, not the reader, for the reason.
        m_error = m_reader->Error();
        return false;
    }
    return true;
}

std::unique_ptr<CSkeletonSprite> CSkeletonSprite::CreateFromChunk(const uint8_t* json, uint32_t jsonLength,
                                                                  const uint8_t* atlas, uint32_t atlasLength)
{
    // SkeletonText_Restore works in place, so it gets copies and the record's bytes stay as they
    // are. The string also supplies the zero byte after the JSON that LoadTexts depends on.
    std::string jsonText(reinterpret_cast<const char*>(json), jsonLength);
    std::string atlasText(reinterpret_cast<const char*>(atlas), atlasLength);
    SkeletonText_Restore(reinterpret_cast<uint8_t*>(jsonText.data()), jsonText.size());
    SkeletonText_Restore(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
    auto sprite = std::make_unique<CSkeletonSprite>();
    // The result is not passed on; the caller learns of a failure through IsValid and Error.
    sprite->LoadTexts(atlasText.data(), atlasText.size(), jsonText.c_str(), "");
    // Drops the pointers into the record, which a later load would otherwise take for its own
    // pages.
    SkeletonPages_Set({});
    return sprite;
}

void CSkeletonSprite::SplitPath(const std::string& path, std::string* directory, std::string* name)
{
    // Walks back from the end and stops at the last separator, so dots in directory names do not
    // count, and only the last dot of the name cuts it. "a/b.c/hero.json" gives "a/b.c/" and
    // "hero"; "hero.tar.gz" gives "" and "hero.tar". Without a dot the whole name is kept.
    size_t end = path.size(), start = 0;
    bool dotFound = false;
    // The index runs one above the character it reads, so an empty path ends the unsigned loop at
    // once instead of wrapping.
    for (size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '/' || c == '\\') {
            start = i;
            break;
        }
        if (c == '.' && !dotFound) {
            end = i - 1;
            dotFound = true;
        }
    }
    *directory = path.substr(0, start);
    *name = path.substr(start, end - start);
}

std::unique_ptr<CSkeletonSprite> CSkeletonSprite::CreateFromFile(const char* path)
{
    std::string directory, name;
    // The given extension is dropped, so "hero.png" also loads hero.atlas and hero.json. A null
    // path is treated as an empty one.
    SplitPath(path != nullptr ? path : "", &directory, &name);
    // An empty table makes the page hook read the image files named by the atlas.
    SkeletonPages_Set({});
    auto sprite = std::make_unique<CSkeletonSprite>();
    sprite->LoadAtlasAndJson(name, directory);
    return sprite;
}

bool SkeletonSprite_LoadFile(CSprite* sprite, const char* path)
{
    std::unique_ptr<CSkeletonSprite> skeleton = CSkeletonSprite::CreateFromFile(path);
    if (!skeleton->IsValid()) return false;
    sprite->m_body = std::move(skeleton);
    return true;
}

bool CSkeletonSprite::LoadAtlasAndJson(const std::string& name, const std::string& directory)
{
    int64_t atlasSize = 0, jsonSize = 0;
    Block atlas(LoadSave_ReadSaveOrBundleFile((directory + name + ".atlas").c_str(), &atlasSize));
    Block json(LoadSave_ReadSaveOrBundleFile((directory + name + ".json").c_str(), &jsonSize));
    // Both files are read before either is parsed, so a missing JSON file causes no page textures
    // to be made.
    if (atlas == nullptr || json == nullptr) {
        m_error = "the atlas or the JSON file could not be read";
        return false;
    }
    // The file layer ends every block with a zero byte, so the JSON text is terminated.
    m_atlas = SkAtlas::Read(reinterpret_cast<const char*>(atlas.get()), size_t(atlasSize), directory, PageHooks(),
                            &m_error);
    if (m_atlas == nullptr) {
        g_DebugConsole->Output("Error: %s\n", m_error.c_str());
        return false;
    }
    if (!m_atlas->regions.empty()) {
        const SkAtlasRegion& first = *m_atlas->regions[0];
        g_DebugConsole->Output("First region name: %s, x: %d, y: %d\n", first.name.c_str(), first.x, first.y);
    }
    if (!m_atlas->pages.empty()) {
        const SkAtlasPage& page = m_atlas->pages[0];
        g_DebugConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
    }
    m_reader = std::make_unique<SkJsonReader>(m_atlas.get());
    m_data = m_reader->Read(reinterpret_cast<const char*>(json.get()));
    if (m_data == nullptr) {
        m_error = m_reader->Error();
        g_DebugConsole->Output("Error: %s\n", m_error.c_str());
        return false;
    }
    g_DebugConsole->Output("Default skin name: %s\n",
                           m_data->defaultSkin != nullptr ? m_data->defaultSkin->name.c_str() : "");
    return true;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const
{
    return m_atlas != nullptr ? int32_t(m_atlas->pages.size()) : 0;
}

int32_t CSkeletonSprite::GetAtlasTexture(int32_t n) const
{
    if (m_atlas == nullptr || m_atlas->pages.empty()) return -1;
    if (n < 0 || size_t(n) >= m_atlas->pages.size()) n = 0;
    // This can still be -1, when the page exists but its texture could not be created.
    return m_atlas->pages[size_t(n)].texturePage;
}

void CSkeletonSprite::Pages(std::vector<int32_t>* pages) const
{
    if (m_atlas == nullptr) return;
    for (const SkAtlasPage& page : m_atlas->pages)
        if (page.texturePage >= 0) pages->push_back(page.texturePage);
}

void CSkeletonSprite::ListAnimations(int32_t list) const
{
    if (m_data == nullptr) return;
    for (const auto& a : m_data->animations) AddString(list, a->name);
}

void CSkeletonSprite::ListSkins(int32_t list) const
{
    if (m_data == nullptr) return;
    for (const auto& s : m_data->skins) AddString(list, s->name);
}

void CSkeletonSprite::ListBones(int32_t list) const
{
    if (m_data == nullptr) return;
    for (const SkBoneData& b : m_data->bones) AddString(list, b.name);
}

void CSkeletonSprite::ListSlots(int32_t list) const
{
    if (m_data == nullptr) return;
    for (const SkSlotData& s : m_data->slots) AddString(list, s.name);
}

void CSkeletonSprite::GetSlotData(int32_t list) const
{
    CDS_List* target = GetDsList(list);
    // Tested before the loop so that no maps are created when there is no list to receive their
    // ids.
    if (m_data == nullptr || target == nullptr) return;
    for (const SkSlotData& s : m_data->slots) {
        const int32_t map = CreateDsMap(0);
        DsMapAddStringString(map, "name", s.name.c_str());
        DsMapAddStringString(map, "bone", m_data->bones[size_t(s.bone)].name.c_str());
        DsMapAddStringString(map, "attachment", s.attachment.empty() ? "(none)" : s.attachment.c_str());
        RValue id;
        RValue_MakeReal(&id, map);
        target->Add(&id);
    }
}

// Up to version 1 the block holds one image: its size, width and height, then the JSON, the atlas
// text and the image bytes. Later versions hold a page count, the two texts, and then for each
// page a width, height and size followed by its bytes. True means the record could be read past,
// not that a valid skeleton came out of it.
bool SkeletonSprite_ReadBlock(DataReader& record, CSprite* sprite, const char* name)
{
    if (name == nullptr) name = "";
    const uint32_t version = record.U32();
    record.U32();
    const uint32_t jsonLength = record.U32();
    const uint32_t atlasLength = record.U32();
    if (record.Failed()) return false;
    const uint8_t* base = record.Image().base;
    std::vector<SkeletonPageImage> pages;
    size_t at = 0;
    // A newer block is reported but does not fail the record; the sprite keeps the body and frame
    // count it had.
    if (version > SKELETON_BLOCK_VERSION) {
        g_DebugConsole->Output("Sprite %s: skeleton block version %u is not read\n", name, version);
        return true;
    }
    if (version <= 1) {
        SkeletonPageImage page;
        page.size = record.U32();
        page.width = record.U32();
        page.height = record.U32();
        // Start of the JSON text, with the atlas text right behind it. For a record beginning at 0
        // this is 28, after seven 32-bit words; with 40 bytes of JSON and 20 of atlas, the image
        // starts at 88.
        at = record.Position();
        if (record.Failed()) return false;
        // Summed in 64 bits, since three large 32-bit lengths could wrap to a small total and pass
        // the test.
        if (uint64_t(jsonLength) + atlasLength + page.size > record.Remaining()) {
            record.Fail("a skeleton block of %u + %u + %u bytes beyond its record", jsonLength, atlasLength, page.size);
            return false;
        }
        page.data = base + at + jsonLength + atlasLength;
        pages.push_back(page);
        record.Skip(size_t(jsonLength) + atlasLength + page.size);
    } else {
        const uint32_t count = record.U32();
        at = record.Position();
        if (record.Failed()) return false;
        if (uint64_t(jsonLength) + atlasLength > record.Remaining()) {
            record.Fail("skeleton texts of %u + %u bytes beyond their record", jsonLength, atlasLength);
            return false;
        }
        // The texts are passed over now and reached later through at, because the page table has
        // to be complete before the atlas is parsed.
        record.Skip(size_t(jsonLength) + atlasLength);
        // Each page record needs at least its header, so the count cannot pass the bytes left.
        if (uint64_t(count) * SKELETON_PAGE_HEADER > record.Remaining()) {
            record.Fail("a skeleton page count of %u beyond its record", count);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            SkeletonPageImage page;
            page.width = record.U32();
            page.height = record.U32();
            page.size = record.U32();
            if (record.Failed()) return false;
            if (page.size > record.Remaining()) {
                record.Fail("skeleton page %u of %u bytes beyond its record", i, page.size);
                return false;
            }
            page.data = base + record.Position();
            record.Skip(page.size);
            pages.push_back(page);
        }
    }
    // Must come before CreateFromChunk, which uses up the table while parsing the atlas and then
    // empties it.
    SkeletonPages_Set(std::move(pages));
    auto skeleton = CSkeletonSprite::CreateFromChunk(base + at, jsonLength, base + at + jsonLength, atlasLength);
    sprite->m_frameCount = 0x7FFFFFFF;
    // An invalid skeleton is reported yet still becomes the body, so the rest of the data goes on
    // loading. The body's queries test for missing data or atlas themselves.
    if (!skeleton->IsValid()) {
        const std::string line(77, '!');
        g_DebugConsole->Output("%s\n%s\nSpine Error Detected: %s - %s\n%s\n%s\n", line.c_str(), line.c_str(), name,
                               skeleton->Error().c_str(), line.c_str(), line.c_str());
    }
    sprite->m_body = std::move(skeleton);
    return !record.Failed();
}
