// The sprite font loaders (__typeset_font_add_sprite and _ext): the runner's own font of a
// sprite's frames, made with the caller's arguments, and a standard font record of the same
// glyphs registered under the sprite's name and under the runner font's name, so markup names it
// by the sprite and the convenience draw by the current draw font.
//
// Nothing changes before the runner's font is known to exist: a font the runner could not make
// raises naming the sprite. An older record of the sprite's name stays registered until the new
// one is whole; its __destroy then takes every name that still named it, the earlier runner
// font's among them, so no name is left on a record whose structures are freed. A runner font
// with no space (a map whose only space lay past the last frame) gets the space the runner adds
// after the last frame.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace {

namespace Column = TypesetGlyphColumn;

// The space's row: advance from the frame that shows it, from the sprite's box for a space past
// the last frame, or the whole frame without proportional spacing. Its texture is the first
// frame's page number, which no quad reads (no quad is built for a space).
void WriteSpaceRow(PTObjectBase* self, PTObjectBase* other, const Value& grid, const Value& row, const Value& name,
                   const Value& sprite, const Value& frames, const Value& frameIndex, bool proportional,
                   const Value& separation, const Value& width, const Value& height, const Value& originX,
                   const Value& originY)
{
    Value advance;
    if (proportional && frameIndex < Call(f_array_length, self, other, frames))
        advance = Get(frames.At(frameIndex), n_crop_width) + separation;
    else if (proportional)
        advance = Real(1) + Call(f_sprite_get_bbox_right, self, other, sprite) -
                  Call(f_sprite_get_bbox_left, self, other, sprite) + separation;
    else
        advance = width + separation;
    const Value zero = Real(0);
    const Value cells[Column::COUNT] = {
        name,
        Real(kSpaceCode),
        Int64(TypesetBidi::WHITESPACE),
        zero - originX,
        zero - originY,
        advance,
        height,
        height,
        advance,
        zero,
        Real(1),
        Get(frames.At(zero), n_texture),
        zero,
        zero,
        zero,
        zero,
        Undefined(),
        Undefined(),
        Undefined(),
    };
    WriteGlyphRow(grid, row, cells);
}

} // namespace

