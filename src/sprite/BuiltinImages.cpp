#include "sprite/BuiltinImages.h"

#include <cstring>
#include <vector>

#include "gfx/Texture.h"
#include "sprite/BuiltinImageData.h"
#include "sprite/EmbeddedResource.h"

// The images themselves are drawn at build time (tools/builtinimages): here they are only looked
// up, and the debug font's glyph boxes are a few integer stores.

namespace {

constexpr int kGlyphAdvance = 8; // 3 texel columns x 2, plus 2 texels of spacing
constexpr int kGlyphHeight = 12; // 5 rows x 2, plus 2

std::vector<uint8_t> BuildGlyphs()
{
    std::vector<uint8_t> glyphs(size_t(kDebugFontGlyphCount) * 4, 0);
    for (int code = ' '; code < 127; ++code) {
        uint8_t* g = &glyphs[size_t(code) * 4];
        g[0] = uint8_t((code % 16) * kDebugFontCell);
        g[1] = uint8_t((code / 16) * kDebugFontCell);
        g[2] = kGlyphAdvance;
        g[3] = kGlyphHeight;
    }
    return glyphs;
}

} // namespace

const uint8_t* BuiltinImages_Table()
{
    return kBuiltinImageTable;
}

const uint8_t* BuiltinImages_DebugFontGlyphs()
{
    static const std::vector<uint8_t> glyphs = BuildGlyphs();
    return glyphs.data();
}

Texture* BuiltinImages_CreateTexture(int index)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!EmbeddedResource_GetEntry(index, &data, &size)) {
        EmbeddedResource_Init(BuiltinImages_Table());
        EmbeddedResource_GetEntry(index, &data, &size);
    }
    // The entry is a "RAW " page: its size in the header, the pixels after it.
    uint32_t header[3] = {};
    if (data == nullptr || size < 16 || std::memcmp(data, "RAW ", 4) != 0) return nullptr;
    std::memcpy(header, data + 4, sizeof header);
    if (uint64_t(header[0]) * header[1] * 4 > size - 16) return nullptr;
    return GR_Texture_CreateFromRGBA(data + 16, int32_t(header[0]), int32_t(header[1]), nullptr);
}

bool BuiltinImages_DebugFont(Texture** texture, const uint8_t** glyphs, int* glyphCount)
{
    *texture = BuiltinImages_CreateTexture(kBuiltinDebugFont);
    if (*texture == nullptr) return false;
    *glyphs = BuiltinImages_DebugFontGlyphs();
    *glyphCount = kDebugFontGlyphCount;
    return true;
}
