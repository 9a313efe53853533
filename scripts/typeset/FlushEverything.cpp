// typeset_flush_everything: drops every cached text element, model and vertex buffer at once.
// Elements of the keep-alive list are marked flushed (they are not reused and get no model); the
// registries are emptied in place, so every element that draws again builds a new model.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// Removes every key of a dictionary struct, in the order variable_struct_get_names gives them.
void EmptyDictionary(PTObjectBase* self, PTObjectBase* other, const Value& dict)
{
    const Value names = Call(f_variable_struct_get_names, self, other, dict);
    Value i = Real(0);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, names)); count > 0; --count) {
        Call(f_variable_struct_remove, self, other, dict, names.At(i));
        i += Real(1);
    }
}

} // namespace

int64_t& typeset::ModelCacheEmptyings()
{
    static int64_t emptyings = 0;
    return emptyings;
}

//  1 function typeset_flush_everything() {
//  2     var _cache_state = __typeset_get_cache_state();
//  3     var _ecache_array = _cache_state.__ecache_array;
//  4     var _i = 0;
//  5     repeat(array_length(_ecache_array)) { _ecache_array[_i].__flushed = true; ++_i; }
//  6     var _refs = _cache_state.__gc_vbuff_refs, _ids = _cache_state.__gc_vbuff_ids;
//  7     var _i = 0;
//  8     while (_i < array_length(_refs)) {
//  9         var _weak = _refs[_i];
// 10         if (weak_ref_alive(_weak)) {
// 11             _weak.ref.__flush();
// 12             if ((_i < array_length(_refs)) && (_refs[_i] == _weak)) ++_i;
// 13         } else {
// 14             vertex_delete_buffer(_ids[_i]);
// 15             ++_i;
// 16         }
// 17     }
// 18     var _names = variable_struct_get_names(_cache_state.__ecache_dict);
// 19     var _i = 0; repeat(array_length(_names)) { variable_struct_remove(_cache_state.__ecache_dict, _names[_i]); ++_i; }
// 20     array_resize(_cache_state.__ecache_name_array, 0);
// 21     array_resize(_ecache_array, 0);
// 22     var _names = variable_struct_get_names(_cache_state.__mcache_dict);
// 23     var _i = 0; repeat(array_length(_names)) { variable_struct_remove(_cache_state.__mcache_dict, _names[_i]); ++_i; }
// 24     array_resize(_cache_state.__mcache_name_array, 0);
// 25     array_resize(_refs, 0);
// 26     array_resize(_ids, 0);
// 27 }
//
// Lines 8 to 17: a live page flushes itself, deleting its own buffers and taking their pairs out of
// both lists, so it holds no id that a later buffer could be given; only the buffers of dead pages
// are deleted here. Deleting every registered buffer directly would leave live pages holding the
// ids, and since ids are reused, a page's later flush would delete another page's buffer. A page
// that keeps its pair through its flush is stepped past, so the walk always ends.
TWL_SCRIPT(typeset_flush_everything)
{
    frame.Line(2);
    const Value cacheState = Call(twl_Script___typeset_get_cache_state, self, other);
    frame.Line(3);
    const Value elements = Get(cacheState, n___ecache_array);
    frame.Line(4);
    Value i = Real(0);
    frame.Line(5);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, elements)); count > 0; --count) {
        Set(elements.At(i), n___flushed, Bool(true));
        i += Real(1);
    }
    frame.Line(6);
    const Value pages = Get(cacheState, n___gc_vbuff_refs);
    const Value buffers = Get(cacheState, n___gc_vbuff_ids);
    frame.Line(7);
    i = Real(0);
    frame.Line(8);
    while (i < Call(f_array_length, self, other, pages)) {
        frame.Line(9);
        const Value weak = pages.At(i);
        frame.Line(10);
        if (Call(f_weak_ref_alive, self, other, weak)) {
            frame.Line(11);
            CallMember(Get(weak, n_ref), n___flush, self);
            frame.Line(12);
            if (i < Call(f_array_length, self, other, pages) && pages.At(i) == weak) i += Real(1);
        } else {
            frame.Line(14);
            Call(f_vertex_delete_buffer, self, other, buffers.At(i));
            frame.Line(15);
            i += Real(1);
        }
    }
    frame.Line(18);
    EmptyDictionary(self, other, Get(cacheState, n___ecache_dict));
    frame.Line(20);
    Call(f_array_resize, self, other, Get(cacheState, n___ecache_name_array), Real(0));
    frame.Line(21);
    Call(f_array_resize, self, other, elements, Real(0));
    frame.Line(22);
    EmptyDictionary(self, other, Get(cacheState, n___mcache_dict));
    ++ModelCacheEmptyings();
    frame.Line(24);
    Call(f_array_resize, self, other, Get(cacheState, n___mcache_name_array), Real(0));
    frame.Line(25);
    Call(f_array_resize, self, other, pages, Real(0));
    frame.Line(26);
    Call(f_array_resize, self, other, buffers, Real(0));
    return Undefined();
}

// 1 typeset_flush_everything (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset_flush_everything)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_flush_everything, twl_Script_typeset_flush_everything}});
    return Undefined();
}
