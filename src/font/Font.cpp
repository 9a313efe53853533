/*
 * Builds a font from a data file record, a sprite's frames, a raw table of glyph boxes or a
 * compiled-in description, then answers glyph lookups and measures text with it. A load starts
 * with Clear and then fills m_glyphs; kerning pairs sit in the shared m_pairs, where a glyph's
 * firstPair and kerningCount mark its own run. Both lookups are binary searches, so glyphs must be
 * ascending by character and each run by its other character. Measuring goes through FindGlyph,
 * which falls back to the missing glyph and reports use to the cache, or through a memo made for
 * the same font. m_entry names the glyph sheet and points either at a shared texture page entry or
 * at m_ownEntry inside the font.
 */
#include "font/Font.h"

#include "core/Convert.h"
#include "font/GlyphCache.h"
#include "font/GlyphMemo.h"
#include "font/TrueTypeFace.h"
#include "lib/Utf8.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/world/FrameClock.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// A glyph's records and pairs as they came, before they are placed in the font.
void AppendGlyph(std::vector<FontGlyph>& glyphs, std::vector<KerningPair>& pairs, const GlyphRecord& record,
                 const KerningPair* kerning, size_t kerningCount)
{
    FontGlyph glyph;
    glyph.character = record.character;
    glyph.x = record.x;
    glyph.y = record.y;
    glyph.width = record.width;
    glyph.height = record.height;
    glyph.shift = record.shift;
    glyph.offset = record.offset;
    glyph.kerningCount = int16_t(kerningCount);
    // Taken before the insert, so it is where this glyph's run begins: glyphs with 2, 0 and 3
    // pairs get 0, 2 and 2. An index stays right when the vector reallocates; a pointer would not.
    glyph.firstPair = uint32_t(pairs.size());
    pairs.insert(pairs.end(), kerning, kerning + kerningCount);
    glyphs.push_back(glyph);
}

bool ReadGlyph(DataReader& chunk, uint32_t offset, std::vector<FontGlyph>& glyphs, std::vector<KerningPair>& pairs)
{
    // An offset of 0 is treated as no record at all.
    if (offset == 0 || !chunk.Contains(offset, Layout_Size<GlyphRecord>())) {
        chunk.Fail("a glyph record at %u lies outside the chunk", offset);
        return false;
    }
    // The glyph is read through a reader of its own, so the caller's reader keeps its place;
    // errors are carried back to it through Fail.
    DataReader reader(chunk.Image(), offset, chunk.End());
    GlyphRecord record;
    if (!Layout_Read(reader, record)) {
        chunk.Fail("glyph at %u: %s", offset, reader.Error().c_str());
        return false;
    }
    // A negative count is refused rather than read as a huge one.
    if (record.kerningCount < 0 || !reader.CountFits(uint64_t(record.kerningCount), Layout_Size<KerningPair>())) {
        chunk.Fail("glyph %u at %u: %d kerning pairs do not fit the chunk", record.character, offset,
                   record.kerningCount);
        return false;
    }
    // The count has been held against the bytes left in the chunk, which bounds this allocation.
    std::vector<KerningPair> kerning(size_t(record.kerningCount));
    for (KerningPair& pair : kerning) Layout_Read(reader, pair);
    // Checked once after the loop, since a failed read shows in the reader's state.
    if (reader.Failed()) {
        chunk.Fail("glyph at %u: %s", offset, reader.Error().c_str());
        return false;
    }
    // The font's vectors are touched only now, so a glyph that fails to read leaves no half-filled
    // entry or stray pairs.
    AppendGlyph(glyphs, pairs, record, kerning.data(), kerning.size());
    return true;
}

} // namespace

CFontTW::CFontTW() = default;

CFontTW::~CFontTW()
{
    Clear();
}

