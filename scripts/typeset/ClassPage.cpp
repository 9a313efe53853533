// The page (__typeset_class_page): one page of a model, its ranges, bounds, events and regions, and
// one vertex buffer per texture of its quads with the shader that draws it. Buffers are begun when
// the model first draws the page (from the quads stage 9 recorded), ended together, frozen at once
// when the element asks for it or at the first submit in a later frame, and deleted by the page's
// flush or, once the page is gone, by the library's per-frame collector, with which each is
// registered.
//
// The fields every page starts with and most keep (the text, the glyph grid, the empty buffer
// list, texture dictionary, events and regions) stand on the constructor's statics, every page's
// prototype, until the page writes its own (Page_OwnContainer): a page is its ranges and bounds,
// which a text of many short pages has one of a page.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace R = TypesetVertexBufferRecord;

namespace {

// The buffers of a page's records, in the records' order, the count taken once.
template <class F>
void EachBuffer(PTObjectBase* self, PTObjectBase* other, F&& visit)
{
    const Value records = Get(self, n___vertex_buffer_array);
    const int32_t n = Call(f_array_length, self, other, records).ToInt32();
    for (int32_t i = 0; i < n; ++i) visit(records.At(i).At(R::BUFFER));
}

} // namespace

//  1 static __submit = function(_msdf_feather_thickness, _double_draw) {
//  2     if (!__frozen && (__created_frame < __typeset_state.__frames)) __freeze();
//  3     var _shader = undefined;
//  4     var _i = 0;
//  5     repeat(array_length(__vertex_buffer_array)) {
//  6         var _data = __vertex_buffer_array[_i]; var _bilinear = _data[8];
//  7         if (_data[6] != _shader) { _shader = _data[6]; shader_set(_shader); }
//  8         if (_bilinear != undefined) { var _old_filter = gpu_get_tex_filter(); gpu_set_tex_filter(_bilinear); }
//  9         if (_shader != __shd_typeset_msdf) { vertex_submit(_data[0], pr_trianglelist, _data[1]); }
// 10         else {
// 11             static _msdf_u_vTexel = shader_get_uniform(__shd_typeset_msdf, "u_vTexel"); (and the other three)
// 12             shader_set_uniform_f(_msdf_u_vTexel, _data[4], _data[5]);
// 13             shader_set_uniform_f(_msdf_u_fMSDFRange, _msdf_feather_thickness*_data[2]);
// 14             shader_set_uniform_f(_msdf_u_fMSDFThicknessOffset, __typeset_state.__msdf_thickness_offset + _data[3]);
// 15             vertex_submit(_data[0], pr_trianglelist, _data[1]);
// 16             if (_double_draw) { shader_set_uniform_f(_msdf_u_fSecondDraw, 1); vertex_submit(_data[0], pr_trianglelist, _data[1]); shader_set_uniform_f(_msdf_u_fSecondDraw, 0); }
// 17         }
// 18         if (_bilinear != undefined) gpu_set_tex_filter(_old_filter);
// 19         ++_i;
// 20     }
// 21     shader_reset();
// 22 };
TWL_SCRIPT(__typeset_class_page___submit)
{
    const Value featherThickness = frame.Arg(0);
    const Value doubleDraw = frame.Arg(1);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        // Line 11's statics, looked up once the first MSDF record is met.
        for (const Name* handle :
             {&n__msdf_u_vTexel, &n__msdf_u_fMSDFRange, &n__msdf_u_fMSDFThicknessOffset, &n__msdf_u_fSecondDraw})
            Set(statics, *handle, Undefined());
    }
    frame.Line(2);
    if (!Get(self, n___frozen) && Get(self, n___created_frame) < Get(Get(self, n___typeset_state), n___frames))
        CallMember(Object(self), n___freeze, self);
    frame.Line(3);
    Value shader = Undefined();
    const Value records = Get(self, n___vertex_buffer_array);
    const int32_t n = records.Length();
    for (int32_t i = 0; i < n; ++i) {
        frame.Line(6);
        const Value data = records.At(i);
        const Value bilinear = data.At(R::BILINEAR);
        frame.Line(7);
        if (data.At(R::SHADER) != shader) {
            shader = data.At(R::SHADER);
            ShaderSet_Fast(shader.ToReal());
        }
        frame.Line(8);
        Value oldFilter;
        if (bilinear != Undefined()) {
            oldFilter = Call(f_gpu_get_tex_filter, self, other);
            Call(f_gpu_set_tex_filter, self, other, bilinear);
        }
        const Value buffer = data.At(R::BUFFER), texture = data.At(R::TEXTURE);
        frame.Line(9);
        if (shader != Real(kMsdfTextShader)) {
            VertexFast_Submit(buffer.ToReal(), int(pr_trianglelist), texture);
        } else {
            if (Get(statics, n__msdf_u_vTexel).IsUndefined()) {
                frame.Line(11);
                TextShader_Require(self, other, kMsdfTextShader);
                const Value msdf = Real(kMsdfTextShader);
                Set(statics, n__msdf_u_vTexel, Call(f_shader_get_uniform, self, other, msdf, kUniformTexel));
                Set(statics, n__msdf_u_fMSDFRange, Call(f_shader_get_uniform, self, other, msdf, kUniformMsdfRange));
                Set(statics, n__msdf_u_fMSDFThicknessOffset,
                    Call(f_shader_get_uniform, self, other, msdf, kUniformMsdfThickness));
                Set(statics, n__msdf_u_fSecondDraw, Call(f_shader_get_uniform, self, other, msdf, kUniformSecondDraw));
            }
            frame.Line(12);
            Call(f_shader_set_uniform_f, self, other, Get(statics, n__msdf_u_vTexel), data.At(R::TEXEL_WIDTH),
                 data.At(R::TEXEL_HEIGHT));
            frame.Line(13);
            Call(f_shader_set_uniform_f, self, other, Get(statics, n__msdf_u_fMSDFRange),
                 featherThickness * data.At(R::MSDF_RANGE));
            frame.Line(14);
            Call(f_shader_set_uniform_f, self, other, Get(statics, n__msdf_u_fMSDFThicknessOffset),
                 Get(Get(self, n___typeset_state), n___msdf_thickness_offset) + data.At(R::MSDF_THICKNESS));
            frame.Line(15);
            VertexFast_Submit(buffer.ToReal(), int(pr_trianglelist), texture);
            frame.Line(16);
            if (doubleDraw) {
                const Value secondDraw = Get(statics, n__msdf_u_fSecondDraw);
                Call(f_shader_set_uniform_f, self, other, secondDraw, Real(1));
                VertexFast_Submit(buffer.ToReal(), int(pr_trianglelist), texture);
                Call(f_shader_set_uniform_f, self, other, secondDraw, Real(0));
            }
        }
        frame.Line(18);
        if (bilinear != Undefined()) Call(f_gpu_set_tex_filter, self, other, oldFilter);
    }
    frame.Line(21);
    ShaderReset_Fast();
    return Undefined();
}

