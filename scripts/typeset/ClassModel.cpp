// The model (__typeset_class_model): one text laid out under one set of element settings. Its
// constructor enters it in the model cache and runs the ten generator stages; afterwards it is
// drawn a page at a time and asked for its size, bounds and pages until a newer model of its
// cache name flushes it or nothing holds it any more.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

void typeset::Model_CheckPage(PTObjectBase* self, PTObjectBase* other, const Value& page)
{
    if (page < Real(0)) ReportError(self, other, kPageIndex, page, kMinimumPageIndex);
    const Value pages = Get(self, n___pages);
    if (page >= pages) ReportError(self, other, kPageIndex, page, kMaximumPageIndex, pages - Real(1));
}

namespace {

namespace R = TypesetVertexBufferRecord;

// Line 2 for all the pages at once: every page's buffers deleted and their pairs taken out of the
// collector's lists in one pass over the lists (the first pair of each buffer, as a page's own
// flush takes it), then each page's records emptied as that flush empties them. A page's flush
// searches the lists from their start and shifts them down for each of its buffers, so flushing
// a model of many pages page by page cost the square of their buffers.
void FlushPages(PTObjectBase* self, PTObjectBase* other, const Value& pages, int64_t count)
{
    // Buffer ids are slots of the runtime's buffer table: a mark each.
    std::vector<char> deleted;
    for (int64_t i = 0; i < count; ++i) {
        const Value page = pages.At(int32_t(i));
        const Value records = Get(page, n___vertex_buffer_array);
        const int32_t n = Call(f_array_length, self, other, records).ToInt32();
        for (int32_t r = 0; r < n; ++r) {
            const Value buffer = records.At(r).At(R::BUFFER);
            Call(f_vertex_delete_buffer, self, other, buffer);
            const int32_t slot = buffer.ToInt32();
            if (slot < 0) continue;
            if (size_t(slot) >= deleted.size()) deleted.resize(size_t(slot) + 1, 0);
            deleted[size_t(slot)] = 1;
        }
        Set(page, n___texture_to_vertex_buffer_dict, Struct({}));
        Call(f_array_resize, self, other, records, Real(0));
    }
    if (deleted.empty()) return;
    const Value cache = Call(twl_Script___typeset_get_cache_state, self, other);
    Value refs = Get(cache, n___gc_vbuff_refs), ids = Get(cache, n___gc_vbuff_ids);
    const int32_t length = Call(f_array_length, self, other, ids).ToInt32();
    int32_t kept = 0;
    for (int32_t r = 0; r < length; ++r) {
        const Value id = ids.At(r);
        const int32_t slot = id.ToInt32();
        if (id == Real(slot) && slot >= 0 && size_t(slot) < deleted.size() && deleted[size_t(slot)]) {
            deleted[size_t(slot)] = 0;
            continue;
        }
        if (kept != r) {
            ids.SetAt(kept, id);
            refs.SetAt(kept, refs.At(r));
        }
        ++kept;
    }
    Call(f_array_resize, self, other, ids, Real(kept));
    Call(f_array_resize, self, other, refs, Real(kept));
}

// The page of the model's pages array a getter names, after the page index check.
Value CheckedPage(PTObjectBase* self, PTObjectBase* other, const Value& page)
{
    Model_CheckPage(self, other, page);
    return Get(self, n___pages_array).At(page);
}

} // namespace

// 1 static __submit = function(_page, _msdf_feather_thickness, _double_draw) {
// 2     if (__flushed) return undefined;
// 3     __last_drawn = __typeset_state.__frames;
// 4     __pages_array[_page].__submit(_msdf_feather_thickness, (__has_arabic || __has_thai) && _double_draw);
// 5 };
//
// A page the model does not have (a model rebuilt with fewer pages than the element's page) draws
// nothing rather than failing the draw. A page's first submit makes its buffers from the model's
// records of its quads (Model_MakePageBuffers).
TWL_SCRIPT(__typeset_class_model___submit)
{
    const Value page = frame.Arg(0);
    const Value featherThickness = frame.Arg(1);
    const Value doubleDraw = frame.Arg(2);
    frame.Line(2);
    if (Get(self, n___flushed)) return Undefined();
    frame.Line(3);
    Set(self, n___last_drawn, Get(Get(self, n___typeset_state), n___frames));
    frame.Line(4);
    const Value pages = Get(self, n___pages_array);
    const int32_t index = page.ToInt32();
    if (index < 0 || index >= Call(f_array_length, self, other, pages).ToInt32()) return Undefined();
    const bool secondPass = (Get(self, n___has_arabic) || Get(self, n___has_thai)) && doubleDraw;
    Model_MakePageBuffers(self, Object(self), index);
    const Value target = pages.At(index);
    Call(twl_Script___typeset_class_page___submit, Target(target).Object(), self, featherThickness,
         Real(secondPass ? 1 : 0));
    return Undefined();
}

