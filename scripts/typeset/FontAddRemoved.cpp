// The font adders the library removed when it began to load the project's fonts by itself
// (__typeset_font_add_removed): each stays callable under its name and only raises the error that
// names what replaced it, whatever it is given.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

// 1 function typeset_font_add_all() {
// 2     __typeset_error("typeset_font_add_all() has been fully deprecated - all standard fonts are automatically loaded on boot\nAdditionally, you can delete all .pt files from Included Files");
// 3 }
TWL_SCRIPT(typeset_font_add_all)
{
    frame.Line(2);
    ReportError(self, other, kFontAddAllRemoved);
    return Undefined();
}

// 1 function typeset_font_add() {
// 2     __typeset_error("typeset_font_add() has been fully deprecated - all standard fonts are automatically loaded on boot\nAdditionally, you can delete all .pt files from Included Files");
// 3 }
TWL_SCRIPT(typeset_font_add)
{
    frame.Line(2);
    ReportError(self, other, kFontAddRemoved);
    return Undefined();
}

// 1 function typeset_font_add_from_sprite() {
// 2     __typeset_error("typeset_font_add_from_sprite() has been fully deprecated\nPlease use TW's native font_add_sprite_ext()\nSpace width can be customised with typeset_glyph_set() if required");
// 3 }
TWL_SCRIPT(typeset_font_add_from_sprite)
{
    frame.Line(2);
    ReportError(self, other, kFontAddFromSpriteRemoved);
    return Undefined();
}

// 1 function typeset_font_add_msdf() {
// 2     __typeset_error("typeset_font_add_msdf() has been fully deprecated\nPlease tag MSDF sprites with \"typeset msdf\" and rename your source JSON files to match the sprite's name");
// 3 }
TWL_SCRIPT(typeset_font_add_msdf)
{
    frame.Line(2);
    ReportError(self, other, kFontAddMsdfRemoved);
    return Undefined();
}

// 1 (the file's four functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_font_add_removed)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_font_add_all, twl_Script_typeset_font_add_all},
                       {n_typeset_font_add, twl_Script_typeset_font_add},
                       {n_typeset_font_add_from_sprite, twl_Script_typeset_font_add_from_sprite},
                       {n_typeset_font_add_msdf, twl_Script_typeset_font_add_msdf}});
    return Undefined();
}