// 1 static __freeze = function() {
// 2     if (__frozen) return;
// 3     var _i = 0; repeat(array_length(__vertex_buffer_array)) { vertex_freeze(__vertex_buffer_array[_i][0]); ++_i; }
// 4     __frozen = true;
// 5 };
TWL_SCRIPT(__typeset_class_page___freeze)
{
    frame.Line(2);
    if (Get(self, n___frozen)) return Undefined();
    frame.Line(3);
    EachBuffer(self, other, [&](const Value& buffer) { Call(f_vertex_freeze, self, other, buffer); });
    frame.Line(4);
    Set(self, n___frozen, Bool(true));
    return Undefined();
}

// 1 static __get_glyph_data = function(_index) {
// 2     __typeset_error("Cannot get glyph data, TYPESET_ALLOW_GLYPH_DATA_GETTER = <false>\nPlease set TYPESET_ALLOW_GLYPH_DATA_GETTER to <true> to get glyph data");
// 3 };
TWL_SCRIPT(__typeset_class_page___get_glyph_data)
{
    frame.Line(2);
    ReportError(self, other, kGlyphDataOff);
    return Undefined();
}

//  1 static __get_vertex_buffer = function(_texture, _msdf_range, _msdf_thickness_offset, _bilinear, _model, _capacity) {
//  2     var _pointer_string = string(_texture);
//  3     var _data = __texture_to_vertex_buffer_dict[$ _pointer_string];
//  4     if (_data != undefined) return _data[0];
//  5     var _shader;
//  6     if (_msdf_range == undefined) { _model.__uses_standard_font = true; _shader = __shd_typeset; }
//  7     else { _model.__uses_msdf_font = true; _shader = __shd_typeset_msdf; }
//  8     static _vertex_format = undefined;
//  9     if (_vertex_format == undefined) { vertex_format_begin(); vertex_format_add_position_3d(); vertex_format_add_normal();
//           vertex_format_add_colour(); vertex_format_add_texcoord(); vertex_format_add_custom(vertex_type_float2, vertex_usage_colour);
//           _vertex_format = vertex_format_end(); }
// 10     var _vbuff = (_capacity == undefined) ? vertex_create_buffer() : vertex_create_buffer_ext(_capacity);
// 11     vertex_begin(_vbuff, _vertex_format);
// 12     array_push(__gc_vbuff_refs, weak_ref_create(self));
// 13     array_push(__gc_vbuff_ids, _vbuff);
// 14     _data = array_create(9); _data[0] = _vbuff; _data[1] = _texture; _data[2] = _msdf_range; _data[3] = _msdf_thickness_offset;
//        _data[4] = texture_get_texel_width(_texture); _data[5] = texture_get_texel_height(_texture); _data[6] = _shader; _data[8] = _bilinear;
// 15     __vertex_buffer_array[@ array_length(__vertex_buffer_array)] = _data;
// 16     __texture_to_vertex_buffer_dict[$ _pointer_string] = _data;
// 17     return _vbuff;
// 18 };
//
// _capacity, the bytes stage 9 will write into the texture's buffer, makes the buffer at exactly
// that size: a buffer grown as it is written keeps up to half its size again unused, and an
// unsized one starts at 32 KB, which made every page of a text of many short pages cost that much.
TWL_SCRIPT(__typeset_class_page___get_vertex_buffer)
{
    const Value texture = frame.Arg(0);
    const Value msdfRange = frame.Arg(1);
    const Value msdfThickness = frame.Arg(2);
    const Value bilinear = frame.Arg(3);
    const Value model = frame.Arg(4);
    const Value capacity = frame.Arg(5);
    frame.Line(2);
    const Value key = Call(f_string, self, other, texture);
    frame.Line(3);
    const Value dict = Get(self, n___texture_to_vertex_buffer_dict);
    Value data = GetByName(dict, key);
    frame.Line(4);
    if (data != Undefined()) return data.At(R::BUFFER);
    frame.Line(6);
    Value shader;
    if (msdfRange == Undefined()) {
        Set(model, n___uses_standard_font, Bool(true));
        shader = Real(kStandardTextShader);
    } else {
        frame.Line(7);
        Set(model, n___uses_msdf_font, Bool(true));
        shader = Real(kMsdfTextShader);
    }
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(8);
        Set(statics, n__vertex_format, Undefined());
    }
    frame.Line(9);
    if (Get(statics, n__vertex_format) == Undefined()) {
        Call(f_vertex_format_begin, self, other);
        Call(f_vertex_format_add_position_3d, self, other);
        Call(f_vertex_format_add_normal, self, other);
        Call(f_vertex_format_add_colour, self, other);
        Call(f_vertex_format_add_texcoord, self, other);
        Call(f_vertex_format_add_custom, self, other, Real(vertex_type_float2), Real(vertex_usage_colour));
        Set(statics, n__vertex_format, Call(f_vertex_format_end, self, other));
    }
    frame.Line(10);
    const Value buffer = capacity == Undefined() ? Call(f_vertex_create_buffer, self, other)
                                                 : Call(f_vertex_create_buffer_ext, self, other, capacity);
    frame.Line(11);
    Call(f_vertex_begin, self, other, buffer, Get(statics, n__vertex_format));
    frame.Line(12);
    Call(f_array_push, self, other, Get(self, n___gc_vbuff_refs), Call(f_weak_ref_create, self, other, Object(self)));
    frame.Line(13);
    Call(f_array_push, self, other, Get(self, n___gc_vbuff_ids), buffer);
    frame.Line(14);
    data = Call(f_array_create, self, other, Real(R::SIZE));
    data.SetAt(R::BUFFER, buffer);
    data.SetAt(R::TEXTURE, texture);
    data.SetAt(R::MSDF_RANGE, msdfRange);
    data.SetAt(R::MSDF_THICKNESS, msdfThickness);
    data.SetAt(R::TEXEL_WIDTH, Call(f_texture_get_texel_width, self, other, texture));
    data.SetAt(R::TEXEL_HEIGHT, Call(f_texture_get_texel_height, self, other, texture));
    data.SetAt(R::SHADER, shader);
    data.SetAt(R::BILINEAR, bilinear);
    frame.Line(15);
    Call(f_array_push, self, other, Page_OwnContainer(self, other, n___vertex_buffer_array), data);
    frame.Line(16);
    Call(f_variable_struct_set, self, other, Page_OwnContainer(self, other, n___texture_to_vertex_buffer_dict), key,
         data);
    frame.Line(17);
    return buffer;
}

