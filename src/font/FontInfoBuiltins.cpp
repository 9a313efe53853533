// Font information for scripts (font_get_info, font_get_uvs, font_get_texture, font_cache_glyph)
// and the asset information family's table, in the group's fixed order: the sprite, texture and
// tileset bodies come from the drawing folder.
#include "font/FontInfoBuiltins.h"

#include <string>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "draw/TextureInfoBuiltins.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "lib/Utf8.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Shared by the three built-ins that go through FontArgument, so font_get_uvs and font_cache_glyph
// report this text too.
const char kNoFont[] = "trying to get texture from non-existing font";

// The font of argument 0, or null after the missing-font error.
CFontTW* FontArgument(RValue* result, const RValue* args)
{
    // Set before the lookup, so a caller that simply returns on null leaves undefined as its
    // result.
    RValue_MakeUndefined(result);
    CFontTW* font = Font_Get(PTGetInt32(args, 0));
    if (font == nullptr) PTError(kNoFont);
    return font;
}

// The font's sheet entry when the page module knows it; a font on a page of its own has none.
const TexturePageEntry* SheetEntry(const CFontTW& font)
{
    const TexturePageEntry* entry = font.SheetEntry();
    // The entry is used only after the page module confirms it; callers must expect null and then
    // treat glyph positions as page positions.
    return entry != nullptr && TexturePage_IsEntry(entry) ? entry : nullptr;
}

// The holder keeps the new struct. The pointer returned is for filling it in, and a caller with a
// local holder frees that once the struct has been added to its parent.
PTObjectBase* NewStruct(RValue* holder)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    RValue_MakeObject(holder, object);
    return object;
}

// A glyph's place on the page: its sheet position plus the sheet entry's.
void AddPosition(PTObjectBase* object, const FontGlyph& glyph, const TexturePageEntry* entry)
{
    // A glyph at x 10 on a sheet whose entry starts at 100 is reported at 110; without an entry it
    // stays 10.
    object->AddReal("x", double(glyph.x) + (entry != nullptr ? entry->sourceX : 0), 0);
    object->AddReal("y", double(glyph.y) + (entry != nullptr ? entry->sourceY : 0), 0);
}

void AddGlyph(PTObjectBase* glyphs, const CFontTW& font, const FontGlyph& glyph, const TexturePageEntry* entry)
{
    std::string name;
    // The character itself, as UTF-8, is the member's name in the glyphs struct, so the glyph of
    // code 65 is found under "A".
    Utf8_Append(name, glyph.character);
    RValue holder;
    PTObjectBase* g = NewStruct(&holder);
    if (font.m_sprite >= 0) {
        // A sprite font's glyph holds its sprite frame where others hold the width.
        g->AddReal("char", glyph.width, 0);
    } else {
        g->AddReal("char", glyph.character, 0);
        AddPosition(g, glyph, entry);
        g->AddReal("w", glyph.width, 0);
        g->AddReal("h", glyph.height, 0);
        g->AddReal("shift", glyph.shift, 0);
        g->AddReal("offset", glyph.offset, 0);
        const std::vector<KerningPair>& pairs = font.Pairs();
        const size_t first = glyph.firstPair;
        // A negative count becomes 0 here; cast directly to size_t it would be a huge number.
        const size_t count = glyph.kerningCount > 0 ? size_t(glyph.kerningCount) : 0;
        // The order of the tests matters: the subtraction is unsigned and would wrap if first were
        // past the end. With 10 pairs, first 8 and count 3, 3 <= 2 fails and the glyph gets no
        // kerning member.
        if (count > 0 && first <= pairs.size() && count <= pairs.size() - first) {
            RValue kerning;
            RValue_MakeArray(&kerning, Array_Create());
            for (size_t i = first; i < first + count; ++i) {
                // The array is flat, two numbers per pair: pairs (65, -1) and (86, -2) become 65,
                // -1, 86, -2.
                for (double value : {double(pairs[i].other), double(pairs[i].amount)}) {
                    RValue element;
                    RValue_MakeReal(&element, value);
                    ArrayObject_Push(kerning.AsArray(), &element);
                }
            }
            g->AddValue("kerning", &kerning, 0);
            RValue_Free(&kerning);
        }
    }
    glyphs->AddValue(name.c_str(), &holder, 0);
    RValue_Free(&holder);
}

