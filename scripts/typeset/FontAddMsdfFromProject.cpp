// The MSDF font loader (__typeset_font_add_msdf_from_project): a sprite whose frame 0 is a
// distance-field glyph atlas, with the JSON description named after it among the included files,
// becomes an MSDF font record registered under the sprite's name; and the library-wide MSDF
// thickness offset's setter.
//
// The description is read and checked whole before anything changes: a missing file, JSON that
// does not decode to the members the loader reads, or a member of the wrong type raises the
// library's error naming the file and the member, with the registry, the default font and any
// older record of the name as they were. The decoded maps are destroyed on every path. An older
// record of the name stays registered until the new one is whole.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The path of the first member the loader reads that the description lacks or holds with the
// wrong type ("atlas/size", "glyphs/3/unicode"); empty when every one is there.
struct MsdfCheck {
    PTObjectBase* self;
    PTObjectBase* other;

    bool IsNumber(const Value& value) const
    {
        return Call(f_is_real, self, other, value) || Call(f_is_numeric, self, other, value);
    }
    // The numbers of a map, by key; the first missing one's name.
    std::string Numbers(const Value& map, std::initializer_list<const char*> keys) const
    {
        for (const char* key : keys)
            if (!IsNumber(Call(f_ds_map_find_value, self, other, map, String(key)))) return key;
        return {};
    }
    // An optional nested map with its numbers.
    std::string OptionalBounds(const Value& map, const char* key, std::initializer_list<const char*> keys) const
    {
        const Value name = String(key);
        if (!Call(f_ds_map_exists, self, other, map, name)) return {};
        if (!Call(f_ds_map_is_map, self, other, map, name)) return key;
        const std::string missing = Numbers(Call(f_ds_map_find_value, self, other, map, name), keys);
        return missing.empty() ? missing : std::string(key) + "/" + missing;
    }
    // Each entry of a list is a map with the numbers; "list/i/key" for the first that is not.
    std::string Entries(const Value& list, const char* name, std::initializer_list<const char*> keys, bool bounds) const
    {
        const int32_t size = Call(f_ds_list_size, self, other, list).ToInt32();
        for (int32_t i = 0; i < size; ++i) {
            const std::string entry = std::string(name) + "/" + std::to_string(i);
            if (!Call(f_ds_list_is_map, self, other, list, Real(i))) return entry;
            const Value map = Call(f_ds_list_find_value, self, other, list, Real(i));
            std::string missing = Numbers(map, keys);
            if (missing.empty() && bounds) missing = OptionalBounds(map, "planeBounds", {"left", "top"});
            if (missing.empty() && bounds)
                missing = OptionalBounds(map, "atlasBounds", {"left", "top", "right", "bottom"});
            if (!missing.empty()) return entry + "/" + missing;
        }
        return {};
    }
    std::string Missing(const Value& root) const
    {
        if (!Call(f_ds_map_is_map, self, other, root, "atlas"_s)) return "atlas";
        std::string missing = Numbers(Call(f_ds_map_find_value, self, other, root, "atlas"_s),
                                      {"size", "distanceRange"});
        if (!missing.empty()) return "atlas/" + missing;
        if (!Call(f_ds_map_is_map, self, other, root, "metrics"_s)) return "metrics";
        missing = Numbers(Call(f_ds_map_find_value, self, other, root, "metrics"_s), {"lineHeight"});
        if (!missing.empty()) return "metrics/" + missing;
        if (!Call(f_ds_map_is_list, self, other, root, "glyphs"_s)) return "glyphs";
        missing = Entries(Call(f_ds_map_find_value, self, other, root, "glyphs"_s), "glyphs", {"unicode", "advance"},
                          true);
        if (!missing.empty()) return missing;
        if (!Call(f_ds_map_is_list, self, other, root, "kerning"_s)) return "kerning";
        return Entries(Call(f_ds_map_find_value, self, other, root, "kerning"_s), "kerning",
                       {"unicode1", "unicode2", "advance"}, false);
    }
};

Value Find(PTObjectBase* self, PTObjectBase* other, const Value& map, const char* key)
{
    return Call(f_ds_map_find_value, self, other, map, String(key));
}

} // namespace