// 1 static __freeze = function() {
// 2     if (__frozen) return;
// 3     var _i = 0; repeat(__pages) { __pages_array[_i].__freeze(); ++_i; }
// 4     __frozen = true;
// 5 };
TWL_SCRIPT(__typeset_class_model___freeze)
{
    frame.Line(2);
    if (Get(self, n___frozen)) return Undefined();
    frame.Line(3);
    const Value pages = Get(self, n___pages_array);
    const int64_t n = RepeatCount(Get(self, n___pages));
    for (int64_t i = 0; i < n; ++i) CallMember(pages.At(int32_t(i)), n___freeze, self);
    frame.Line(4);
    Set(self, n___frozen, Bool(true));
    return Undefined();
}

// 1 static __flush = function() {
// 2     if (__flushed) return;
// 3     __reset();
// 4     variable_struct_remove(__mcache_dict, __cache_name);
// 5     __flushed = true;
// 6 };
TWL_SCRIPT(__typeset_class_model___flush)
{
    frame.Line(2);
    if (Get(self, n___flushed)) return Undefined();
    frame.Line(3);
    CallMember(Object(self), n___reset, self);
    frame.Line(4);
    Call(f_variable_struct_remove, self, other, Get(self, n___mcache_dict), Get(self, n___cache_name));
    frame.Line(5);
    Set(self, n___flushed, Bool(true));
    return Undefined();
}

// 1 static __reset = function() {
// 2     var _i = 0; repeat(__pages) { __pages_array[_i].__flush(); ++_i; }
// 3     __pages = 0; __width = 0; __height = 0; __min_x = 0; __min_y = 0; __max_x = 0; __max_y = 0;
// 4     __valign = undefined; __fit_scale = 1; __pages_array = [];
// 5 };
//
// The records of the pages' quads go with the pages.
TWL_SCRIPT(__typeset_class_model___reset)
{
    frame.Line(2);
    FlushPages(self, other, Get(self, n___pages_array), RepeatCount(Get(self, n___pages)));
    frame.Line(3);
    for (const Name* size : {&n___pages, &n___width, &n___height, &n___min_x, &n___min_y, &n___max_x, &n___max_y})
        Set(self, *size, Real(0));
    frame.Line(4);
    Set(self, n___valign, Undefined());
    Set(self, n___fit_scale, Real(1));
    Set(self, n___pages_array, Call(f_array_create, self, other, Real(0)));
    for (const Name* records : {&n___quad_records, &n___quad_shapes, &n___quad_looks}) Set(self, *records, Undefined());
    return Undefined();
}

//  1 static __get_bbox = function(_page, _pad_l, _pad_t, _pad_r, _pad_b) {
//  2     if (_page != undefined) { __check_page(_page); var _p = __pages_array[_page];
//  3         var _left = _p.__min_x, _top = _p.__min_y, _right = _p.__max_x, _bottom = _p.__max_y; }
//  4     else { var _left = __min_x, _top = __min_y, _right = __max_x, _bottom = __max_y; }
//  5     if (__pad_bbox_l) _left -= _pad_l; else _right += _pad_l;
//  6     if (__pad_bbox_t) _top -= _pad_t; else _bottom += _pad_t;
//  7     if (__pad_bbox_r) _right += _pad_r; else _left -= _pad_r;
//  8     if (__pad_bbox_b) _bottom += _pad_b; else _top -= _pad_b;
//  9     return { left: _left, top: _top, right: _right, bottom: _bottom };
// 10 };
TWL_SCRIPT(__typeset_class_model___get_bbox)
{
    const Value page = frame.Arg(0);
    const Value padL = frame.Arg(1), padT = frame.Arg(2), padR = frame.Arg(3), padB = frame.Arg(4);
    frame.Line(2);
    const Value source = page != Undefined() ? CheckedPage(self, other, page) : Object(self);
    frame.Line(3);
    Value left = Get(source, n___min_x), top = Get(source, n___min_y);
    Value right = Get(source, n___max_x), bottom = Get(source, n___max_y);
    frame.Line(5);
    if (Get(self, n___pad_bbox_l))
        left -= padL;
    else
        right += padL;
    frame.Line(6);
    if (Get(self, n___pad_bbox_t))
        top -= padT;
    else
        bottom += padT;
    frame.Line(7);
    if (Get(self, n___pad_bbox_r))
        right += padR;
    else
        left -= padR;
    frame.Line(8);
    if (Get(self, n___pad_bbox_b))
        bottom += padB;
    else
        top -= padB;
    frame.Line(9);
    return Struct({{n_left, left}, {n_top, top}, {n_right, right}, {n_bottom, bottom}});
}