void CFontTW::Clear()
{
    m_cache.reset();
    m_face.reset();
    // Only InitFromRecord stores a page here. The page given to InitBitmapFont goes into
    // m_ownEntry alone and is therefore not freed.
    if (m_pageId >= 0) TexturePage_Free(m_pageId);
    m_pageId = -1;
    m_faceName.clear();
    m_hasFaceName = false;
    m_fileData.clear();
    m_glyphs.clear();
    m_pairs.clear();
    m_entry = nullptr;
    m_ownEntry = TexturePageEntry{};
    // From here on these are defaults that a loader may leave alone, such as m_charset when the
    // record's charset byte is 0.
    m_size = 12.0f;
    m_ascenderOffset = 0;
    m_ascender = 0;
    m_charset = 0;
    m_antialias = 0;
    m_first = 32;
    m_last = 128;
    m_sprite = -1;
    m_sheetWidth = 0;
    m_sheetHeight = 0;
    m_tallest = 0;
    m_scaleX = 1.0f;
    m_scaleY = 1.0f;
    m_padding = 0.0f;
    m_bold = false;
    m_italic = false;
    m_valid = true;
}

// Gives LineHeight its input, so it must run after the glyphs are in place. A font without glyphs
// gets 0.
void CFontTW::TakeTallest()
{
    m_tallest = 0;
    for (const FontGlyph& glyph : m_glyphs) m_tallest = std::max<int32_t>(m_tallest, glyph.height);
}

// On false the font may be partly filled, for instance with the glyphs before the failing one; the
// next Clear removes them.
bool CFontTW::LoadFromChunk(DataReader& record, uint8_t formatVersion)
{
    Clear();
    FontRecord font;
    std::vector<FileOffset> glyphs;
    if (!Layout_Read(record, font, formatVersion) || !Layout_Read(record, glyphs)) return false;
    // An offset of 0 means no sheet: the font still loads, with m_entry null and the sheet sizes
    // at 0.
    if (font.sheet.value != 0) {
        m_entry = TPAG_EntryAt(font.sheet.value);
        if (m_entry == nullptr) {
            record.Fail("the glyph sheet at %u is no texture page entry", font.sheet.value);
            return false;
        }
    }
    // Newer formats store the size as a float whose sign is dropped here; older ones use the
    // separate oldSize field.
    m_size = formatVersion >= FONT_RECORD_ASCENDER_FORMAT ? std::fabs(font.size) : float(font.oldSize);
    m_ascenderOffset = font.ascenderOffset;
    m_ascender = font.ascender;
    m_bold = font.bold;
    m_italic = font.italic;
    // range packs three values: the first character in the low 16 bits, the charset in the next 8
    // and the antialias level plus one in the top 8. 0x03010020 gives first 32, charset 1 and
    // antialias 2.
    m_first = font.range & 0xFFFFu;
    if (((font.range >> 16) & 0xFFu) != 0) m_charset = int32_t((font.range >> 16) & 0xFFu);
    if ((font.range >> 24) != 0) m_antialias = int32_t(font.range >> 24) - 1;
    m_last = font.last;
    if (m_entry != nullptr) {
        m_sheetWidth = m_entry->sourceWidth;
        m_sheetHeight = m_entry->sourceHeight;
    }
    m_scaleX = font.scaleX;
    m_scaleY = font.scaleY;
    m_glyphs.reserve(glyphs.size());
    for (const FileOffset& offset : glyphs) {
        if (!ReadGlyph(record, offset.value, m_glyphs, m_pairs)) return false;
        // The lookup is a binary search: a record out of order would hide others.
        if (m_glyphs.size() > 1 && m_glyphs[m_glyphs.size() - 2].character >= m_glyphs.back().character) {
            // Equal characters are refused along with descending ones, so each character has one
            // glyph at most.
            record.Fail("glyph %u follows glyph %u: glyphs must come in ascending order", m_glyphs.back().character,
                        m_glyphs[m_glyphs.size() - 2].character);
            return false;
        }
    }
    // m_hasFaceName keeps a record without a name distinct from one whose name is empty.
    if (font.faceName != nullptr) {
        m_faceName = font.faceName;
        m_hasFaceName = true;
    }
    TakeTallest();
    return true;
}

