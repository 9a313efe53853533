/*
 * Turns a font file's bytes into a TrueType CFontTW: the bytes are found and read, opened as a
 * face, listed as glyphs and pairs, and given a glyph cache on a page sized for them. No glyph is
 * drawn here; the cache does that when one is first touched. The settings are shared by the module
 * and read while a font is built, so a change reaches only fonts built later.
 */
#include "font/Font.h"
#include "font/FontSettings.h"
#include "font/GlyphCache.h"
#include "font/SystemFont.h"
#include "font/TrueTypeFace.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "gfx/Texture.h"
#include "lib/LoadSave.h"

#include <algorithm>

namespace {

FontSettings s_settings;

// The file's bytes from the save area, the game's files or the system's fonts, in that order.
bool ReadFontFile(const char* name, std::vector<uint8_t>* data)
{
    int64_t size = 0;
    uint8_t* block = nullptr;
    if (LoadSave_SaveFileExists(name)) {
        block = LoadSave_ReadSaveFile(name, &size);
    } else if (LoadSave_BundleFileExists(name)) {
        block = LoadSave_ReadBundleFile(name, &size);
    } else {
        return SystemFont_Read(name, data);
    }
    // A file found in one place but not readable ends the search; the later places are not tried.
    if (block == nullptr) return false;
    data->assign(block, block + size);
    MemoryManager::Free(block);
    return true;
}

// The largest page side that holds at most about four cells per glyph, halving from the
// setting (held within 1 and the device's largest texture); P x P in 64 bits.
int32_t CacheSide(const TrueTypeFace& face, int32_t codes)
{
    const int32_t largest = std::max(GR_D3D_GetMaxTextureSize(), 1);
    int64_t side = std::clamp(s_settings.texturePageSize, 1, std::min(largest, 0xFFFF));
    const int64_t area = (int64_t(face.LineHeight()) + 4) * (int64_t(face.MaxAdvance()) + 4);
    if (area <= 0) return int32_t(side);
    while (side > 1 && (side * side) / area > 4 * int64_t(codes)) side >>= 1;
    return int32_t(side);
}

} // namespace

FontSettings& Font_Settings()
{
    return s_settings;
}

void CFontTW::InitTrueType(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    std::vector<uint8_t> data;
    if (file == nullptr || !ReadFontFile(file, &data)) {
        Clear();
        g_DebugConsole->Output("FreeType :: unable to find font file %s\n", file != nullptr ? file : "");
        m_valid = false;
        return;
    }
    InitTrueTypeFromData(file, std::move(data), size, bold, italic, first, last);
}

void CFontTW::InitTrueTypeFromData(const char* name, std::vector<uint8_t> data, float size, bool bold, bool italic,
                                   int32_t first, int32_t last)
{
    Clear();
    m_faceName = name != nullptr ? name : "";
    m_hasFaceName = name != nullptr;
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_first = uint32_t(std::max(first, 0));
    m_last = uint32_t(std::min(last, 255));
    m_charset = 0;
    m_antialias = s_settings.addEnableAntialias ? 3 : 0;
    // The bytes move into the font before the face opens on them, so the pointer it is given is to
    // storage the font owns.
    m_fileData = std::move(data);
    m_face = std::make_unique<TrueTypeFace>();
    std::string error;
    if (!m_face->Open(m_fileData.data(), m_fileData.size(), size, &error)) {
        if (error.find("open font file") != std::string::npos) error += " " + m_faceName + "\n";
        g_DebugConsole->Output("%s", error.c_str());
        m_face.reset();
        m_valid = false;
        return;
    }
    m_face->BuildGlyphs(m_first, m_last, &m_glyphs, &m_pairs);
    m_tallest = m_face->LineHeight();
    const int32_t codes = 1 + m_face->CodeCount();
    const int32_t side = CacheSide(*m_face, codes);
    m_cache = std::make_unique<GlyphCache>();
    // The glyph list must be complete and stay in place from here on: the cache sizes its table by
    // it and finds a glyph's index from its address.
    m_cache->Init(side, side, m_face.get(), codes, int32_t(m_glyphs.size()), m_antialias != 0);
    m_padding = 0.0f;
}
