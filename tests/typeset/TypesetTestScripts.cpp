// The compiled test scripts that stand in for the later layers' objects the collector and the
// flush meet: a page's flush as the page class does it (its buffers deleted, their pairs taken out
// of the vertex-buffer lists by the buffer's index), and a macro function.

#include "TypesetTestNames.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

// 1 __flush = function() {
// 2     var _cache_state = __typeset_get_cache_state();
// 3     var _i = 0;
// 4     repeat(array_length(__buffers)) {
// 5         var _buffer = __buffers[_i];
// 6         vertex_delete_buffer(_buffer);
// 7         var _index = __typeset_array_find_index(_cache_state.__gc_vbuff_ids, _buffer);
// 8         if (_index >= 0) { array_delete(_cache_state.__gc_vbuff_refs, _index, 1); array_delete(_cache_state.__gc_vbuff_ids, _index, 1); }
// 9         ++_i;
// 10    }
// 11    array_resize(__buffers, 0);
// 12 };
TWL_SCRIPT(typeset_test_page_flush)
{
    frame.Line(2);
    const Value cacheState = Call(twl_Script___typeset_get_cache_state, self, other);
    const Value buffers = Get(self, n___buffers);
    const Value length = Call(f_array_length, self, other, buffers);
    for (int32_t i = 0; i < length.ToInt32(); ++i) {
        frame.Line(5);
        const Value buffer = buffers.At(i);
        frame.Line(6);
        Call(f_vertex_delete_buffer, self, other, buffer);
        frame.Line(7);
        const Value index = Call(twl_Script___typeset_array_find_index, self, other, Get(cacheState, n___gc_vbuff_ids),
                                 buffer);
        frame.Line(8);
        if (index >= Real(0)) {
            Call(f_array_delete, self, other, Get(cacheState, n___gc_vbuff_refs), index, Real(1));
            Call(f_array_delete, self, other, Get(cacheState, n___gc_vbuff_ids), index, Real(1));
        }
    }
    frame.Line(11);
    Call(f_array_resize, self, other, buffers, Real(0));
    return Undefined();
}

// A macro's function: its argument in capitals would do; the tests only store it.
TWL_SCRIPT(typeset_test_macro)
{
    return "macro"_s;
}

// The markup parser's macros. typeset_test_macro_join: its arguments between "<" and ">", joined
// by "|".
TWL_SCRIPT(typeset_test_macro_join)
{
    Value text = "<"_s;
    for (int32_t i = 0; i < frame.ArgCount(); ++i) text += (i > 0 ? "|"_s : ""_s) + frame.Arg(i);
    return text + ">"_s;
}

// Text that holds tags: red, then back to the starting colour.
TWL_SCRIPT(typeset_test_macro_tags)
{
    return "[c_red]x[/c]"_s;
}

// Its own tag again, without end.
TWL_SCRIPT(typeset_test_macro_self)
{
    return "a[self]"_s;
}

// 3,000 characters.
TWL_SCRIPT(typeset_test_macro_long)
{
    return String(std::string(3000, 'a').c_str());
}

// No value.
TWL_SCRIPT(typeset_test_macro_nothing)
{
    return Undefined();
}

// A page's __get_vertex_buffer that counts its calls in global.typeset_test_count first.
TWL_SCRIPT(typeset_test_counting_get_vertex_buffer)
{
    SetGlobal(n_typeset_test_count, GetGlobal(n_typeset_test_count) + Real(1));
    return Call(twl_Script___typeset_class_page___get_vertex_buffer, self, other, frame.Arg(0), frame.Arg(1),
                frame.Arg(2), frame.Arg(3), frame.Arg(4), frame.Arg(5));
}

// A template of the text element: counts its runs in global.typeset_test_count and sets the
// element's blend alpha (self is the element) to the count.
// 1 function typeset_test_template() { global.typeset_test_count += 1; blend(undefined, global.typeset_test_count); }
TWL_SCRIPT(typeset_test_template)
{
    frame.Line(1);
    const Value count = GetGlobal(n_typeset_test_count) + Real(1);
    SetGlobal(n_typeset_test_count, count);
    CallMember(Object(self), n_blend, self, Undefined(), count);
    return Undefined();
}