// Makes one glyph per sprite frame, the nth character of map naming frame n. An unusable sprite
// leaves the font empty and marked invalid.
void CFontTW::InitFromSprite(int32_t spriteIndex, const char* map, bool proportional, int32_t separation)
{
    Clear();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr || sprite->m_entries.empty() || sprite->m_entries[0] == nullptr) {
        m_valid = false;
        return;
    }
    if (sprite->m_name != nullptr) {
        m_faceName = sprite->m_name;
        m_hasFaceName = true;
    }
    m_sprite = spriteIndex;
    std::vector<uint32_t> codes = Font_DecodeUtf8(map);
    // Drops the closing 0 that Font_DecodeUtf8 adds even for a null map, so there is always an
    // element to pop.
    codes.pop_back();
    // Characters beyond the last frame are cut: a map of 5 with 3 frames keeps 3.
    size_t count = std::min(codes.size(), size_t(std::max(sprite->m_frameCount, 0)));
    codes.resize(count);
    // Checked after the cut, so a space lost with the surplus characters is added again.
    const bool appendSpace = std::find(codes.begin(), codes.end(), 32u) == codes.end();
    if (appendSpace) codes.push_back(32);
    count = codes.size();
    m_glyphs.assign(count, FontGlyph{});
    int16_t widestNonSpace = -999;
    for (size_t i = 0; i < count; ++i) {
        FontGlyph& glyph = m_glyphs[i];
        glyph.character = uint16_t(codes[i]);
        // Holds the frame number, not a pixel width. The sort below reorders the glyphs, and this
        // keeps each tied to its frame.
        glyph.width = int16_t(i);
        glyph.height = int16_t(sprite->m_height);
        float left = 0.0f, right = float(sprite->m_width);
        const bool isFrame = int64_t(i) < sprite->m_frameCount;
        if (isFrame && proportional && sprite->m_type == 1) {
            // A vector sprite's frame: the rectangle of its shapes.
            const std::array<float, 4> rect = sprite->GetFrameRect(int32_t(i));
            left = rect[0];
            right = rect[2];
        } else if (isFrame && proportional && i < sprite->m_entries.size() && sprite->m_entries[i] != nullptr) {
            const TexturePageEntry* entry = sprite->m_entries[i];
            left = float(entry->targetX);
            right = float(entry->targetX + entry->cropWidth);
        }
        // A vector frame's rectangle is any float of its file, the separation any int of a script.
        glyph.shift = int16_t(Convert_ClampToInt32((right - left) + float(separation)));
        // With targetX 3, cropWidth 10 and a separation of 2, left is 3 and right 13, which gives
        // a shift of 12 and an offset of -3.
        glyph.offset = int16_t(Convert_ClampToInt32(-left));
        if (!(appendSpace && i == count - 1) && glyph.character != 32)
            widestNonSpace = std::max(widestNonSpace, glyph.shift);
    }
    // Must come before the sort, because the appended space is the last glyph only until then. It
    // takes the widest advance found among the other characters.
    if (appendSpace) m_glyphs.back().shift = widestNonSpace;
    TakeTallest();
    std::stable_sort(m_glyphs.begin(), m_glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    // There is always a front glyph, since a map without a space, even an empty one, had one
    // appended.
    m_first = m_glyphs.front().character;
    m_last = uint32_t(m_glyphs.size()) + m_first;
}

