// The project font loader (__typeset_font_add_from_project): one font asset, as the runner
// describes it (font_get_info and its texture's texel sizes), becomes a standard font record
// registered under the asset's name: a glyph row of the 19 properties per glyph, the glyphs map,
// the kerning pairs, each glyph's bidirectional class, the Krutidev shift for fonts so tagged, and
// a larger scale for a font that was shrunk when the game was built.
//
// A record of that name already registered stays until the new one is whole: a load that fails
// destroys what it made and puts the older record back before it raises, so the registry never
// holds a half-filled font.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

//  1 function __typeset_font_add_from_project(_font_asset) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     var _font_name = font_get_name(_font_asset);
//  4     var _old_font_data = _font_data_map[? _font_name];
//  5     if (_old_font_data != undefined) __typeset_trace("Warning! A font for \"", _font_name, "\" has already been added. Destroying the old font and creating a new one");
//  6     var _state = __typeset_get_state();
//  7     if (_state.__default_font == undefined) _state.__default_font = _font_name;
//  8     var _font_data = undefined;
//  9     try {
// 10         var _is_krutidev = __typeset_asset_is_krutidev(_font_asset, asset_font);
// 11         var _bidi_map = __typeset_get_glyph_data().__bidi_map;
// 12         var _font_info = font_get_info(_font_asset);
// 13         var _info_glyphs_dict = _font_info.glyphs;
// 14         var _info_glyph_names = variable_struct_get_names(_info_glyphs_dict);
// 15         var _size = array_length(_info_glyph_names);
// 16         var _info_glyphs_array = array_create(_size);
// 17         var _i = 0;
// 18         repeat(_size) { _info_glyphs_array[_i] = variable_struct_get(_info_glyphs_dict, _info_glyph_names[_i]); ++_i; }
// 19         var _texture = font_get_texture(_font_asset);
// 20         var _texel_width = texture_get_texel_width(_texture);
// 21         var _texel_height = texture_get_texel_height(_texture);
// 22         _font_data = new __typeset_class_font(_font_name, _size, false);
// 23         var _font_glyphs_map = _font_data.__glyphs_map;
// 24         var _font_glyph_data_grid = _font_data.__glyph_data_grid;
// 25         var _font_kerning_map = _font_data.__kerning_map;
// 26         if (_is_krutidev) _font_data.__is_krutidev = true;
// 27         var _i = 0;
// 28         repeat(_size) {
// 29             var _glyph_dict = _info_glyphs_array[_i];
// 30             var _unicode = _glyph_dict.char;
// 31             var _bidi = (the first of the six ranges of kLoaderClassRanges that holds _unicode, its
//                             class; else _bidi_map[? _unicode], __TYPESET_BIDI.L2R when undefined);
// 32             if (_is_krutidev && (_bidi != __TYPESET_BIDI.WHITESPACE)) {
// 33                 _bidi = __TYPESET_BIDI.DEVANAGARI;
// 34                 _unicode += KRUTIDEV_CODE_OFFSET;
// 35             }
// 36             var _kerning = variable_struct_get(_glyph_dict, "kerning");
// 37             if (is_array(_kerning)) {
// 38                 var _j = 0;
// 39                 repeat(array_length(_kerning) div 2) {
// 40                     var _partner = _kerning[_j] & 0xFFFF;
// 41                     if (_partner != 0) _font_kerning_map[? ((_unicode & 0xFFFF) << 16) | _partner] = _kerning[_j + 1];
// 42                     _j += 2;
// 43                 }
// 44             }
// 45             var _u0 = variable_struct_get(_glyph_dict, "x") * _texel_width;
// 46             var _v0 = variable_struct_get(_glyph_dict, "y") * _texel_height;
// 47             _font_glyph_data_grid[# _i, TypesetGlyphColumn.CHARACTER] = chr(_unicode);
//                (lines 48 to 65: the other 18 cells of the row, in column order: _unicode, _bidi,
//                 offset, 0, w, h, h, shift, -offset, 1, _texture, _u0, _u0 + w*_texel_width, _v0,
//                 _v0 + h*_texel_height, undefined, undefined, undefined)
// 66             _font_glyphs_map[? _unicode] = _i;
// 67             ++_i;
// 68         }
// 69         _font_data.__calculate_font_height();
// 70         var _space_height = _font_glyph_data_grid[# _font_glyphs_map[? 32], TypesetGlyphColumn.HEIGHT];
// 71         var _scale_factor = _font_info.size / _space_height;
// 72         if (_scale_factor > 1) {
// 73             __typeset_trace("Warning! Font \"", _font_name, "\" may have been scaled during compilation (font size = ", _font_info.size, ", space height = ", _space_height, ", scaling factor = ", _scale_factor, "). Check that the font is rendering correctly. If it is not, try setting TYPESET_ATTEMPT_FONT_SCALING_FIX to <false>");
// 74             typeset_font_scale(_font_name, ceil(_scale_factor));
// 75         }
// 76     } catch (_error) {
// 77         __typeset_trace(_error);
// 78         if (_font_data != undefined) _font_data.__destroy();
// 79         if (_old_font_data != undefined) _font_data_map[? _font_name] = _old_font_data;
// 80         __typeset_error("There was an error whilst reading \"", _font_name, "\"\nPlease reimport the font into Tarnwick and reset character ranges\nIf this issue persists, please report it");
// 81     }
// 82     if (_old_font_data != undefined) {
// 83         _old_font_data.__destroy();
// 84         _font_data_map[? _font_name] = _font_data;
// 85     }
// 86 }
//
// The struct reads by name (lines 18 and 36) are the kit's, with variable_struct_get's rules.
// The texture is the font asset's own (line 19), not the asset a name lookup finds first, which
// may be an earlier asset of another kind. A kerning partner is the low 16 bits of the number
// the runner gives, which is signed: partners from U+8000 arrive negative. Line 31's class rule is
// the loaders' one (LoaderBidiClass). The older record's __destroy takes every entry still
// naming it; line 84 makes sure the name is the new record's.
TWL_SCRIPT(__typeset_font_add_from_project)
{
    namespace Column = TypesetGlyphColumn;
    const Value fontAsset = frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    }
    const Value fonts = Get(statics, n__font_data_map);
    frame.Line(3);
    const Value fontName = Call(f_font_get_name, self, other, fontAsset);
    frame.Line(4);
    const Value oldFontData = Call(f_ds_map_find_value, self, other, fonts, fontName);
    frame.Line(5);
    if (!oldFontData.IsUndefined()) Trace(self, other, kFontForName, fontName, kAlreadyAdded);
    frame.Line(6);
    const Value state = Call(twl_Script___typeset_get_state, self, other);
    frame.Line(7);
    if (Get(state, n___default_font).IsUndefined()) Set(state, n___default_font, fontName);
    frame.Line(8);
    Value fontData = Undefined();
    frame.Line(9);
    Try(
        [&] {
            frame.Line(10);
            const Value isKrutidev = Call(twl_Script___typeset_asset_is_krutidev, self, other, fontAsset,
                                          Real(asset_font));
            frame.Line(11);
            const Value bidiMap = Get(Call(twl_Script___typeset_get_glyph_data, self, other), n___bidi_map);
            frame.Line(12);
            const Value fontInfo = Call(f_font_get_info, self, other, fontAsset);
            frame.Line(13);
            const Value infoGlyphs = Get(fontInfo, n_glyphs);
            frame.Line(14);
            const Value glyphNames = Call(f_variable_struct_get_names, self, other, infoGlyphs);
            frame.Line(15);
            const Value size = Call(f_array_length, self, other, glyphNames);
            frame.Line(16);
            Value glyphArray = Call(f_array_create, self, other, size);
            frame.Line(17);
            Value i = Real(0);
            for (int64_t count = RepeatCount(size); count > 0; --count) {
                frame.Line(18);
                glyphArray.SetAt(i, GetByName(infoGlyphs, glyphNames.At(i)));
                i += Real(1);
            }
            frame.Line(19);
            const Value texture = Call(f_font_get_texture, self, other, fontAsset);
            frame.Line(20);
            const Value texelWidth = Call(f_texture_get_texel_width, self, other, texture);
            frame.Line(21);
            const Value texelHeight = Call(f_texture_get_texel_height, self, other, texture);
            frame.Line(22);
            fontData = New(twl_Script___typeset_class_font, self, other, fontName, size, Bool(false));
            frame.Line(23);
            const Value glyphsMap = Get(fontData, n___glyphs_map);
            frame.Line(24);
            const Value grid = Get(fontData, n___glyph_data_grid);
            frame.Line(25);
            const Value kerningMap = Get(fontData, n___kerning_map);
            frame.Line(26);
            if (isKrutidev) Set(fontData, n___is_krutidev, Bool(true));
            frame.Line(27);
            i = Real(0);
            frame.Line(28);
            for (int64_t count = RepeatCount(size); count > 0; --count) {
                frame.Line(29);
                const Value glyph = glyphArray.At(i);
                frame.Line(30);
                Value unicode = Get(glyph, n_char);
                frame.Line(31);
                Value bidi = LoaderBidiClass(unicode, bidiMap, self, other);
                frame.Line(32);
                if (isKrutidev && bidi != Int64(TypesetBidi::WHITESPACE)) {
                    frame.Line(33);
                    bidi = Int64(TypesetBidi::DEVANAGARI);
                    frame.Line(34);
                    unicode += Real(KRUTIDEV_CODE_OFFSET);
                }
                frame.Line(36);
                const Value kerning = GetByName(glyph, kKeyKerning);
                frame.Line(37);
                if (Call(f_is_array, self, other, kerning)) {
                    frame.Line(38);
                    Value j = Real(0);
                    frame.Line(39);
                    const Value high = (unicode & Int64(0xFFFF)) << Int64(16);
                    for (int64_t pairs = RepeatCount(Div(Call(f_array_length, self, other, kerning), 2)); pairs > 0;
                         --pairs) {
                        frame.Line(40);
                        const Value partner = kerning.At(j) & Int64(0xFFFF);
                        frame.Line(41);
                        if (partner != Int64(0))
                            Call(f_ds_map_set, self, other, kerningMap, high | partner, kerning.At(j + Real(1)));
                        frame.Line(42);
                        j += Real(2);
                    }
                }
                frame.Line(45);
                const Value u0 = Get(glyph, n_x) * texelWidth;
                frame.Line(46);
                const Value v0 = Get(glyph, n_y) * texelHeight;
                const Value offset = Get(glyph, n_offset);
                const Value width = Get(glyph, n_w);
                const Value height = Get(glyph, n_h);
                frame.Line(47);
                const Value row[Column::COUNT] = {
                    Call(f_chr, self, other, unicode),
                    unicode,
                    bidi,
                    offset,
                    Real(0),
                    width,
                    height,
                    height,
                    Get(glyph, n_shift),
                    Real(-1) * offset,
                    Real(1),
                    texture,
                    u0,
                    u0 + width * texelWidth,
                    v0,
                    v0 + height * texelHeight,
                    Undefined(),
                    Undefined(),
                    Undefined(),
                };
                WriteGlyphRow(grid, i, row);
                frame.Line(66);
                Call(f_ds_map_set, self, other, glyphsMap, unicode, i);
                frame.Line(67);
                i += Real(1);
            }
            frame.Line(69);
            CallMember(fontData, n___calculate_font_height, self);
            frame.Line(70);
            const Value spaceHeight = DsGridGet_Fast(
                grid, Call(f_ds_map_find_value, self, other, glyphsMap, Real(kSpaceCode)), Real(Column::HEIGHT));
            frame.Line(71);
            const Value fontSize = Get(fontInfo, n_size);
            const Value scaleFactor = fontSize / spaceHeight;
            frame.Line(72);
            if (scaleFactor > Real(1)) {
                frame.Line(73);
                Trace(self, other, kWarningFont, fontName, kMayHaveBeenScaled, fontSize, kSpaceHeight, spaceHeight,
                      kScalingFactor, scaleFactor, kCheckRendering);
                frame.Line(74);
                Call(twl_Script_typeset_font_scale, self, other, fontName, Call(f_ceil, self, other, scaleFactor));
            }
        },
        [&](const Value& error) {
            frame.Line(77);
            Trace(self, other, error);
            frame.Line(78);
            if (!fontData.IsUndefined()) CallMember(fontData, n___destroy, self);
            frame.Line(79);
            if (!oldFontData.IsUndefined()) Call(f_ds_map_set, self, other, fonts, fontName, oldFontData);
            frame.Line(80);
            ReportError(self, other, kErrorWhilstReading, fontName, kPleaseReimport);
        });
    frame.Line(82);
    if (!oldFontData.IsUndefined()) {
        frame.Line(83);
        CallMember(oldFontData, n___destroy, self);
        frame.Line(84);
        Call(f_ds_map_set, self, other, fonts, fontName, fontData);
    }
    return Undefined();
}

// 1 __typeset_font_add_from_project (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_font_add_from_project)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_font_add_from_project, twl_Script___typeset_font_add_from_project}});
    return Undefined();
}