//  1 function __typeset_font_add_sprite_common(_sprite, _font, _proportional, _separation) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     static _tex_index_lookup_map = ds_map_create();
//  4     __typeset_initialize();
//  5     var _sprite_name = sprite_get_name(_sprite);
//  6     if (_font < 0) __typeset_error("Could not create a font from sprite \"", _sprite_name, "\"");
//  7     var _font_info = font_get_info(_font);
//  8     var _old_font_data = _font_data_map[? _sprite_name];
//  9     if (_old_font_data != undefined) __typeset_trace("Warning! A spritefont for \"", _sprite_name, "\" has already been added. Destroying the old spritefont and creating a new one");
// 10     var _is_krutidev = __typeset_asset_is_krutidev(_sprite, asset_sprite);
// 11     var _bidi_map = __typeset_get_glyph_data().__bidi_map;
// 12     var _state = __typeset_get_state();
// 13     if (_state.__default_font == undefined) _state.__default_font = _sprite_name;
// 14     var _sprite_width = sprite_get_width(_sprite);
// 15     var _sprite_height = sprite_get_height(_sprite);
// 16     var _frames = sprite_get_info(_sprite).frames;
// 17     var _origin_x = 0 + sprite_get_xoffset(_sprite);
// 18     var _origin_y = 0 + sprite_get_yoffset(_sprite);
// 19     var _glyph_dict = _font_info.glyphs;
// 20     var _names = variable_struct_get_names(_glyph_dict);
// 21     var _glyph_count = array_length(_names);
// 22     var _add_space = !variable_struct_exists(_glyph_dict, " ");
// 23     var _font_data = new __typeset_class_font(_sprite_name, _glyph_count + (_add_space? 1 : 0), false);
// 24     if (_old_font_data != undefined) _font_data_map[? _sprite_name] = _old_font_data;
// 25     if (_is_krutidev) _font_data.__is_krutidev = true;
// 26     var _grid = _font_data.__glyph_data_grid;
// 27     var _glyphs_map = _font_data.__glyphs_map;
// 28     var _i = 0;
// 29     repeat(_glyph_count) {
// 30         var _name = _names[_i];
// 31         var _code = ord(_name);
// 32         var _frame_index = variable_struct_get(_glyph_dict, _name).char;
// 33         if (_code == 32) {
// 34             (the space's row _i: see WriteSpaceRow)
// 35         } else {
// 36             var _uvs = sprite_get_uvs(_sprite, _frame_index);
// 37             var _frame = _frames[_frame_index];
// 38             var _page = _frame.texture;
// 39             var _texture = _tex_index_lookup_map[? _page];
// 40             if (_texture == undefined) { _texture = sprite_get_texture(_sprite, _frame_index); _tex_index_lookup_map[? _page] = _texture; }
// 41             var _place = _proportional? 0 : _frame.x_offset;
// 42             var _advance = _proportional? (_frame.crop_width + _separation) : (_sprite_width + _separation);
// 43             var _bidi = (the first of the six ranges of kLoaderClassRanges that holds _code, its
//                         class; else _bidi_map[? _code], __TYPESET_BIDI.L2R when undefined);
// 44             if (_is_krutidev && (_bidi != __TYPESET_BIDI.WHITESPACE)) { _bidi = __TYPESET_BIDI.DEVANAGARI; _code += KRUTIDEV_CODE_OFFSET; }
// 45             _grid[# _i, TypesetGlyphColumn.CHARACTER] = _name;
//                (lines 46 to 63: the other 18 cells of the row, in column order: _code, _bidi,
//                 _place - _origin_x, _frame.y_offset - _origin_y, _frame.crop_width,
//                 _frame.crop_height, _sprite_height, _advance, -_place, 1, _texture, _uvs[0],
//                 _uvs[2], _uvs[1], _uvs[3], undefined, undefined, undefined)
// 64         }
// 65         _glyphs_map[? _code] = _i;
// 66         ++_i;
// 67     }
// 68     if (_add_space) {
// 69         (the space's row _glyph_count, shown by frame array_length(_frames))
// 70         _glyphs_map[? 32] = _glyph_count;
// 71     }
// 72     _font_data.__calculate_font_height();
// 73     if (_old_font_data != undefined) _old_font_data.__destroy();
// 74     _font_data_map[? _sprite_name] = _font_data;
// 75     _font_data_map[? font_get_name(_font)] = _font_data;
// 76     return _font;
// 77 }
//
// Line 6 comes before anything changes: the runner's -1 would otherwise meet undefined at line
// 19. The constructor puts the new record under the sprite's name at once; line 24 keeps the
// older one there until the new one is whole. A glyph's texture is the one first fetched for its
// page in the run (line 40), whichever sprite font met the page first.
TWL_SCRIPT(__typeset_font_add_sprite_common)
{
    const Value sprite = frame.Arg(0);
    const Value font = frame.Arg(1);
    const bool proportional = bool(frame.Arg(2));
    const Value separation = frame.Arg(3);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
        frame.Line(3);
        Set(statics, n__tex_index_lookup_map, Call(f_ds_map_create, self, other));
    }
    const Value fonts = Get(statics, n__font_data_map);
    const Value textures = Get(statics, n__tex_index_lookup_map);
    frame.Line(4);
    Call(twl_Script___typeset_initialize, self, other);
    frame.Line(5);
    const Value spriteName = Call(f_sprite_get_name, self, other, sprite);
    frame.Line(6);
    if (font < Real(0)) ReportError(self, other, kCouldNotCreateFontFromSprite, spriteName, kQuote);
    frame.Line(7);
    const Value fontInfo = Call(f_font_get_info, self, other, font);
    frame.Line(8);
    const Value oldFontData = Call(f_ds_map_find_value, self, other, fonts, spriteName);
    frame.Line(9);
    if (!oldFontData.IsUndefined()) Trace(self, other, kSpriteFontFor, spriteName, kSpriteFontAlreadyAdded);
    frame.Line(10);
    const Value isKrutidev = Call(twl_Script___typeset_asset_is_krutidev, self, other, sprite, Real(asset_sprite));
    frame.Line(11);
    const Value bidiMap = Get(Call(twl_Script___typeset_get_glyph_data, self, other), n___bidi_map);
    frame.Line(12);
    const Value state = Call(twl_Script___typeset_get_state, self, other);
    frame.Line(13);
    if (Get(state, n___default_font).IsUndefined()) Set(state, n___default_font, spriteName);
    frame.Line(14);
    const Value spriteWidth = Call(f_sprite_get_width, self, other, sprite);
    frame.Line(15);
    const Value spriteHeight = Call(f_sprite_get_height, self, other, sprite);
    frame.Line(16);
    const Value frames = Get(Call(f_sprite_get_info, self, other, sprite), n_frames);
    frame.Line(17);
    const Value originX = Real(0) + Call(f_sprite_get_xoffset, self, other, sprite);
    frame.Line(18);
    const Value originY = Real(0) + Call(f_sprite_get_yoffset, self, other, sprite);
    frame.Line(19);
    const Value glyphDict = Get(fontInfo, n_glyphs);
    frame.Line(20);
    const Value names = Call(f_variable_struct_get_names, self, other, glyphDict);
    frame.Line(21);
    const Value glyphCount = Call(f_array_length, self, other, names);
    frame.Line(22);
    const bool addSpace = !Call(f_variable_struct_exists, self, other, glyphDict, " "_s);
    frame.Line(23);
    const Value fontData = New(twl_Script___typeset_class_font, self, other, spriteName,
                               glyphCount + Real(addSpace ? 1 : 0), Bool(false));
    frame.Line(24);
    if (!oldFontData.IsUndefined()) Call(f_ds_map_set, self, other, fonts, spriteName, oldFontData);
    frame.Line(25);
    if (isKrutidev) Set(fontData, n___is_krutidev, Bool(true));
    frame.Line(26);
    const Value grid = Get(fontData, n___glyph_data_grid);
    frame.Line(27);
    const Value glyphsMap = Get(fontData, n___glyphs_map);
    frame.Line(28);
    Value i = Real(0);
    frame.Line(29);
    for (int64_t count = RepeatCount(glyphCount); count > 0; --count) {
        frame.Line(30);
        const Value name = names.At(i);
        frame.Line(31);
        Value code = Call(f_ord, self, other, name);
        frame.Line(32);
        const Value frameIndex = Get(GetByName(glyphDict, name), n_char);
        frame.Line(33);
        if (code == Real(kSpaceCode)) {
            frame.Line(34);
            WriteSpaceRow(self, other, grid, i, name, sprite, frames, frameIndex, proportional, separation, spriteWidth,
                          spriteHeight, originX, originY);
        } else {
            frame.Line(36);
            const Value uvs = Call(f_sprite_get_uvs, self, other, sprite, frameIndex);
            frame.Line(37);
            const Value spriteFrame = frames.At(frameIndex);
            frame.Line(38);
            const Value page = Get(spriteFrame, n_texture);
            frame.Line(39);
            Value texture = Call(f_ds_map_find_value, self, other, textures, page);
            frame.Line(40);
            if (texture.IsUndefined()) {
                texture = Call(f_sprite_get_texture, self, other, sprite, frameIndex);
                Call(f_ds_map_set, self, other, textures, page, texture);
            }
            frame.Line(41);
            const Value place = proportional ? Real(0) : Get(spriteFrame, n_x_offset);
            frame.Line(42);
            const Value cropWidth = Get(spriteFrame, n_crop_width);
            const Value advance = (proportional ? cropWidth : spriteWidth) + separation;
            frame.Line(43);
            Value bidi = LoaderBidiClass(code, bidiMap, self, other);
            frame.Line(44);
            if (isKrutidev && bidi != Int64(TypesetBidi::WHITESPACE)) {
                bidi = Int64(TypesetBidi::DEVANAGARI);
                code += Real(KRUTIDEV_CODE_OFFSET);
            }
            frame.Line(45);
            const Value row[Column::COUNT] = {
                name,
                code,
                bidi,
                place - originX,
                Get(spriteFrame, n_y_offset) - originY,
                cropWidth,
                Get(spriteFrame, n_crop_height),
                spriteHeight,
                advance,
                Real(0) - place,
                Real(1),
                texture,
                uvs.At(Real(0)),
                uvs.At(Real(2)),
                uvs.At(Real(1)),
                uvs.At(Real(3)),
                Undefined(),
                Undefined(),
                Undefined(),
            };
            WriteGlyphRow(grid, i, row);
        }
        frame.Line(65);
        Call(f_ds_map_set, self, other, glyphsMap, code, i);
        frame.Line(66);
        i += Real(1);
    }
    frame.Line(68);
    if (addSpace) {
        frame.Line(69);
        WriteSpaceRow(self, other, grid, glyphCount, " "_s, sprite, frames, Call(f_array_length, self, other, frames),
                      proportional, separation, spriteWidth, spriteHeight, originX, originY);
        frame.Line(70);
        Call(f_ds_map_set, self, other, glyphsMap, Real(kSpaceCode), glyphCount);
    }
    frame.Line(72);
    CallMember(fontData, n___calculate_font_height, self);
    frame.Line(73);
    if (!oldFontData.IsUndefined()) CallMember(oldFontData, n___destroy, self);
    frame.Line(74);
    Call(f_ds_map_set, self, other, fonts, spriteName, fontData);
    frame.Line(75);
    Call(f_ds_map_set, self, other, fonts, Call(f_font_get_name, self, other, font), fontData);
    frame.Line(76);
    return font;
}