void CFontTW::InitBitmapFont(const uint8_t* table, int32_t first, int32_t last, int32_t page)
{
    Clear();
    m_faceName = "debug";
    m_hasFaceName = true;
    m_size = 10.0f;
    m_antialias = 3;
    m_first = uint32_t(first);
    m_last = uint32_t(last);
    for (int32_t c = first; c <= last; ++c) {
        // Four bytes per character, x, y, width and height, starting with first: the entry for
        // first + 2 begins at byte 8. last is included, so the table must reach that far.
        const uint8_t* g = table + size_t(c - first) * 4;
        FontGlyph glyph;
        glyph.character = uint16_t(c);
        glyph.x = g[0];
        glyph.y = g[1];
        glyph.width = g[2];
        glyph.height = g[3];
        glyph.shift = g[2];
        m_glyphs.push_back(glyph);
    }
    TakeTallest();
    m_ownEntry = TexturePageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(page)};
    m_entry = &m_ownEntry;
    m_padding = 0.5f;
    m_valid = false;
}

void CFontTW::InitFromRecord(const FontDescription& description)
{
    Clear();
    m_faceName = description.faceName;
    m_hasFaceName = true;
    m_size = float(description.size);
    m_bold = description.bold != 0;
    m_italic = description.italic != 0;
    // Packed as in LoadFromChunk, the antialias level again stored plus one.
    m_first = description.range & 0xFFFFu;
    if (((description.range >> 16) & 0xFFu) != 0) m_charset = int32_t((description.range >> 16) & 0xFFu);
    if ((description.range >> 24) != 0) m_antialias = int32_t(description.range >> 24) - 1;
    m_last = description.last;
    m_scaleX = description.scaleX;
    m_scaleY = description.scaleY;
    m_ascenderOffset = description.ascenderOffset;
    m_ascender = description.ascender;
    const KerningPair* pairs = description.pairs;
    for (int32_t i = 0; i < description.glyphCount; ++i) {
        const GlyphRecord& record = description.glyphs[i];
        AppendGlyph(m_glyphs, m_pairs, record, pairs, size_t(std::max<int16_t>(record.kerningCount, 0)));
        // The description keeps all pairs in one array in glyph order, so this must advance by the
        // same clamped count that AppendGlyph was given, or later glyphs would take their
        // neighbours' pairs.
        pairs += std::max<int16_t>(record.kerningCount, 0);
    }
    TakeTallest();
    m_pageId = TexturePage_CreateFromEncoded(description.image, description.imageSize);
    const TexturePage* page = TexturePage_GetEntry(m_pageId);
    // Glyphs and metrics stay filled in on this path, but m_entry stays null.
    if (m_pageId < 0 || page == nullptr) {
        m_valid = false;
        return;
    }
    const int16_t w = int16_t(page->width), h = int16_t(page->height);
    m_ownEntry = TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(m_pageId)};
    // This points into the font itself, so a font moved or copied byte for byte would still refer
    // to the old object's entry.
    m_entry = &m_ownEntry;
    m_sheetWidth = w;
    m_sheetHeight = h;
}