// 1 static __get_bbox_revealed = function(...) {
// 2     __typeset_error("Getting the revealed glyph bounding box requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be set to <true>");
// 3 };
TWL_SCRIPT(__typeset_class_model___get_bbox_revealed)
{
    frame.Line(2);
    ReportError(self, other, kRevealedBBoxOff);
    return Undefined();
}

// 1 static __get_width = function() { return __fit_scale*__width; };
TWL_SCRIPT(__typeset_class_model___get_width)
{
    frame.Line(1);
    return Get(self, n___fit_scale) * Get(self, n___width);
}

// 1 static __get_height = function() { return __fit_scale*__height; };
TWL_SCRIPT(__typeset_class_model___get_height)
{
    frame.Line(1);
    return Get(self, n___fit_scale) * Get(self, n___height);
}

// 1 static __get_page_array = function() { return __pages_array; };
TWL_SCRIPT(__typeset_class_model___get_page_array)
{
    frame.Line(1);
    return Get(self, n___pages_array);
}

// 1 static __get_page_count = function() { return __pages; };
TWL_SCRIPT(__typeset_class_model___get_page_count)
{
    frame.Line(1);
    return Get(self, n___pages);
}

// 1 static __get_text = function(_page) {
// 2     (the page index check)
// 3     __typeset_error("Cannot get text, TYPESET_ALLOW_TEXT_GETTER = <false>\nPlease set TYPESET_ALLOW_TEXT_GETTER to <true> to get text");
// 4 };
TWL_SCRIPT(__typeset_class_model___get_text)
{
    frame.Line(2);
    Model_CheckPage(self, other, frame.Arg(0));
    frame.Line(3);
    ReportError(self, other, kTextGetterOff);
    return Undefined();
}

// 1 static __get_glyph_data = function(_index, _page) {
// 2     (the page index check)
// 3     return __pages_array[_page].__get_glyph_data(_index);
// 4 };
TWL_SCRIPT(__typeset_class_model___get_glyph_data)
{
    const Value index = frame.Arg(0);
    frame.Line(2);
    const Value page = CheckedPage(self, other, frame.Arg(1));
    frame.Line(3);
    return CallMember(page, n___get_glyph_data, self, index);
}

// 1 static __get_wrapped = function() { return __wrapped; };
TWL_SCRIPT(__typeset_class_model___get_wrapped)
{
    frame.Line(1);
    return Get(self, n___wrapped);
}

// 1 static __get_line_count = function(_page) {
// 2     (the page index check)
// 3     return __pages_array[_page].__line_count;
// 4 };
TWL_SCRIPT(__typeset_class_model___get_line_count)
{
    frame.Line(2);
    const Value page = CheckedPage(self, other, frame.Arg(0));
    frame.Line(3);
    return Get(page, n___line_count);
}

// 1 static __get_glyph_count = function(_page) {
// 2     (the page index check)
// 3     return __pages_array[_page].__glyph_count - 1;
// 4 };
TWL_SCRIPT(__typeset_class_model___get_glyph_count)
{
    frame.Line(2);
    const Value page = CheckedPage(self, other, frame.Arg(0));
    frame.Line(3);
    return Get(page, n___glyph_count) - Real(1);
}

// 1 static __get_glyph_data_grid = function(_page) {
// 2     (the page index check)
// 3     __typeset_error("Getting glyph data requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be set to <true>");
// 4 };
TWL_SCRIPT(__typeset_class_model___get_glyph_data_grid)
{
    frame.Line(2);
    Model_CheckPage(self, other, frame.Arg(0));
    frame.Line(3);
    ReportError(self, other, kGlyphDataGridOff);
    return Undefined();
}