// 1 static __finalize_vertex_buffers = function(_freeze) {
// 2     var _i = 0;
// 3     repeat(array_length(__vertex_buffer_array)) { var _vbuff = __vertex_buffer_array[_i][0]; vertex_end(_vbuff); if (_freeze) vertex_freeze(_vbuff); ++_i; }
// 4     __frozen = _freeze;
// 5 };
TWL_SCRIPT(__typeset_class_page___finalize_vertex_buffers)
{
    const Value freeze = frame.Arg(0);
    frame.Line(3);
    EachBuffer(self, other, [&](const Value& buffer) {
        Call(f_vertex_end, self, other, buffer);
        if (freeze) Call(f_vertex_freeze, self, other, buffer);
    });
    frame.Line(4);
    Set(self, n___frozen, freeze);
    return Undefined();
}

// 1 static __flush = function() {
// 2     var _i = 0;
// 3     repeat(array_length(__vertex_buffer_array)) {
// 4         var _vbuff = __vertex_buffer_array[_i][0];
// 5         vertex_delete_buffer(_vbuff);
// 6         var _index = __typeset_array_find_index(__gc_vbuff_ids, _vbuff);
// 7         if (_index >= 0) { array_delete(__gc_vbuff_refs, _index, 1); array_delete(__gc_vbuff_ids, _index, 1); }
// 8         ++_i;
// 9     }
// 10    __texture_to_vertex_buffer_dict = {};
// 11    array_resize(__vertex_buffer_array, 0);
// 12 };
TWL_SCRIPT(__typeset_class_page___flush)
{
    frame.Line(3);
    const Value refs = Get(self, n___gc_vbuff_refs), ids = Get(self, n___gc_vbuff_ids);
    EachBuffer(self, other, [&](const Value& buffer) {
        frame.Line(5);
        Call(f_vertex_delete_buffer, self, other, buffer);
        frame.Line(6);
        const Value index = Call(twl_Script___typeset_array_find_index, self, other, ids, buffer);
        frame.Line(7);
        if (index >= Real(0)) {
            Call(f_array_delete, self, other, refs, index, Real(1));
            Call(f_array_delete, self, other, ids, index, Real(1));
        }
    });
    frame.Line(10);
    Set(self, n___texture_to_vertex_buffer_dict, Struct({}));
    frame.Line(11);
    Call(f_array_resize, self, other, Get(self, n___vertex_buffer_array), Real(0));
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___submit, twl_Script___typeset_class_page___submit},
    {n___freeze, twl_Script___typeset_class_page___freeze},
    {n___get_glyph_data, twl_Script___typeset_class_page___get_glyph_data},
    {n___get_vertex_buffer, twl_Script___typeset_class_page___get_vertex_buffer},
    {n___finalize_vertex_buffers, twl_Script___typeset_class_page___finalize_vertex_buffers},
    {n___flush, twl_Script___typeset_class_page___flush},
};