FontGlyph* CFontTW::FindExact(uint32_t character)
{
    if (character > 0xFFFF || m_glyphs.empty()) return nullptr;
    // Signed indices let hi fall to -1 when the character lies below the first glyph, which ends
    // the loop.
    int64_t lo = 0, hi = int64_t(m_glyphs.size()) - 1;
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        FontGlyph& glyph = m_glyphs[size_t(mid)];
        if (glyph.character == character) return &glyph;
        if (glyph.character <= character) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

FontGlyph* CFontTW::FindGlyph(uint32_t character)
{
    FontGlyph* glyph = FindExact(character);
    // The fallback goes one level deep: if the missing glyph is itself absent, the result is null,
    // so callers must allow for that.
    if (glyph == nullptr) return character != kFontMissingGlyph ? FindGlyph(kFontMissingGlyph) : nullptr;
    // A substituted glyph is touched too, as the fallback passes through this line in the inner
    // call.
    if (m_cache) m_cache->Touch(this, glyph, uint32_t(g_FrameClock.frameCount));
    return glyph;
}

const KerningPair* CFontTW::FindKerning(int32_t previous, const FontGlyph* glyph) const
{
    if (glyph == nullptr || glyph->kerningCount <= 0) return nullptr;
    // Pairs belong to the second character of a pair and are searched by the one before it: for
    // "AV", V's run is searched for A.
    const KerningPair* pairs = m_pairs.data() + glyph->firstPair;
    int32_t lo = 0, hi = glyph->kerningCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        // Signed: a pair whose other character is above 0x7FFF never matches.
        const int32_t other = pairs[mid].other;
        if (other == previous) return &pairs[mid];
        if (other <= previous) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

int32_t CFontTW::GetShift(uint32_t character)
{
    const FontGlyph* glyph = FindGlyph(character);
    return glyph != nullptr ? glyph->shift : 0;
}

namespace {

// Truncated after each step as the games measure; the sums stay within float's range.
template <class Find>
int32_t TruncatedWidth(const uint32_t* text, float separation, float scale, Find find)
{
    if (text == nullptr) return 0;
    float width = 0.0f;
    for (const uint32_t* c = text; *c != 0; ++c) {
        const FontGlyph* glyph = find(*c);
        const float shift = glyph != nullptr ? float(glyph->shift) : 0.0f;
        // Two glyphs of shift 7 at scale 1.5 with a separation of 1: 10.5 is cut to 10, then 11,
        // then 21.5 is cut to 21, where the exact sum is 22. Truncating only at the end would
        // change measured widths.
        width = std::trunc(shift * scale + width);
        // Added between characters only, not after the last one.
        if (c[1] != 0) width = std::trunc(width + separation);
    }
    return Convert_ClampToInt32(width);
}

} // namespace

int32_t CFontTW::TextWidth(const uint32_t* text, float separation)
{
    return TruncatedWidth(text, separation, m_scaleX, [this](uint32_t c) { return FindGlyph(c); });
}

int32_t CFontTW::TextWidth(const uint32_t* text, float separation, GlyphMemo& memo)
{
    // A memo made for another font would return that font's glyphs, so the plain lookup is used
    // instead.
    if (&memo.Font() != this) return TextWidth(text, separation);
    return TruncatedWidth(text, separation, m_scaleX, [&memo](uint32_t c) { return memo.Find(c); });
}

float CFontTW::TextWidthN(const uint32_t* text, int32_t n, float separation)
{
    if (text == nullptr) return 0.0f;
    float width = 0.0f;
    for (int32_t i = 0; i < n && text[i] != 0; ++i) {
        const FontGlyph* glyph = FindGlyph(text[i]);
        width += (glyph != nullptr ? float(glyph->shift) : 0.0f) * m_scaleX;
        // Nothing is truncated here, so widths can differ from TextWidth. The separation is left
        // out after the nth character as well as at the end of the text.
        if (text[i + 1] != 0 && i + 1 < n) width += separation;
    }
    return width;
}

int32_t CFontTW::LineHeight() const
{
    return Convert_ClampToInt32(std::trunc(float(m_tallest) * m_scaleY));
}

void CFontTW::FreeTexture()
{
    if (m_pageId >= 0) TexturePage_Free(m_pageId);
    // Reset so that a later Clear, or the destructor through it, does not free the page a second
    // time.
    m_pageId = -1;
}

int32_t CFontTW::PageId() const
{
    // While there is a cache, its page takes the place of the font's own.
    return m_cache ? m_cache->PageId() : m_pageId;
}

int32_t CFontTW::SheetPage() const
{
    return m_entry != nullptr ? m_entry->page : PageId();
}

int32_t UTF32_Length(const uint32_t* text)
{
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

std::vector<uint32_t> Font_DecodeUtf8(const char* text)
{
    std::vector<uint32_t> codes;
    // UTF-8 yields at most one code per byte, so this and the closing 0 fit without reallocation.
    if (text != nullptr) codes.reserve(std::strlen(text) + 1);
    if (text != nullptr)
        for (const char* cursor = text; *cursor != 0;) codes.push_back(utf8_extract_char(&cursor));
    // Added even for null text, so the result is never empty and its data can go straight to the
    // functions that stop at 0.
    codes.push_back(0);
    return codes;
}