// 1 function __typeset_font_add_sprite(_sprite, _first, _proportional, _separation) {
// 2     var _font = font_add_sprite(_sprite, _first, _proportional, _separation);
// 3     __typeset_font_add_sprite_common(_sprite, _font, _proportional, _separation);
// 4     return _font;
// 5 }
TWL_SCRIPT(__typeset_font_add_sprite)
{
    frame.Line(2);
    const Value font = Call(f_font_add_sprite, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3));
    frame.Line(3);
    Call(twl_Script___typeset_font_add_sprite_common, self, other, frame.Arg(0), font, frame.Arg(2), frame.Arg(3));
    frame.Line(4);
    return font;
}

// 1 function __typeset_font_add_sprite_ext(_sprite, _string_map, _proportional, _separation) {
// 2     var _font = font_add_sprite_ext(_sprite, _string_map, _proportional, _separation);
// 3     __typeset_font_add_sprite_common(_sprite, _font, _proportional, _separation);
// 4     return _font;
// 5 }
TWL_SCRIPT(__typeset_font_add_sprite_ext)
{
    frame.Line(2);
    const Value font = Call(f_font_add_sprite_ext, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3));
    frame.Line(3);
    Call(twl_Script___typeset_font_add_sprite_common, self, other, frame.Arg(0), font, frame.Arg(2), frame.Arg(3));
    frame.Line(4);
    return font;
}

// 1 (the file's three functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_font_add_sprite)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_font_add_sprite, twl_Script___typeset_font_add_sprite},
                       {n___typeset_font_add_sprite_ext, twl_Script___typeset_font_add_sprite_ext},
                       {n___typeset_font_add_sprite_common, twl_Script___typeset_font_add_sprite_common}});
    return Undefined();
}