// 1 static __new_page = function() {
// 2     var _page = new __typeset_class_page();
// 3     array_push(__pages_array, _page);
// 4     __pages++;
// 5     return _page;
// 6 };
TWL_SCRIPT(__typeset_class_model___new_page)
{
    frame.Line(2);
    const Value page = New(twl_Script___typeset_class_page, self, other);
    frame.Line(3);
    Call(f_array_push, self, other, Get(self, n___pages_array), page);
    frame.Line(4);
    Set(self, n___pages, Get(self, n___pages) + Real(1));
    frame.Line(5);
    return page;
}

// 1 static __finalize_vertex_buffers = function(_freeze) {
// 2     var _i = 0; repeat(array_length(__pages_array)) { __pages_array[_i].__finalize_vertex_buffers(_freeze); ++_i; }
// 3 };
TWL_SCRIPT(__typeset_class_model___finalize_vertex_buffers)
{
    const Value freeze = frame.Arg(0);
    frame.Line(2);
    const Value pages = Get(self, n___pages_array);
    const int32_t n = Call(f_array_length, self, other, pages).ToInt32();
    for (int32_t i = 0; i < n; ++i) CallMember(pages.At(i), n___finalize_vertex_buffers, self, freeze);
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___submit, twl_Script___typeset_class_model___submit},
    {n___freeze, twl_Script___typeset_class_model___freeze},
    {n___flush, twl_Script___typeset_class_model___flush},
    {n___reset, twl_Script___typeset_class_model___reset},
    {n___get_bbox, twl_Script___typeset_class_model___get_bbox},
    {n___get_bbox_revealed, twl_Script___typeset_class_model___get_bbox_revealed},
    {n___get_width, twl_Script___typeset_class_model___get_width},
    {n___get_height, twl_Script___typeset_class_model___get_height},
    {n___get_page_array, twl_Script___typeset_class_model___get_page_array},
    {n___get_page_count, twl_Script___typeset_class_model___get_page_count},
    {n___get_text, twl_Script___typeset_class_model___get_text},
    {n___get_glyph_data, twl_Script___typeset_class_model___get_glyph_data},
    {n___get_wrapped, twl_Script___typeset_class_model___get_wrapped},
    {n___get_line_count, twl_Script___typeset_class_model___get_line_count},
    {n___get_glyph_count, twl_Script___typeset_class_model___get_glyph_count},
    {n___get_glyph_data_grid, twl_Script___typeset_class_model___get_glyph_data_grid},
    {n___new_page, twl_Script___typeset_class_model___new_page},
    {n___finalize_vertex_buffers, twl_Script___typeset_class_model___finalize_vertex_buffers},
};
static_assert(std::size(kMethods) == 18);

// The instance fields, in the order the constructor sets them, and the records of the pages' quads.
constexpr int32_t kMemberCount = 31 + 3;

// The ten generator stages, in the order the constructor runs them.
const CompiledFunction kStages[] = {
    twl_Script___typeset_gen_1_model_limits_and_bezier_curves,
    twl_Script___typeset_gen_2_parser,
    twl_Script___typeset_gen_3_devanagari,
    twl_Script___typeset_gen_4_build_words,
    twl_Script___typeset_gen_5_finalize_bidi,
    twl_Script___typeset_gen_6_build_lines,
    twl_Script___typeset_gen_7_build_pages,
    twl_Script___typeset_gen_8_position_glyphs,
    twl_Script___typeset_gen_9_write_vbuffs,
    twl_Script___typeset_gen_10_set_padding_flags,
};

} // namespace