// The fields a page holds of its own (the ranges, bounds, frame and freeze state), and those its
// prototype holds for it until it writes its own.
constexpr int32_t kMemberCount = 15;
const Name* const kPrototypeFields[] = {
    &n___text,   &n___glyph_grid,  &n___frozen, &n___vertex_buffer_array, &n___texture_to_vertex_buffer_dict,
    &n___events, &n___region_array};

} // namespace

//  1 function __typeset_class_page() constructor {
//  2     static __typeset_state = __typeset_get_state();
//  3     static __gc_vbuff_refs = __typeset_get_cache_state().__gc_vbuff_refs;
//  4     static __gc_vbuff_ids  = __typeset_get_cache_state().__gc_vbuff_ids;
//  5     (the six methods)
//  6     __text = ""; __glyph_grid = undefined; __created_frame = __typeset_state.__frames; __frozen = undefined;
//  7     __character_count = 0; __glyph_start = undefined; __glyph_end = undefined; __glyph_count = 0;
//  8     __line_start = undefined; __line_end = undefined; __line_count = 0;
//  9     __width = 0; __height = 0; __min_x = 0; __min_y = 0; __max_x = 0; __max_y = 0;
// 10     __vertex_buffer_array = []; __texture_to_vertex_buffer_dict = {}; __events = {}; __region_array = [];
// 11 }
//
// The values of lines 6 and 10 that stand on the prototype (kPrototypeFields) are made there on the
// first construction: every page reads them until it writes its own.
TWL_CONSTRUCTOR(__typeset_class_page)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___typeset_state, Call(twl_Script___typeset_get_state, self, other));
        frame.Line(3);
        Set(statics, n___gc_vbuff_refs,
            Get(Call(twl_Script___typeset_get_cache_state, self, other), n___gc_vbuff_refs));
        frame.Line(4);
        Set(statics, n___gc_vbuff_ids, Get(Call(twl_Script___typeset_get_cache_state, self, other), n___gc_vbuff_ids));
        frame.Line(5);
        SetSharedMethods(statics, kMethods);
        frame.Line(6);
        Set(statics, n___text, kEmpty);
        Set(statics, n___glyph_grid, Undefined());
        Set(statics, n___frozen, Undefined());
        frame.Line(10);
        Set(statics, n___vertex_buffer_array, Call(f_array_create, self, other, Real(0)));
        Set(statics, n___texture_to_vertex_buffer_dict, Struct({}));
        Set(statics, n___events, Struct({}));
        Set(statics, n___region_array, Call(f_array_create, self, other, Real(0)));
    }
    ReserveMembers(self, kMemberCount);
    const Value zero = Real(0);
    frame.Line(6);
    Set(self, n___created_frame, Get(Get(self, n___typeset_state), n___frames));
    frame.Line(7);
    Set(self, n___character_count, zero);
    Set(self, n___glyph_start, Undefined());
    Set(self, n___glyph_end, Undefined());
    Set(self, n___glyph_count, zero);
    frame.Line(8);
    Set(self, n___line_start, Undefined());
    Set(self, n___line_end, Undefined());
    Set(self, n___line_count, zero);
    frame.Line(9);
    for (const Name* size : {&n___width, &n___height, &n___min_x, &n___min_y, &n___max_x, &n___max_y})
        Set(self, *size, zero);
    return Undefined();
}

Value typeset::Page_OwnContainer(Target page, PTObjectBase* other, const Name& member)
{
    PTObjectBase* self = page.Object();
    const Value held = Get(page, member);
    const bool array = bool(Call(f_is_array, self, other, held));
    const bool empty = array ? Call(f_array_length, self, other, held) == Real(0)
                             : Call(f_variable_struct_names_count, self, other, held) == Real(0);
    if (!empty) return held;
    const Value own = array ? Call(f_array_create, self, other, Real(0)) : Struct({});
    Set(page, member, own);
    return own;
}

// 1 __typeset_class_page (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_page)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_page, twl_Script___typeset_class_page}});
    return Undefined();
}
