// Font baking through a shader (typeset_font_bake_shader): a new bitmap font made from a
// registered one by packing its glyph images, each with margins, onto one surface, drawing that
// surface through the caller's shader onto a second one, and registering a font on the sprite
// made from the second, its metrics grown by the margins. What the shader puts in the margins
// (an outline, a shadow) is its own business.
//
// Everything that can refuse the bake refuses it before anything exists: the arguments, the
// shader (its uniform is looked up first), the packing of every cell, then the two surfaces. Only
// then are the font record, the batch map and the buffers made, so a refused bake leaves no font,
// buffer or surface behind.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The bake vertex format: a 2D position, a colour and a texture coordinate; made the first time a
// bake needs a buffer and kept for the life of the program.
Value BakeVertexFormat(Frame& frame, const Value& statics, PTObjectBase* self, PTObjectBase* other)
{
    if (Get(statics, n__vertex_format).IsUndefined()) {
        frame.Line(60);
        Call(f_vertex_format_begin, self, other);
        Call(f_vertex_format_add_position, self, other);
        Call(f_vertex_format_add_color, self, other);
        Call(f_vertex_format_add_texcoord, self, other);
        frame.Line(61);
        Set(statics, n__vertex_format, Call(f_vertex_format_end, self, other));
    }
    return Get(statics, n__vertex_format);
}

// One vertex of a glyph quad: the position, white at full alpha, the texture coordinate.
void BakeVertex(const Value& buffer, const Value& x, const Value& y, const Value& u, const Value& v, PTObjectBase* self,
                PTObjectBase* other)
{
    Call(f_vertex_position, self, other, buffer, x, y);
    Call(f_vertex_colour, self, other, buffer, Real(c_white), Real(1));
    Call(f_vertex_texcoord, self, other, buffer, u, v);
}

// The glyph columns the bake reads of a source row (lines 50 to 56).
struct SourceRow {
    Value texture, width, height, u0, v0, u1, v1;
};

SourceRow ReadRow(const Value& grid, const Value& i)
{
    using namespace TypesetGlyphColumn;
    const auto cell = [&](int32_t column) { return DsGridGet_Fast(grid, i, Real(column)); };
    return {cell(TEXTURE), cell(WIDTH), cell(HEIGHT), cell(U0), cell(V0), cell(U1), cell(V1)};
}

// Whether a glyph's texture names no image: a number or undefined.
bool HasNoImage(const Value& texture, PTObjectBase* self, PTObjectBase* other)
{
    return Call(f_is_numeric, self, other, texture) || texture.IsUndefined();
}

// Adds value to the whole of one glyph column (every row of the grid).
void AddToColumn(const Value& grid, const Value& last, int32_t column, const Value& value, PTObjectBase* self,
                 PTObjectBase* other)
{
    Call(f_ds_grid_add_region, self, other, grid, Real(0), Real(column), last, Real(column), value);
}

} // namespace