//  1 function __typeset_class_model(_element, _model_cache_name) constructor {
//  2     static __typeset_state = __typeset_get_state();
//  3     static __mcache_dict = __typeset_get_cache_state().__mcache_dict;
//  4     static __mcache_name_array = __typeset_get_cache_state().__mcache_name_array;
//  5     (the 18 methods)
//  6     static _generator_state = __typeset_get_generator_state();
//  7     __cache_name = _model_cache_name;
//  8     var _weak = __mcache_dict[$ __cache_name];
//  9     if ((_weak != undefined) && weak_ref_alive(_weak) && !_weak.ref.__flushed) {
// 10         __typeset_trace("Warning! Rebuilding model \"", __cache_name, "\"");
// 11         _weak.ref.__flush();
// 12     }
// 13     __mcache_dict[$ __cache_name] = weak_ref_create(self);
// 14     array_push(__mcache_name_array, __cache_name);
// 15     (the fields: __last_drawn ... __pages_array)
// 16     with (_generator_state) { __Reset(); __element = _element; __overall_bidi = _element.__bidi_hint; }
// 17     __typeset_gen_1_model_limits_and_bezier_curves(); ... __typeset_gen_10_set_padding_flags();
// 18     _generator_state.__element = undefined;
// 19 }
//
// Line 18 lets the element go once the stages are done (built or not): the generator state would
// otherwise keep the last element built, and through it that element's model, alive until the
// next build, so two large texts one after the other would be held at once.
// A stage that raises leaves the model half built: it is flushed (its buffers deleted, its cache
// entry removed) before the error goes on, so no draw finds it and submits buffers never ended.
TWL_CONSTRUCTOR(__typeset_class_model)
{
    const Value element = frame.Arg(0);
    const Value cacheName = frame.Arg(1);
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___typeset_state, Call(twl_Script___typeset_get_state, self, other));
        frame.Line(3);
        Set(statics, n___mcache_dict, Get(Call(twl_Script___typeset_get_cache_state, self, other), n___mcache_dict));
        frame.Line(4);
        Set(statics, n___mcache_name_array,
            Get(Call(twl_Script___typeset_get_cache_state, self, other), n___mcache_name_array));
        frame.Line(5);
        SetSharedMethods(statics, kMethods);
        frame.Line(6);
        Set(statics, n__generator_state, Call(twl_Script___typeset_get_generator_state, self, other));
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(7);
    Set(self, n___cache_name, cacheName);
    frame.Line(8);
    const Value dict = Get(self, n___mcache_dict);
    const Value weak = GetByName(dict, cacheName);
    frame.Line(9);
    if (weak != Undefined() && Call(f_weak_ref_alive, self, other, weak) && !Get(Get(weak, n_ref), n___flushed)) {
        frame.Line(10);
        Trace(self, other, kRebuildingModel, kQuote, cacheName, kQuote);
        frame.Line(11);
        CallMember(Get(weak, n_ref), n___flush, self);
    }
    frame.Line(13);
    Call(f_variable_struct_set, self, other, dict, cacheName, Call(f_weak_ref_create, self, other, Object(self)));
    frame.Line(14);
    Call(f_array_push, self, other, Get(self, n___mcache_name_array), cacheName);

    frame.Line(15);
    const Value zero = Real(0), no = Bool(false);
    Set(self, n___last_drawn, Get(Get(self, n___typeset_state), n___frames));
    Set(self, n___frozen, Undefined());
    Set(self, n___flushed, no);
    Set(self, n___uses_standard_font, no);
    Set(self, n___uses_msdf_font, no);
    for (const Name* size : {&n___pages, &n___width, &n___height, &n___min_x, &n___min_y, &n___max_x, &n___max_y})
        Set(self, *size, zero);
    Set(self, n___valign, Undefined());
    Set(self, n___fit_scale, Real(1));
    Set(self, n___wrapped, no);
    for (const Name* flag : {&n___pad_bbox_l, &n___pad_bbox_t, &n___pad_bbox_r, &n___pad_bbox_b, &n___has_r2l,
                             &n___has_arabic, &n___has_thai, &n___has_hebrew, &n___has_devanagari, &n___has_animation})
        Set(self, *flag, no);
    Set(self, n___pages_array, Call(f_array_create, self, other, zero));
    for (const Name* records : {&n___quad_records, &n___quad_shapes, &n___quad_looks}) Set(self, *records, Undefined());

    frame.Line(16);
    const Value state = Get(frame.Statics(), n__generator_state);
    CallMember(state, n___Reset, self);
    Set(state, n___element, element);
    Set(state, n___overall_bidi, Get(element, n___bidi_hint));
    frame.Line(17);
    bool built = false;
    TryFinally(
        [&] {
            for (CompiledFunction stage : kStages) Call(stage, self, other);
            built = true;
        },
        [&] {
            Set(state, n___element, Undefined());
            if (!built) CallMember(Object(self), n___flush, self);
        });
    return Undefined();
}

// 1 __typeset_class_model (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_model)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_model, twl_Script___typeset_class_model}});
    return Undefined();
}
