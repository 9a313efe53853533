#include "asset/FontBuiltins.h"

#include <iterator>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "font/Font.h"
#include "font/FontSettings.h"
#include "font/FontTable.h"
#include "sprite/SpriteTable.h"

namespace {

// A getter; a missing or deleted font gives the row's default.
template <double (*Query)(const CFontTW&), int Missing>
TWL_BUILTIN(F_FontQuery)
{
    const CFontTW* font = Font_Get(PTGetInt32(args, 0));
    RValue_MakeReal(result, font != nullptr ? Query(*font) : Missing);
}

template <auto Field>
double Member(const CFontTW& font)
{
    return double(font.*Field);
}

TWL_BUILTIN(F_FontExists)
{
    RValue_MakeReal(result, Font_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_FontGetName)
{
    RValue_MakeString(result, Font_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_FontGetFontName)
{
    const CFontTW* font = Font_Get(PTGetInt32(args, 0));
    RValue_MakeString(result, font != nullptr ? font->m_faceName.c_str() : "");
}

// Fonts made before a change keep the mode they were made with.
TWL_BUILTIN(F_FontAddEnableAA)
{
    Font_Settings().addEnableAntialias = PTGetBool(args, 0);
}

TWL_BUILTIN(F_FontAddGetEnableAA)
{
    RValue_MakeReal(result, Font_Settings().addEnableAntialias ? 1 : 0);
}

TWL_BUILTIN(F_FontAdd)
{
    RValue_MakeReal(result, Font_AddTrueType(PTGetString(args, 0), PTGetFloat(args, 1), PTGetBool(args, 2),
                                             PTGetBool(args, 3), PTGetInt32(args, 4), PTGetInt32(args, 5)));
}

// The sprite, or -1 after the raise (where a raise returns).
int32_t SourceSprite(const RValue* args, int index, const char* message)
{
    const int32_t sprite = PTGetInt32(args, index);
    if (Sprite_Exists(sprite)) return sprite;
    PTError("%s", message);
    return -1;
}

// The characters of a sprite font: from a first character code, or (Map) a character map
// string whose characters the frames stand for in order.
template <bool Map>
int32_t AddSpriteFont(const RValue* args, int32_t sprite)
{
    if constexpr (Map)
        return Font_AddSpriteExt(sprite, PTGetString(args, 1), PTGetBool(args, 2), PTGetInt32(args, 3));
    else
        return Font_AddSprite(sprite, PTGetInt32(args, 1), PTGetBool(args, 2), PTGetInt32(args, 3));
}

template <bool Map>
bool ReplaceSpriteFont(const RValue* args, int32_t font, int32_t sprite)
{
    if constexpr (Map)
        return Font_ReplaceSpriteExt(font, sprite, PTGetString(args, 2), PTGetBool(args, 3), PTGetInt32(args, 4));
    else
        return Font_ReplaceSprite(font, sprite, PTGetInt32(args, 2), PTGetBool(args, 3), PTGetInt32(args, 4));
}

template <bool Map>
TWL_BUILTIN(F_FontAddSprite)
{
    RValue_MakeReal(result, -1);
    const int32_t sprite = SourceSprite(args, 0, "Trying to create font from non-existing sprite.");
    if (sprite >= 0) RValue_MakeReal(result, AddSpriteFont<Map>(args, sprite));
}

template <bool Map>
TWL_BUILTIN(F_FontReplaceSprite)
{
    RValue_MakeReal(result, 0);
    const int32_t font = PTGetInt32(args, 0);
    if (!Font_Exists(font)) {
        PTError("Trying to replace non-existing font.");
        return;
    }
    const int32_t sprite = SourceSprite(args, 1, "Trying to replace font from non-existing sprite.");
    if (sprite >= 0) RValue_MakeReal(result, ReplaceSpriteFont<Map>(args, font, sprite) ? 1 : 0);
}

TWL_BUILTIN(F_FontDelete)
{
    RValue_MakeReal(result, 0);
    const int32_t font = PTGetInt32(args, 0);
    if (!Font_Exists(font)) {
        PTError("Trying to delete non-existing font.");
        return;
    }
    RValue_MakeReal(result, Font_Delete(font) ? 1 : 0);
}

// font_set_cache_size stands among the sprite settings, where it keeps its function id.
constexpr BuiltinFunctionRow kFontFunctions[] = {
    {"font_exists", F_FontExists, 1, 0},
    {"font_get_name", F_FontGetName, 1, 0},
    {"font_get_fontname", F_FontGetFontName, 1, 0},
    {"font_get_size", F_FontQuery<Member<&CFontTW::m_size>, 0>, 1, 0},
    {"font_get_bold", F_FontQuery<Member<&CFontTW::m_bold>, 0>, 1, 0},
    {"font_get_italic", F_FontQuery<Member<&CFontTW::m_italic>, 0>, 1, 0},
    {"font_get_first", F_FontQuery<Member<&CFontTW::m_first>, -1>, 1, 0},
    {"font_get_last", F_FontQuery<Member<&CFontTW::m_last>, -1>, 1, 0},
    {"font_add_enable_aa", F_FontAddEnableAA, 1, 0},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0, 0},
    {"font_add", F_FontAdd, 6, 0},
    {"font_add_sprite", F_FontAddSprite<false>, 4, 0},
    {"font_add_sprite_ext", F_FontAddSprite<true>, 4, 0},
    {"font_replace_sprite", F_FontReplaceSprite<false>, 5, 0},
    {"font_replace_sprite_ext", F_FontReplaceSprite<true>, 5, 0},
    {"font_delete", F_FontDelete, 1, 0},
};

} // namespace

void RegisterFontFunctions()
{
    Function_AddTable(kFontFunctions);
}