//  1 function typeset_font_bake_shader(_source_font_name, _new_font_name, _shader, _border, _l_pad, _t_pad, _r_pad, _b_pad, _separation, _smooth, _texture_size = 2048) {
//  2     static _font_data_map = __typeset_get_font_data_map();
//  3     static _vertex_format = undefined;
//  4     if (!is_string(_source_font_name)) __typeset_error("Fonts should be specified using their name as a string.\n(Input was an invalid datatype)");
//  5     if (!is_string(_new_font_name)) __typeset_error("Fonts should be specified using their name as a string.\n(Input was an invalid datatype)");
//  6     if (_source_font_name == _new_font_name) __typeset_error("Source font and new font cannot share the same name");
//  7     var _src_font_data = _font_data_map[? _source_font_name];
//  8     if (!is_struct(_src_font_data)) __typeset_error("Source font \"", _source_font_name, "\" not found\n\"", _new_font_name, "\" will not be available");
//  9     if (_src_font_data.__msdf) __typeset_error("Source font cannot be an MSDF font");
// 10     if (!is_numeric(_texture_size) || is_nan(_texture_size) || is_infinity(_texture_size) || (_texture_size < 1)) __typeset_error("Bake texture size ", _texture_size, " is not supported");   (an exact < 1)
// 11     var _u_texel = shader_get_uniform(_shader, "u_vTexel");
// 12
// 13     var _src_glyph_grid = _src_font_data.__glyph_data_grid;
// 14     var _glyph_count = ds_grid_width(_src_glyph_grid);
// 15     var _cells = array_create(_glyph_count, undefined);
// 16     var _x = 0;
// 17     var _y = 0;
// 18     var _row_height = 0;
// 19     var _i = 0;
// 20     repeat(_glyph_count) {
// 21         var _texture = _src_glyph_grid[# _i, TypesetGlyphColumn.TEXTURE];
// 22         if (!is_numeric(_texture) && (_texture != undefined)) {
// 23             var _cell_width  = _src_glyph_grid[# _i, TypesetGlyphColumn.WIDTH ] + _border + _l_pad + _r_pad;
// 24             var _cell_height = _src_glyph_grid[# _i, TypesetGlyphColumn.HEIGHT] + _border + _t_pad + _b_pad;
// 25             if (_x + _cell_width >= _texture_size) { _x = 0; _y += _row_height; _row_height = 0; }
// 26             if (_y + _cell_height >= _texture_size) __typeset_error("No space left on ", _texture_size, "x", _texture_size, " texture page\nPlease increase the size of the texture page");
// 27             _cells[_i] = [_x, _y];
// 28             _x += _cell_width;
// 29             _row_height = max(_row_height, _cell_height);
// 30         }
// 31         ++_i;
// 32     }
// 33
// 34     var _surface_a = surface_create(_texture_size, _texture_size);
// 35     var _surface_b = (_surface_a < 0)? -1 : surface_create(_texture_size, _texture_size);
// 36     if (_surface_b < 0) {
// 37         if (_surface_a >= 0) surface_free(_surface_a);
// 38         __typeset_error("Bake texture size ", _texture_size, " is not supported");
// 39     }
// 40
// 41     var _new_font_data = new __typeset_class_font(_new_font_name, _glyph_count, false);
// 42     _new_font_data.__runtime = true;
// 43     _src_font_data.__copy_to(_new_font_data, false);
// 44     var _new_glyph_grid = _new_font_data.__glyph_data_grid;
// 45     var _batch_map = ds_map_create();
// 46     _i = 0;
// 47     repeat(_glyph_count) {
// 48         var _cell = _cells[_i];
// 49         if (is_array(_cell)) {
// 50             var _texture = _src_glyph_grid[# _i, TypesetGlyphColumn.TEXTURE];
// 51             var _w  = _src_glyph_grid[# _i, TypesetGlyphColumn.WIDTH ];
// 52             var _h  = _src_glyph_grid[# _i, TypesetGlyphColumn.HEIGHT];
// 53             var _u0 = _src_glyph_grid[# _i, TypesetGlyphColumn.U0];
// 54             var _v0 = _src_glyph_grid[# _i, TypesetGlyphColumn.V0];
// 55             var _u1 = _src_glyph_grid[# _i, TypesetGlyphColumn.U1];
// 56             var _v1 = _src_glyph_grid[# _i, TypesetGlyphColumn.V1];
// 57             var _batch = _batch_map[? string(_texture)];
// 58             if (_batch == undefined) {
// 59                 if (_vertex_format == undefined) {
// 60                     vertex_format_begin(); vertex_format_add_position(); vertex_format_add_color(); vertex_format_add_texcoord();
// 61                     _vertex_format = vertex_format_end();
// 62                 }
// 63                 var _vbuff = vertex_create_buffer();
// 64                 vertex_begin(_vbuff, _vertex_format);
// 65                 _batch = { __vertex_buffer: _vbuff, __texture: _texture };   (TypesetBakeBatch)
// 66                 _batch_map[? string(_texture)] = _batch;
// 67             }
// 68             var _vbuff = _batch.__vertex_buffer;
// 69             var _l = _l_pad + _cell[0];
// 70             var _t = _t_pad + _cell[1];
// 71             var _r = _l + _w;
// 72             var _b = _t + _h;
// 73             vertex_position(_vbuff, _l, _t); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u0, _v0);
// 74             vertex_position(_vbuff, _r, _t); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u1, _v0);
// 75             vertex_position(_vbuff, _l, _b); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u0, _v1);
// 76             vertex_position(_vbuff, _r, _t); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u1, _v0);
// 77             vertex_position(_vbuff, _r, _b); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u1, _v1);
// 78             vertex_position(_vbuff, _l, _b); vertex_colour(_vbuff, c_white, 1); vertex_texcoord(_vbuff, _u0, _v1);
// 79             _new_glyph_grid[# _i, TypesetGlyphColumn.U0] = _cell[0];
// 80             _new_glyph_grid[# _i, TypesetGlyphColumn.V0] = _cell[1];
// 81             _new_glyph_grid[# _i, TypesetGlyphColumn.U1] = _cell[0] + _w + _l_pad + _r_pad;
// 82             _new_glyph_grid[# _i, TypesetGlyphColumn.V1] = _cell[1] + _h + _t_pad + _b_pad;
// 83         }
// 84         ++_i;
// 85     }
// 86
// 87     surface_set_target(_surface_a);
// 88     draw_clear_alpha(c_white, 0);
// 89     gpu_set_blendenable(false);
// 90     var _batches = ds_map_values_to_array(_batch_map);
// 91     if (is_array(_batches)) {
// 92         var _j = 0;
// 93         repeat(array_length(_batches)) {
// 94             var _batch = _batches[_j];
// 95             vertex_end(_batch.__vertex_buffer);
// 96             vertex_submit(_batch.__vertex_buffer, pr_trianglelist, _batch.__texture);
// 97             vertex_delete_buffer(_batch.__vertex_buffer);
// 98             ++_j;
// 99         }
// 100    }
// 101    ds_map_destroy(_batch_map);
// 102    gpu_set_blendenable(true);
// 103    surface_reset_target();
// 104
// 105    var _texture_a = surface_get_texture(_surface_a);
// 106    surface_set_target(_surface_b);
// 107    draw_clear_alpha(c_white, 0);
// 108    var _old_tex_filter = gpu_get_tex_filter();
// 109    gpu_set_tex_filter(_smooth);
// 110    gpu_set_blendenable(false);
// 111    shader_set(_shader);
// 112    shader_set_uniform_f(_u_texel, texture_get_texel_width(_texture_a), texture_get_texel_height(_texture_a));
// 113    draw_surface(_surface_a, 0, 0);
// 114    shader_reset();
// 115    gpu_set_tex_filter(_old_tex_filter);
// 116    gpu_set_blendenable(true);
// 117    surface_reset_target();
// 118    surface_free(_surface_a);
// 119
// 120    var _sprite = sprite_create_from_surface(_surface_b, 0, 0, _texture_size, _texture_size, false, false, 0, 0);
// 121    if ((_new_font_data.__source_sprite != undefined) && __holder_release(__source_sprite_holders, _new_font_data.__source_sprite)) sprite_delete(_new_font_data.__source_sprite);
// 122    _new_font_data.__source_sprite = _sprite;
// 123    surface_free(_surface_b);
// 124
// 125    var _last = _glyph_count - 1;
// 126    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.X_OFFSET,    _last, TypesetGlyphColumn.X_OFFSET,    -_l_pad);
// 127    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.Y_OFFSET,    _last, TypesetGlyphColumn.Y_OFFSET,    -_t_pad);
// 128    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.WIDTH,       _last, TypesetGlyphColumn.WIDTH,       _l_pad + _r_pad);
// 129    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.HEIGHT,      _last, TypesetGlyphColumn.HEIGHT,      _t_pad + _b_pad);
// 130    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.FONT_HEIGHT, _last, TypesetGlyphColumn.FONT_HEIGHT, _t_pad + _b_pad);
// 131    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.ADVANCE,     _last, TypesetGlyphColumn.ADVANCE,     _separation);
// 132    ds_grid_set_region(_new_glyph_grid, 0, TypesetGlyphColumn.TEXTURE,  _last, TypesetGlyphColumn.TEXTURE,  sprite_get_texture(_sprite, 0));
// 133    ds_grid_set_region(_new_glyph_grid, 0, TypesetGlyphColumn.BILINEAR, _last, TypesetGlyphColumn.BILINEAR, _smooth);
// 134    var _uvs = sprite_get_uvs(_sprite, 0);
// 135    ds_grid_multiply_region(_new_glyph_grid, 0, TypesetGlyphColumn.U0, _last, TypesetGlyphColumn.V1, 1 / _texture_size);
// 136    ds_grid_multiply_region(_new_glyph_grid, 0, TypesetGlyphColumn.U0, _last, TypesetGlyphColumn.U1, _uvs[2] - _uvs[0]);
// 137    ds_grid_multiply_region(_new_glyph_grid, 0, TypesetGlyphColumn.V0, _last, TypesetGlyphColumn.V1, _uvs[3] - _uvs[1]);
// 138    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.U0, _last, TypesetGlyphColumn.U1, _uvs[0]);
// 139    ds_grid_add_region(_new_glyph_grid, 0, TypesetGlyphColumn.V0, _last, TypesetGlyphColumn.V1, _uvs[1]);
// 140    if (ds_map_exists(_new_font_data.__glyphs_map, 32)) _new_font_data.__calculate_font_height();
// 141 }
//
// __holder_release is FontHolder_Release (ClassFont.cpp); the source's own sprite, which
// __copy_to handed the new font, goes back to its holders before the new font takes its own.
TWL_SCRIPT(typeset_font_bake_shader)
{
    using namespace TypesetGlyphColumn;
    const Value sourceFontName = frame.Arg(0);
    const Value newFontName = frame.Arg(1);
    const Value shader = frame.Arg(2);
    const Value border = frame.Arg(3);
    const Value lPad = frame.Arg(4);
    const Value tPad = frame.Arg(5);
    const Value rPad = frame.Arg(6);
    const Value bPad = frame.Arg(7);
    const Value separation = frame.Arg(8);
    const Value smooth = frame.Arg(9);
    Value textureSize = frame.Arg(10);
    if (textureSize.IsUndefined()) textureSize = Real(kBakeDefaultTextureSize);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
        frame.Line(3);
        Set(statics, n__vertex_format, Undefined());
    }
    frame.Line(4);
    if (!Call(f_is_string, self, other, sourceFontName)) ReportError(self, other, kFontsByName);
    frame.Line(5);
    if (!Call(f_is_string, self, other, newFontName)) ReportError(self, other, kFontsByName);
    frame.Line(6);
    if (sourceFontName == newFontName) ReportError(self, other, kBakeSameName);
    frame.Line(7);
    const Value sourceFont = Call(f_ds_map_find_value, self, other, Get(statics, n__font_data_map), sourceFontName);
    frame.Line(8);
    if (!Call(f_is_struct, self, other, sourceFont))
        ReportError(self, other, kSourceFont, sourceFontName, kNotFoundNewFont, newFontName, kWillNotBeAvailable);
    frame.Line(9);
    if (Get(sourceFont, n___msdf)) ReportError(self, other, kSourceFontMsdf);
    frame.Line(10);
    if (!IsFiniteNumber(textureSize) || textureSize.ToReal() < 1)
        ReportError(self, other, kBakeTextureSize, textureSize, kIsNotSupported);
    frame.Line(11);
    const Value texelUniform = Call(f_shader_get_uniform, self, other, shader, kUniformTexel);

    frame.Line(13);
    const Value sourceGrid = Get(sourceFont, n___glyph_data_grid);
    frame.Line(14);
    const Value glyphCount = Call(f_ds_grid_width, self, other, sourceGrid);
    frame.Line(15);
    Value cells = Call(f_array_create, self, other, glyphCount, Undefined());
    frame.Line(16);
    Value x = Real(0);
    frame.Line(17);
    Value y = Real(0);
    frame.Line(18);
    Value rowHeight = Real(0);
    frame.Line(19);
    Value i = Real(0);
    frame.Line(20);
    for (int64_t count = RepeatCount(glyphCount); count > 0; --count) {
        frame.Line(21);
        const Value texture = DsGridGet_Fast(sourceGrid, i, Real(TEXTURE));
        frame.Line(22);
        if (!HasNoImage(texture, self, other)) {
            frame.Line(23);
            const Value cellWidth = DsGridGet_Fast(sourceGrid, i, Real(WIDTH)) + border + lPad + rPad;
            frame.Line(24);
            const Value cellHeight = DsGridGet_Fast(sourceGrid, i, Real(HEIGHT)) + border + tPad + bPad;
            frame.Line(25);
            if (x + cellWidth >= textureSize) {
                x = Real(0);
                y += rowHeight;
                rowHeight = Real(0);
            }
            frame.Line(26);
            if (y + cellHeight >= textureSize)
                ReportError(self, other, kNoSpaceLeftOn, textureSize, kTimes, textureSize, kTexturePagePlease);
            frame.Line(27);
            cells.SetAt(i, Array(x, y));
            frame.Line(28);
            x += cellWidth;
            frame.Line(29);
            rowHeight = Call(f_max, self, other, rowHeight, cellHeight);
        }
        frame.Line(31);
        i += Real(1);
    }

    frame.Line(34);
    const Value surfaceA = Call(f_surface_create, self, other, textureSize, textureSize);
    frame.Line(35);
    const Value surfaceB = surfaceA < Real(0) ? Real(-1)
                                              : Call(f_surface_create, self, other, textureSize, textureSize);
    frame.Line(36);
    if (surfaceB < Real(0)) {
        frame.Line(37);
        if (surfaceA >= Real(0)) Call(f_surface_free, self, other, surfaceA);
        frame.Line(38);
        ReportError(self, other, kBakeTextureSize, textureSize, kIsNotSupported);
    }

    frame.Line(41);
    const Value newFont = New(twl_Script___typeset_class_font, self, other, newFontName, glyphCount, Bool(false));
    frame.Line(42);
    Set(newFont, n___runtime, Bool(true));
    frame.Line(43);
    CallMember(sourceFont, n___copy_to, self, newFont, Bool(false));
    frame.Line(44);
    const Value newGrid = Get(newFont, n___glyph_data_grid);
    frame.Line(45);
    const Value batchMap = Call(f_ds_map_create, self, other);
    frame.Line(46);
    i = Real(0);
    frame.Line(47);
    for (int64_t count = RepeatCount(glyphCount); count > 0; --count) {
        frame.Line(48);
        const Value cell = cells.At(i);
        frame.Line(49);
        if (Call(f_is_array, self, other, cell)) {
            frame.Line(50);
            const SourceRow row = ReadRow(sourceGrid, i);
            frame.Line(57);
            const Value key = Call(f_string, self, other, row.texture);
            Value batch = Call(f_ds_map_find_value, self, other, batchMap, key);
            frame.Line(58);
            if (batch.IsUndefined()) {
                frame.Line(59);
                const Value format = BakeVertexFormat(frame, statics, self, other);
                frame.Line(63);
                const Value buffer = Call(f_vertex_create_buffer, self, other);
                frame.Line(64);
                Call(f_vertex_begin, self, other, buffer, format);
                frame.Line(65);
                batch = Struct({{n___vertex_buffer, buffer}, {n___texture, row.texture}});
                frame.Line(66);
                Call(f_ds_map_set, self, other, batchMap, key, batch);
            }
            frame.Line(68);
            const Value buffer = Get(batch, n___vertex_buffer);
            frame.Line(69);
            const Value left = lPad + cell.At(0);
            frame.Line(70);
            const Value top = tPad + cell.At(1);
            frame.Line(71);
            const Value right = left + row.width;
            frame.Line(72);
            const Value bottom = top + row.height;
            frame.Line(73);
            BakeVertex(buffer, left, top, row.u0, row.v0, self, other);
            frame.Line(74);
            BakeVertex(buffer, right, top, row.u1, row.v0, self, other);
            frame.Line(75);
            BakeVertex(buffer, left, bottom, row.u0, row.v1, self, other);
            frame.Line(76);
            BakeVertex(buffer, right, top, row.u1, row.v0, self, other);
            frame.Line(77);
            BakeVertex(buffer, right, bottom, row.u1, row.v1, self, other);
            frame.Line(78);
            BakeVertex(buffer, left, bottom, row.u0, row.v1, self, other);
            frame.Line(79);
            DsGridSet_Fast(newGrid, i, Real(U0), cell.At(0));
            frame.Line(80);
            DsGridSet_Fast(newGrid, i, Real(V0), cell.At(1));
            frame.Line(81);
            DsGridSet_Fast(newGrid, i, Real(U1), cell.At(0) + row.width + lPad + rPad);
            frame.Line(82);
            DsGridSet_Fast(newGrid, i, Real(V1), cell.At(1) + row.height + tPad + bPad);
        }
        frame.Line(84);
        i += Real(1);
    }

    frame.Line(87);
    Call(f_surface_set_target, self, other, surfaceA);
    frame.Line(88);
    Call(f_draw_clear_alpha, self, other, Real(c_white), Real(0));
    frame.Line(89);
    Call(f_gpu_set_blendenable, self, other, Bool(false));
    frame.Line(90);
    const Value batches = Call(f_ds_map_values_to_array, self, other, batchMap);
    frame.Line(91);
    if (Call(f_is_array, self, other, batches)) {
        frame.Line(92);
        Value j = Real(0);
        frame.Line(93);
        for (int64_t count = RepeatCount(Call(f_array_length, self, other, batches)); count > 0; --count) {
            frame.Line(94);
            const Value batch = batches.At(j);
            frame.Line(95);
            Call(f_vertex_end, self, other, Get(batch, n___vertex_buffer));
            frame.Line(96);
            Call(f_vertex_submit, self, other, Get(batch, n___vertex_buffer), Real(pr_trianglelist),
                 Get(batch, n___texture));
            frame.Line(97);
            Call(f_vertex_delete_buffer, self, other, Get(batch, n___vertex_buffer));
            frame.Line(98);
            j += Real(1);
        }
    }
    frame.Line(101);
    Call(f_ds_map_destroy, self, other, batchMap);
    frame.Line(102);
    Call(f_gpu_set_blendenable, self, other, Bool(true));
    frame.Line(103);
    Call(f_surface_reset_target, self, other);

    frame.Line(105);
    const Value textureA = Call(f_surface_get_texture, self, other, surfaceA);
    frame.Line(106);
    Call(f_surface_set_target, self, other, surfaceB);
    frame.Line(107);
    Call(f_draw_clear_alpha, self, other, Real(c_white), Real(0));
    frame.Line(108);
    const Value oldTexFilter = Call(f_gpu_get_tex_filter, self, other);
    frame.Line(109);
    Call(f_gpu_set_tex_filter, self, other, smooth);
    frame.Line(110);
    Call(f_gpu_set_blendenable, self, other, Bool(false));
    frame.Line(111);
    Call(f_shader_set, self, other, shader);
    frame.Line(112);
    Call(f_shader_set_uniform_f, self, other, texelUniform, Call(f_texture_get_texel_width, self, other, textureA),
         Call(f_texture_get_texel_height, self, other, textureA));
    frame.Line(113);
    Call(f_draw_surface, self, other, surfaceA, Real(0), Real(0));
    frame.Line(114);
    Call(f_shader_reset, self, other);
    frame.Line(115);
    Call(f_gpu_set_tex_filter, self, other, oldTexFilter);
    frame.Line(116);
    Call(f_gpu_set_blendenable, self, other, Bool(true));
    frame.Line(117);
    Call(f_surface_reset_target, self, other);
    frame.Line(118);
    Call(f_surface_free, self, other, surfaceA);

    frame.Line(120);
    const Value sprite = Call(f_sprite_create_from_surface, self, other, surfaceB, Real(0), Real(0), textureSize,
                              textureSize, Bool(false), Bool(false), Real(0), Real(0));
    frame.Line(121);
    const Value copiedSprite = Get(newFont, n___source_sprite);
    if (!copiedSprite.IsUndefined() &&
        FontHolder_Release(Get(newFont, n___source_sprite_holders), copiedSprite, self, other))
        Call(f_sprite_delete, self, other, copiedSprite);
    frame.Line(122);
    Set(newFont, n___source_sprite, sprite);
    frame.Line(123);
    Call(f_surface_free, self, other, surfaceB);

    frame.Line(125);
    const Value last = glyphCount - Real(1);
    frame.Line(126);
    AddToColumn(newGrid, last, X_OFFSET, Real(0) - lPad, self, other);
    frame.Line(127);
    AddToColumn(newGrid, last, Y_OFFSET, Real(0) - tPad, self, other);
    frame.Line(128);
    AddToColumn(newGrid, last, WIDTH, lPad + rPad, self, other);
    frame.Line(129);
    AddToColumn(newGrid, last, HEIGHT, tPad + bPad, self, other);
    frame.Line(130);
    AddToColumn(newGrid, last, FONT_HEIGHT, tPad + bPad, self, other);
    frame.Line(131);
    AddToColumn(newGrid, last, ADVANCE, separation, self, other);
    frame.Line(132);
    Call(f_ds_grid_set_region, self, other, newGrid, Real(0), Real(TEXTURE), last, Real(TEXTURE),
         Call(f_sprite_get_texture, self, other, sprite, Real(0)));
    frame.Line(133);
    Call(f_ds_grid_set_region, self, other, newGrid, Real(0), Real(BILINEAR), last, Real(BILINEAR), smooth);
    frame.Line(134);
    const Value uvs = Call(f_sprite_get_uvs, self, other, sprite, Real(0));
    frame.Line(135);
    Call(f_ds_grid_multiply_region, self, other, newGrid, Real(0), Real(U0), last, Real(V1), Real(1) / textureSize);
    frame.Line(136);
    Call(f_ds_grid_multiply_region, self, other, newGrid, Real(0), Real(U0), last, Real(U1), uvs.At(2) - uvs.At(0));
    frame.Line(137);
    Call(f_ds_grid_multiply_region, self, other, newGrid, Real(0), Real(V0), last, Real(V1), uvs.At(3) - uvs.At(1));
    frame.Line(138);
    Call(f_ds_grid_add_region, self, other, newGrid, Real(0), Real(U0), last, Real(U1), uvs.At(0));
    frame.Line(139);
    Call(f_ds_grid_add_region, self, other, newGrid, Real(0), Real(V0), last, Real(V1), uvs.At(1));
    frame.Line(140);
    if (Call(f_ds_map_exists, self, other, Get(newFont, n___glyphs_map), Real(kSpaceCode)))
        CallMember(newFont, n___calculate_font_height, self);
    return Undefined();
}

// 1 typeset_font_bake_shader (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset_font_bake_shader)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_font_bake_shader, twl_Script_typeset_font_bake_shader}});
    return Undefined();
}