TWL_BUILTIN(F_FontGetInfo)
{
    RValue_MakeUndefined(result);
    const CFontTW* font = Font_Get(PTGetInt32(args, 0));
    // Unlike the built-ins that use FontArgument, a missing font raises no error here and the
    // script gets undefined.
    if (font == nullptr) return;
    const TexturePageEntry* entry = SheetEntry(*font);
    PTObjectBase* info = NewStruct(result);
    info->AddReal("ascenderOffset", font->m_ascenderOffset, 0);
    info->AddReal("ascender", font->m_ascender, 0);
    info->AddReal("size", font->m_size, 0);
    info->AddReal("spriteIndex", font->m_sprite, 0);
    // The page number of the sheet's entry, or the font's own page, which is -1 when it has none.
    info->AddReal("texture", entry != nullptr ? entry->page : font->PageId(), 0);
    info->AddString("name", font->m_faceName.c_str(), 0);
    info->AddBool("bold", font->m_bold, 0);
    info->AddBool("italic", font->m_italic, 0);
    RValue holder;
    PTObjectBase* glyphs = NewStruct(&holder);
    // Reads the glyphs as they stand and renders nothing, so a TrueType glyph not in the cache is
    // listed at -1, -1. font_cache_glyph is the call that brings one in.
    for (const FontGlyph& glyph : font->Glyphs()) AddGlyph(glyphs, *font, glyph, entry);
    info->AddValue("glyphs", &holder, 0);
    RValue_Free(&holder);
}

TWL_BUILTIN(F_FontGetUvs)
{
    const CFontTW* font = FontArgument(result, args);
    if (font == nullptr) return;
    double uvs[8];
    if (!TextureInfo_Uvs(SheetEntry(*font), uvs)) {
        // A font without a known entry, such as one on a page of its own, gives four zeros and no
        // error.
        CreateArrayOfReals(result, 4, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    CreateArrayOfReals(result, 4, uvs[0], uvs[1], uvs[2], uvs[3]);
}

TWL_BUILTIN(F_FontGetTexture)
{
    const CFontTW* font = FontArgument(result, args);
    if (font == nullptr) return;
    const TexturePageEntry* entry = font->SheetEntry();
    // The pointer value carries one of two things: the entry's address, or the page number cast to
    // a pointer. Code that receives it must tell the two apart before dereferencing.
    void* texture = entry != nullptr ? const_cast<TexturePageEntry*>(entry)
                                     : reinterpret_cast<void*>(static_cast<intptr_t>(font->PageId()));
    RValue_MakePtr(result, texture);
}

TWL_BUILTIN(F_FontCacheGlyph)
{
    CFontTW* font = FontArgument(result, args);
    if (font == nullptr) return;
    // A negative argument turns into a number far above 0xFFFF, so the lookup ends at the
    // replacement glyph. For a TrueType font this call renders the glyph, so it must come before
    // the position is read.
    const FontGlyph* glyph = font->FindGlyph(uint32_t(PTGetInt32(args, 1)));
    if (glyph == nullptr) return;
    // Struct creation waits until the glyph is known, so a font with neither glyph leaves the
    // result undefined.
    AddPosition(NewStruct(result), *glyph, SheetEntry(*font));
}

// Function ids are positions in the table, so this order is fixed.
const BuiltinFunctionRow kAssetInformationRows[] = {
    {"sprite_get_uvs", F_SpriteGetUvs, 2, 0},
    {"font_get_uvs", F_FontGetUvs, 2, 0},
    {"font_get_info", F_FontGetInfo, 1, 0},
    {"font_cache_glyph", F_FontCacheGlyph, 2, 0},
    {"sprite_get_texture", F_SpriteGetTexture, 2, 0},
    {"sprite_get_info", F_SpriteGetInfo, 1, 0},
    {"font_get_texture", F_FontGetTexture, 1, 0},
    {"texture_get_width", F_TextureGetWidth, 1, 0},
    {"texture_get_height", F_TextureGetHeight, 1, 0},
    {"texture_preload", F_TexturePreload, 1, 0},
    {"texture_set_priority", F_TextureSetPriority, 2, 0},
    {"texture_global_scale", F_TextureGlobalScale, 1, 0},
    {"texture_get_uvs", F_TextureGetUvs, 1, 0},
};

} // namespace

void RegisterAssetInformationFunctions()
{
    Function_AddTable(kAssetInformationRows);
}