//  1 function __typeset_font_add_msdf_from_project(_sprite) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     var _font_name = sprite_get_name(_sprite);
//  4     var _file = __typeset_get_font_directory() + _font_name + ".json";
//  5     var _buffer = buffer_load(_file);
//  6     if (_buffer < 0) { _file = __typeset_get_font_directory() + _font_name; _buffer = buffer_load(_file); }
//  7     if (_buffer < 0) __typeset_error("Could not find \"", __typeset_get_font_directory() + _font_name + ".json\"\nPlease add it to the project's Included Files");
//  8     var _json = json_decode(buffer_read(_buffer, buffer_text));
//  9     buffer_delete(_buffer);
// 10     var _missing = (the path of the first member read below that is absent or not of its type);
// 11     if (_missing != "") { ds_map_destroy(_json); __typeset_error("MSDF font \"", _file, "\" has no ", _missing); }
// 12     var _old_font_data = _font_data_map[? _font_name];
// 13     if (_old_font_data != undefined) __typeset_trace("Warning! An MSDF font for \"", _font_name, "\" has already been added. Destroying the old MSDF font and creating a new one");
// 14     var _state = __typeset_get_state();
// 15     if (_state.__default_font == undefined) _state.__default_font = _font_name;
// 16     var _is_krutidev = __typeset_asset_is_krutidev(_sprite, asset_sprite);
// 17     var _bidi_map = __typeset_get_glyph_data().__bidi_map;
// 18     var _sprite_height = sprite_get_height(_sprite);
// 19     var _frame = 0;
// 20     var _uvs = sprite_get_uvs(_sprite, _frame);
// 21     var _texture = sprite_get_texture(_sprite, _frame);
// 22     var _texel_width = texture_get_texel_width(_texture);
// 23     var _texel_height = texture_get_texel_height(_texture);
// 24     var _u_origin = _uvs[0] - _texel_width*_uvs[4];
// 25     var _v_origin = _uvs[1] - _texel_height*_uvs[5];
// 26     var _atlas = _json[? "atlas"];
// 27     var _em_size = _atlas[? "size"];
// 28     var _distance_range = _atlas[? "distanceRange"];
// 29     var _line_height = _em_size*_json[? "metrics"][? "lineHeight"];
// 30     var _glyphs = _json[? "glyphs"];
// 31     var _glyph_count = ds_list_size(_glyphs);
// 32     var _font_data = new __typeset_class_font(_font_name, _glyph_count, true);
// 33     if (_old_font_data != undefined) _font_data_map[? _font_name] = _old_font_data;
// 34     _font_data.__runtime = true;
// 35     if (_is_krutidev) _font_data.__is_krutidev = true;
// 36     _font_data.__msdf_pxrange = _distance_range;
// 37     var _grid = _font_data.__glyph_data_grid;
// 38     var _glyphs_map = _font_data.__glyphs_map;
// 39     var _i = 0;
// 40     repeat(_glyph_count) {
// 41         var _glyph = _glyphs[| _i];
// 42         var _plane = _glyph[? "planeBounds"];
// 43         var _bounds = _glyph[? "atlasBounds"];
// 44         var _unicode = _glyph[? "unicode"];
// 45         var _left = 0, _top = 0, _right = 0, _bottom = 0;
// 46         if (_bounds != undefined) { _left = _bounds[? "left"] + 1; _top = _sprite_height - _bounds[? "top"] + 1; _right = _bounds[? "right"] - 1; _bottom = _sprite_height - _bounds[? "bottom"] - 1; }
// 47         var _x_offset = 0, _y_offset = 0;
// 48         if (_plane != undefined) { _x_offset = _em_size*_plane[? "left"]; _y_offset = _em_size - _em_size*_plane[? "top"]; }
// 49         var _bidi = (the first of the six ranges of kLoaderClassRanges that holds _unicode, its
//                     class; else _bidi_map[? _unicode], __TYPESET_BIDI.L2R when undefined);
// 50         var _code = _unicode;
// 51         if (_is_krutidev && (_bidi != __TYPESET_BIDI.WHITESPACE)) { _bidi = __TYPESET_BIDI.DEVANAGARI; _code += KRUTIDEV_CODE_OFFSET; }
// 52         _grid[# _i, TypesetGlyphColumn.CHARACTER] = chr(_unicode);
//            (lines 53 to 70: the other 18 cells of the row, in column order: _code, _bidi,
//             _x_offset, _y_offset, _right - _left, _bottom - _top, _line_height,
//             round(_em_size*_glyph[? "advance"]), 1 - _x_offset - 0.5*_distance_range, 1, _texture,
//             _u_origin + _left*_texel_width, _u_origin + _right*_texel_width,
//             _v_origin + _top*_texel_height, _v_origin + _bottom*_texel_height, _distance_range, 0, true)
// 71         _glyphs_map[? _code] = _i;
// 72         ++_i;
// 73     }
// 74     if (!ds_map_exists(_glyphs_map, 32)) {
// 75         __typeset_trace("Warning! Space character not found in character set for MSDF font \"", _font_name, "\"");
// 76         ds_grid_resize(_grid, _glyph_count + 1, TypesetGlyphColumn.__SIZE);
// 77         _glyphs_map[? 32] = _glyph_count;
// 78         (the space's 19 cells: " ", 32, WHITESPACE, 0, 0, 0.5*_line_height, _line_height,
//          _line_height, 0.5*_line_height, 0, 1, _texture, 0, 0, 0, 0, undefined, undefined, undefined)
// 79     }
// 80     var _space = _glyphs_map[? 32];
// 81     _grid[# _space, TypesetGlyphColumn.WIDTH] = _grid[# _space, TypesetGlyphColumn.ADVANCE];
// 82     _grid[# _space, TypesetGlyphColumn.HEIGHT] = _line_height;
// 83     var _kerning = _json[? "kerning"];
// 84     var _i = 0;
// 85     repeat(ds_list_size(_kerning)) {
// 86         var _pair = _kerning[| _i];
// 87         _font_data.__kerning_map[? ((int64(_pair[? "unicode2"]) & 0xFFFF) << 16) | (int64(_pair[? "unicode1"]) & 0xFFFF)] = round(_em_size*_pair[? "advance"]);
// 88         ++_i;
// 89     }
// 90     ds_map_destroy(_json);
// 91     _font_data.__calculate_font_height();
// 92     if (_old_font_data != undefined) _old_font_data.__destroy();
// 93     _font_data_map[? _font_name] = _font_data;
// 94 }
//
// Everything that can fail is read before line 12: the file, its members (line 10 checks them
// with the types lines 26 to 87 use them as) and the sprite by its name. The constructor puts the
// new record under the name at once; line 33 keeps the older one there until the new one is
// whole, and the older record's __destroy (line 92) takes its name's entry with it, so line 93
// puts the new record back. A pixel of the whole frame maps through the frame's page entry
// (lines 24 and 25): its u is the stored part's left u, less the texels trimmed off the left,
// plus the pixel's x in texels, which holds for trimmed and whole frames alike.
TWL_SCRIPT(__typeset_font_add_msdf_from_project)
{
    namespace Column = TypesetGlyphColumn;
    const Value sprite = frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    }
    const Value fonts = Get(statics, n__font_data_map);
    frame.Line(3);
    const Value fontName = Call(f_sprite_get_name, self, other, sprite);
    frame.Line(4);
    const Value directory = Call(twl_Script___typeset_get_font_directory, self, other);
    Value file = directory + fontName + ".json"_s;
    frame.Line(5);
    Value buffer = Call(f_buffer_load, self, other, file);
    frame.Line(6);
    if (buffer < Real(0)) {
        file = directory + fontName;
        buffer = Call(f_buffer_load, self, other, file);
    }
    frame.Line(7);
    if (buffer < Real(0)) ReportError(self, other, kMsdfCouldNotFind, directory + fontName + kMsdfAddToIncluded);
    frame.Line(8);
    const Value json = Call(f_json_decode, self, other, Call(f_buffer_read, self, other, buffer, Real(buffer_text)));
    frame.Line(9);
    Call(f_buffer_delete, self, other, buffer);
    frame.Line(10);
    const std::string missing = MsdfCheck{self, other}.Missing(json);
    frame.Line(11);
    if (!missing.empty()) {
        Call(f_ds_map_destroy, self, other, json);
        ReportError(self, other, kMsdfFont, file, kMsdfHasNo, String(missing.c_str()));
    }
    frame.Line(12);
    const Value oldFontData = Call(f_ds_map_find_value, self, other, fonts, fontName);
    frame.Line(13);
    if (!oldFontData.IsUndefined()) Trace(self, other, kMsdfFontFor, fontName, kMsdfAlreadyAdded);
    frame.Line(14);
    const Value state = Call(twl_Script___typeset_get_state, self, other);
    frame.Line(15);
    if (Get(state, n___default_font).IsUndefined()) Set(state, n___default_font, fontName);
    frame.Line(16);
    const Value isKrutidev = Call(twl_Script___typeset_asset_is_krutidev, self, other, sprite, Real(asset_sprite));
    frame.Line(17);
    const Value bidiMap = Get(Call(twl_Script___typeset_get_glyph_data, self, other), n___bidi_map);
    frame.Line(18);
    const Value spriteHeight = Call(f_sprite_get_height, self, other, sprite);
    frame.Line(19);
    const Value frameIndex = Real(0);
    frame.Line(20);
    const Value uvs = Call(f_sprite_get_uvs, self, other, sprite, frameIndex);
    frame.Line(21);
    const Value texture = Call(f_sprite_get_texture, self, other, sprite, frameIndex);
    frame.Line(22);
    const Value texelWidth = Call(f_texture_get_texel_width, self, other, texture);
    frame.Line(23);
    const Value texelHeight = Call(f_texture_get_texel_height, self, other, texture);
    frame.Line(24);
    const Value uOrigin = uvs.At(Real(0)) - texelWidth * uvs.At(Real(4));
    frame.Line(25);
    const Value vOrigin = uvs.At(Real(1)) - texelHeight * uvs.At(Real(5));
    frame.Line(26);
    const Value atlas = Find(self, other, json, "atlas");
    frame.Line(27);
    const Value emSize = Find(self, other, atlas, "size");
    frame.Line(28);
    const Value distanceRange = Find(self, other, atlas, "distanceRange");
    frame.Line(29);
    const Value lineHeight = emSize * Find(self, other, Find(self, other, json, "metrics"), "lineHeight");
    frame.Line(30);
    const Value glyphs = Find(self, other, json, "glyphs");
    frame.Line(31);
    const Value glyphCount = Call(f_ds_list_size, self, other, glyphs);
    frame.Line(32);
    const Value fontData = New(twl_Script___typeset_class_font, self, other, fontName, glyphCount, Bool(true));
    frame.Line(33);
    if (!oldFontData.IsUndefined()) Call(f_ds_map_set, self, other, fonts, fontName, oldFontData);
    frame.Line(34);
    Set(fontData, n___runtime, Bool(true));
    frame.Line(35);
    if (isKrutidev) Set(fontData, n___is_krutidev, Bool(true));
    frame.Line(36);
    Set(fontData, n___msdf_pxrange, distanceRange);
    frame.Line(37);
    const Value grid = Get(fontData, n___glyph_data_grid);
    frame.Line(38);
    const Value glyphsMap = Get(fontData, n___glyphs_map);
    frame.Line(39);
    Value i = Real(0);
    frame.Line(40);
    for (int64_t count = RepeatCount(glyphCount); count > 0; --count) {
        frame.Line(41);
        const Value glyph = Call(f_ds_list_find_value, self, other, glyphs, i);
        frame.Line(42);
        const Value plane = Find(self, other, glyph, "planeBounds");
        frame.Line(43);
        const Value bounds = Find(self, other, glyph, "atlasBounds");
        frame.Line(44);
        const Value unicode = Find(self, other, glyph, "unicode");
        frame.Line(45);
        Value left = Real(0), top = Real(0), right = Real(0), bottom = Real(0);
        frame.Line(46);
        if (!bounds.IsUndefined()) {
            left = Find(self, other, bounds, "left") + Real(1);
            top = spriteHeight - Find(self, other, bounds, "top") + Real(1);
            right = Find(self, other, bounds, "right") - Real(1);
            bottom = spriteHeight - Find(self, other, bounds, "bottom") - Real(1);
        }
        frame.Line(47);
        Value xOffset = Real(0), yOffset = Real(0);
        frame.Line(48);
        if (!plane.IsUndefined()) {
            xOffset = emSize * Find(self, other, plane, "left");
            yOffset = emSize - emSize * Find(self, other, plane, "top");
        }
        frame.Line(49);
        Value bidi = LoaderBidiClass(unicode, bidiMap, self, other);
        frame.Line(50);
        Value code = unicode;
        frame.Line(51);
        if (isKrutidev && bidi != Int64(TypesetBidi::WHITESPACE)) {
            bidi = Int64(TypesetBidi::DEVANAGARI);
            code += Real(KRUTIDEV_CODE_OFFSET);
        }
        frame.Line(52);
        const Value row[Column::COUNT] = {
            Call(f_chr, self, other, unicode),
            code,
            bidi,
            xOffset,
            yOffset,
            right - left,
            bottom - top,
            lineHeight,
            Call(f_round, self, other, emSize * Find(self, other, glyph, "advance")),
            Real(1) - xOffset - Real(0.5) * distanceRange,
            Real(1),
            texture,
            uOrigin + left * texelWidth,
            uOrigin + right * texelWidth,
            vOrigin + top * texelHeight,
            vOrigin + bottom * texelHeight,
            distanceRange,
            Real(0),
            Bool(true),
        };
        WriteGlyphRow(grid, i, row);
        frame.Line(71);
        Call(f_ds_map_set, self, other, glyphsMap, code, i);
        frame.Line(72);
        i += Real(1);
    }
    frame.Line(74);
    if (!Call(f_ds_map_exists, self, other, glyphsMap, Real(kSpaceCode))) {
        frame.Line(75);
        Trace(self, other, kMsdfSpaceNotFound, fontName, kQuote);
        frame.Line(76);
        Call(f_ds_grid_resize, self, other, grid, glyphCount + Real(1), Real(Column::COUNT));
        frame.Line(77);
        Call(f_ds_map_set, self, other, glyphsMap, Real(kSpaceCode), glyphCount);
        frame.Line(78);
        const Value half = Real(0.5) * lineHeight;
        const Value row[Column::COUNT] = {
            " "_s,       Real(kSpaceCode), Int64(TypesetBidi::WHITESPACE),
            Real(0),     Real(0),          half,
            lineHeight,  lineHeight,       half,
            Real(0),     Real(1),          texture,
            Real(0),     Real(0),          Real(0),
            Real(0),     Undefined(),      Undefined(),
            Undefined(),
        };
        WriteGlyphRow(grid, glyphCount, row);
    }
    frame.Line(80);
    const Value space = Call(f_ds_map_find_value, self, other, glyphsMap, Real(kSpaceCode));
    frame.Line(81);
    DsGridSet_Fast(grid, space, Real(Column::WIDTH), DsGridGet_Fast(grid, space, Real(Column::ADVANCE)));
    frame.Line(82);
    DsGridSet_Fast(grid, space, Real(Column::HEIGHT), lineHeight);
    frame.Line(83);
    const Value kerning = Find(self, other, json, "kerning");
    const Value kerningMap = Get(fontData, n___kerning_map);
    frame.Line(84);
    i = Real(0);
    frame.Line(85);
    for (int64_t count = RepeatCount(Call(f_ds_list_size, self, other, kerning)); count > 0; --count) {
        frame.Line(86);
        const Value pair = Call(f_ds_list_find_value, self, other, kerning, i);
        frame.Line(87);
        const Value second = Call(f_int64, self, other, Find(self, other, pair, "unicode2")) & Int64(0xFFFF);
        const Value first = Call(f_int64, self, other, Find(self, other, pair, "unicode1")) & Int64(0xFFFF);
        Call(f_ds_map_set, self, other, kerningMap, (second << Int64(16)) | first,
             Call(f_round, self, other, emSize * Find(self, other, pair, "advance")));
        frame.Line(88);
        i += Real(1);
    }
    frame.Line(90);
    Call(f_ds_map_destroy, self, other, json);
    frame.Line(91);
    CallMember(fontData, n___calculate_font_height, self);
    frame.Line(92);
    if (!oldFontData.IsUndefined()) CallMember(oldFontData, n___destroy, self);
    frame.Line(93);
    Call(f_ds_map_set, self, other, fonts, fontName, fontData);
    return Undefined();
}

// 1 function typeset_msdf_thickness_offset(_offset) {
// 2     static _typeset_state = __typeset_get_state();
// 3     _typeset_state.__msdf_thickness_offset = _offset;
// 4 }
TWL_SCRIPT(typeset_msdf_thickness_offset)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
    }
    frame.Line(3);
    Set(Get(statics, n__typeset_state), n___msdf_thickness_offset, frame.Arg(0));
    return Undefined();
}

// 1 (the file's two functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_font_add_msdf_from_project)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_font_add_msdf_from_project, twl_Script___typeset_font_add_msdf_from_project},
                       {n_typeset_msdf_thickness_offset, twl_Script_typeset_msdf_thickness_offset}});
    return Undefined();
}
