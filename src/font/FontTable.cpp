/*
 * Holds the fonts in one list for the whole process, where a font's index is the number the rest
 * of the program knows it by. FONT_Load replaces the list with the data file's fonts, and fonts
 * added at run time go on the end. Deleting a font empties its slot without closing the gap, so
 * the other indices stay valid and lookups must allow for a null font. Font_Reset sets up FreeType
 * and empties the list, so it has to run before fonts are loaded or added.
 */
#include "font/FontTable.h"

#include "core/Console.h"
#include "font/Font.h"
#include "font/FontSettings.h"
#include "font/TrueTypeFace.h"
#include "lib/Utf8.h"
#include "runner/data/DataReader.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A slot with a null font is empty. The slot owns both the font and its name.
struct FontSlot {
    std::unique_ptr<CFontTW> font;
    std::string name;
};

// Made on first use and never destroyed: fonts still added when the process ends hold textures
// of the graphics layer, whose own tables may be gone by the time static storage would destroy
// this one, so they go with the process instead.
std::vector<FontSlot>& Fonts()
{
    static std::vector<FontSlot>* const fonts = new std::vector<FontSlot>();
    return *fonts;
}

void Clear()
{
    std::vector<FontSlot>& fonts = Fonts();
    fonts.clear();
    fonts.shrink_to_fit();
}

// The map of a sprite font from its first character: one code point per frame.
std::string MapFrom(int32_t sprite, int32_t first)
{
    // A sprite of 3 frames with first 65 gives "ABC". A missing sprite gives an empty map.
    std::string map;
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s != nullptr ? s->m_frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) Utf8_Append(map, uint32_t(first + i));
    return map;
}

// Appends the font when it is valid; -1 (and nothing kept) when not.
int32_t Append(std::unique_ptr<CFontTW> font)
{
    if (!font->m_valid) return -1;
    std::vector<FontSlot>& fonts = Fonts();
    // Makes room for five more slots when the list is full.
    if (fonts.size() == fonts.capacity()) fonts.reserve(fonts.size() + 5);
    const int32_t index = int32_t(fonts.size());
    // The name carries the index, counted over loaded fonts too: the font added at index 2 is
    // "__newfont2".
    fonts.push_back({std::move(font), "__newfont" + std::to_string(index)});
    return index;
}

bool Replace(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    // Only the range is checked, so an empty slot can be filled again; its name then stays empty.
    if (index < 0 || size_t(index) >= Fonts().size()) return false;
    auto font = std::make_unique<CFontTW>();
    font->InitFromSprite(sprite, map, proportional, separation);
    // The new font is built in full before the slot is touched, so a failed replacement leaves the
    // old font in place. On success the slot keeps its name.
    if (!font->m_valid) return false;
    Fonts()[size_t(index)].font = std::move(font);
    return true;
}

} // namespace

void Font_Reset()
{
    // A FreeType failure is only logged; the table is still emptied and start-up goes on.
    if (const int error = TrueType_InitLibrary(); error != 0)
        g_DebugConsole->Output("Error while initialising FreeType %d\n", error);
    Clear();
}

bool FONT_Load(DataReader& chunk, uint8_t formatVersion)
{
    const uint32_t count = chunk.U32();
    // Checks that the chunk can hold count offsets of 4 bytes before count sizes an allocation.
    if (chunk.Failed() || !chunk.CountFits(count, 4)) return false;
    // Filled aside and moved in at the end, so a failed load leaves the current table as it was.
    std::vector<FontSlot> slots(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        // An offset of 0 marks an unused index; its slot stays empty so that later fonts keep
        // their numbers.
        if (offset == 0) continue;
        if (offset < chunk.Begin() || offset >= chunk.End()) {
            chunk.Fail("the record of font %u at %u lies outside the chunk", i, offset);
            return false;
        }
        DataReader record(chunk.Image(), offset, chunk.End());
        auto font = std::make_unique<CFontTW>();
        if (!font->LoadFromChunk(record, formatVersion)) {
            chunk.Fail("font %u: %s", i, record.Error().c_str());
            return false;
        }
        // LoadFromChunk has moved the first reader on, so a second one starts again at the record,
        // whose first field is the name's offset.
        DataReader nameReader(chunk.Image(), offset, chunk.End());
        const char* name = nameReader.StringAt(nameReader.U32());
        slots[i].name = name != nullptr ? name : "";
        slots[i].font = std::move(font);
    }
    Fonts() = std::move(slots);
    return true;
}

void Font_Shutdown()
{
    // The pages are freed while the fonts still exist; empty slots are skipped.
    for (FontSlot& slot : Fonts())
        if (slot.font) slot.font->FreeTexture();
    Clear();
    Font_Settings() = FontSettings{};
}

// The table keeps ownership. The pointer goes stale once the font is deleted or replaced or the
// table is cleared.
CFontTW* Font_Get(int32_t index)
{
    const std::vector<FontSlot>& fonts = Fonts();
    if (index < 0 || size_t(index) >= fonts.size()) return nullptr;
    return fonts[size_t(index)].font.get();
}

bool Font_Exists(int32_t index)
{
    return Font_Get(index) != nullptr;
}

int32_t Font_Find(const char* name)
{
    if (name == nullptr) return -1;
    const std::vector<FontSlot>& fonts = Fonts();
    // The first exact match wins. Empty slots are skipped, or a search for "" would find them.
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].font && fonts[i].name == name) return int32_t(i);
    return -1;
}

const char* Font_GetName(int32_t index)
{
    if (Font_Get(index) == nullptr) return "<undefined>";
    // The pointer belongs to the slot's string, so it should not be kept across changes to the
    // table.
    return Fonts()[size_t(index)].name.c_str();
}

bool Font_Delete(int32_t index)
{
    if (Font_Get(index) == nullptr) return false;
    // The slot remains, and Append never reuses it, so a deleted index is not handed to another
    // added font.
    Fonts()[size_t(index)] = FontSlot{};
    return true;
}

int32_t Font_Count()
{
    // Counts empty slots too: it is the upper bound for indices, not the number of fonts.
    return int32_t(Fonts().size());
}

int32_t Font_AddTrueType(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    auto font = std::make_unique<CFontTW>();
    font->InitTrueType(file, size, bold, italic, first, last);
    return Append(std::move(font));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    // The temporary string from MapFrom lives until the whole call has returned, so passing its
    // c_str is enough.
    return Font_AddSpriteExt(sprite, MapFrom(sprite, first).c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    auto font = std::make_unique<CFontTW>();
    font->InitFromSprite(sprite, map, proportional, separation);
    return Append(std::move(font));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    return Replace(index, sprite, MapFrom(sprite, first).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    return Replace(index, sprite, map, proportional, separation);
}
