// __typeset_tick: the library's once-per-frame maintenance, run by the time source start-up makes.
// It advances the frame counter, makes both text shaders take the animation parameters again when
// the operating system's pause state changes, and sweeps the caches a bounded amount: elements
// not drawn for more than 10 frames leave the keep-alive list, registry entries whose element or
// model has been collected leave the registries, and the vertex buffers of collected pages are
// deleted.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The statics that hold the registries of TypesetCacheState, in the order lines 8 to 14 set them.
struct Registry {
    const Name& local;
    const Name& member;
};
const Registry kRegistries[] = {
    {n__ecache_array, n___ecache_array},           {n__ecache_dict, n___ecache_dict},
    {n__ecache_name_array, n___ecache_name_array}, {n__mcache_dict, n___mcache_dict},
    {n__mcache_name_array, n___mcache_name_array}, {n__gc_vbuff_refs, n___gc_vbuff_refs},
    {n__gc_vbuff_ids, n___gc_vbuff_ids},
};

// One list's budgeted sweep. The list is walked from its end towards its start, wrapping, going on
// from the position the last frame left (a static, clamped to the length first), with
// max(3, ceil(sqrt(n))) visits for n entries; a visit that removes the entry at the position
// leaves the next one at the entry just below it. The source's lines, from firstLine:
//   +0  var _length = array_length(<list>);
//   +1  <position> = min(<position>, _length);
//   +2  repeat(max(3, ceil(sqrt(_length)))) {
//   +3      <position> -= 1;
//   +4      if (<position> < 0) {
//   +5          <position> += array_length(<list>);
//   +6          if (<position> < 0) { <position> = 0; break; }
//   +7      }
//   +8      (the list's visit of entry <position>)
// The position lives in a local through the sweep and is stored back at its end.
template <class Visit>
void Sweep(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& statics, const Value& list,
           const Name& position, int32_t firstLine, Visit visit)
{
    frame.Line(firstLine);
    const Value length = Call(f_array_length, self, other, list);
    frame.Line(firstLine + 1);
    Value at = Math_Min_Fast(Get(statics, position), length);
    frame.Line(firstLine + 2);
    int64_t budget = RepeatCount(Math_Max_Fast(Real(3), Call(f_ceil, self, other, Call(f_sqrt, self, other, length))));
    for (; budget > 0; --budget) {
        frame.Line(firstLine + 3);
        at -= Real(1);
        frame.Line(firstLine + 4);
        if (at < Real(0)) {
            frame.Line(firstLine + 5);
            at += Call(f_array_length, self, other, list);
            frame.Line(firstLine + 6);
            if (at < Real(0)) {
                at = Real(0);
                break;
            }
        }
        frame.Line(firstLine + 8);
        visit(at);
    }
    Set(statics, position, at);
}

// A name sweep's visit (element names and model names alike): the name goes, from the dictionary
// and the list, when the dictionary holds no live weak reference under it. The source's lines,
// from firstLine:
//   +0  var _name = <names>[<position>];
//   +1  var _weak = variable_struct_get(<dict>, _name);
//   +2  if ((_weak == undefined) || !weak_ref_alive(_weak)) {
//   +3      variable_struct_remove(<dict>, _name);
//   +4      array_delete(<names>, <position>, 1);
//   +5  }
void VisitName(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& names, const Value& dict,
               const Value& at, int32_t firstLine)
{
    const Value name = names.At(at);
    frame.Line(firstLine + 1);
    const Value weak = GetByName(dict, name);
    frame.Line(firstLine + 2);
    if (weak == Undefined() || !Call(f_weak_ref_alive, self, other, weak)) {
        frame.Line(firstLine + 3);
        Call(f_variable_struct_remove, self, other, dict, name);
        frame.Line(firstLine + 4);
        Call(f_array_delete, self, other, names, at, Real(1));
    }
}

} // namespace

//  1 function __typeset_tick() {
//  2     static _typeset_state     = __typeset_get_state();
//  3     static _cache_state       = __typeset_get_cache_state();
//  4     static _ecache_list_index = 0;
//  5     static _ecache_name_index = 0;
//  6     static _mcache_name_index = 0;
//  7     static _vbuff_index       = 0;
//  8     static _ecache_array      = _cache_state.__ecache_array;
//  9     static _ecache_dict       = _cache_state.__ecache_dict;
// 10     static _ecache_name_array = _cache_state.__ecache_name_array;
// 11     static _mcache_dict       = _cache_state.__mcache_dict;
// 12     static _mcache_name_array = _cache_state.__mcache_name_array;
// 13     static _gc_vbuff_refs     = _cache_state.__gc_vbuff_refs;
// 14     static _gc_vbuff_ids      = _cache_state.__gc_vbuff_ids;
// 15     static _os_is_paused      = undefined;
// 16
// 17     _typeset_state.__frames += 1;
// 18     var _frames = _typeset_state.__frames;
// 19
// 20     var _os_paused = os_is_paused();
// 21     if (_os_paused != _os_is_paused) {
// 22         _os_is_paused = _os_paused;
// 23         _typeset_state.__standard_anim_desync            = true;
// 24         _typeset_state.__standard_anim_desync_to_default = true;
// 25         _typeset_state.__msdf_anim_desync                = true;
// 26         _typeset_state.__msdf_anim_desync_to_default     = true;
// 27     }
// 28
// 29     // The keep-alive list: elements not drawn for more than 10 frames go
// 30-37   (the sweep of _ecache_array at _ecache_list_index)
// 38         var _element = _ecache_array[_ecache_list_index];
// 39         if (_element.__last_drawn + 10 < _frames) {
// 40             array_delete(_ecache_array, _ecache_list_index, 1);
// 41             var _weak = variable_struct_get(_ecache_dict, _element.__cache_name);
// 42             if (weak_ref_alive(_weak) && (_weak.ref == _element)) variable_struct_remove(_ecache_dict, _element.__cache_name);
// 43         }
// 44     }
// 45
// 46     // Element names whose element has gone
// 47-54   (the sweep of _ecache_name_array at _ecache_name_index)
// 55-60       (the name's visit against _ecache_dict)
// 61     }
// 62
// 63     // Model names whose model has gone
// 64-71   (the sweep of _mcache_name_array at _mcache_name_index)
// 72-77       (the name's visit against _mcache_dict)
// 78     }
// 79
// 80     // Vertex buffers whose page has gone
// 81-88   (the sweep of _gc_vbuff_refs at _vbuff_index)
// 89         if (!weak_ref_alive(_gc_vbuff_refs[_vbuff_index])) {
// 90             vertex_delete_buffer(_gc_vbuff_ids[_vbuff_index]);
// 91             array_delete(_gc_vbuff_refs, _vbuff_index, 1);
// 92             array_delete(_gc_vbuff_ids,  _vbuff_index, 1);
// 93         }
// 94     }
// 95 }
//
// Line 42 takes the dictionary's entry only when it still names the element dropped: a newer
// element registered under the same name (after a flush, or a cache name collision) keeps it,
// and stays in the cache while it is drawn.
TWL_SCRIPT(__typeset_tick)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
        frame.Line(3);
        const Value cacheState = Call(twl_Script___typeset_get_cache_state, self, other);
        Set(statics, n__cache_state, cacheState);
        frame.Line(4);
        Set(statics, n__ecache_list_index, Real(0));
        frame.Line(5);
        Set(statics, n__ecache_name_index, Real(0));
        frame.Line(6);
        Set(statics, n__mcache_name_index, Real(0));
        frame.Line(7);
        Set(statics, n__vbuff_index, Real(0));
        for (int32_t i = 0; i < int32_t(std::size(kRegistries)); ++i) {
            frame.Line(8 + i);
            Set(statics, kRegistries[i].local, Get(cacheState, kRegistries[i].member));
        }
        frame.Line(15);
        Set(statics, n__os_is_paused, Undefined());
    }
    const Value state = Get(statics, n__typeset_state);
    frame.Line(17);
    Set(state, n___frames, Get(state, n___frames) + Real(1));
    frame.Line(18);
    const Value frames = Get(state, n___frames);

    frame.Line(20);
    const Value paused = Call(f_os_is_paused, self, other);
    frame.Line(21);
    if (paused != Get(statics, n__os_is_paused)) {
        frame.Line(22);
        Set(statics, n__os_is_paused, paused);
        frame.Line(23);
        Set(state, n___standard_anim_desync, Bool(true));
        frame.Line(24);
        Set(state, n___standard_anim_desync_to_default, Bool(true));
        frame.Line(25);
        Set(state, n___msdf_anim_desync, Bool(true));
        frame.Line(26);
        Set(state, n___msdf_anim_desync_to_default, Bool(true));
    }

    const Value elements = Get(statics, n__ecache_array);
    const Value elementDict = Get(statics, n__ecache_dict);
    Sweep(frame, self, other, statics, elements, n__ecache_list_index, 30, [&](const Value& at) {
        const Value element = elements.At(at);
        frame.Line(39);
        if (Get(element, n___last_drawn) + Real(10) < frames) {
            frame.Line(40);
            Call(f_array_delete, self, other, elements, at, Real(1));
            frame.Line(41);
            const Value name = Get(element, n___cache_name);
            const Value weak = GetByName(elementDict, name);
            frame.Line(42);
            if (Call(f_weak_ref_alive, self, other, weak) && Get(weak, n_ref) == element)
                Call(f_variable_struct_remove, self, other, elementDict, name);
        }
    });

    const Value elementNames = Get(statics, n__ecache_name_array);
    Sweep(frame, self, other, statics, elementNames, n__ecache_name_index, 47,
          [&](const Value& at) { VisitName(frame, self, other, elementNames, elementDict, at, 55); });

    const Value modelNames = Get(statics, n__mcache_name_array);
    const Value modelDict = Get(statics, n__mcache_dict);
    Sweep(frame, self, other, statics, modelNames, n__mcache_name_index, 64,
          [&](const Value& at) { VisitName(frame, self, other, modelNames, modelDict, at, 72); });

    const Value pages = Get(statics, n__gc_vbuff_refs);
    const Value buffers = Get(statics, n__gc_vbuff_ids);
    Sweep(frame, self, other, statics, pages, n__vbuff_index, 81, [&](const Value& at) {
        frame.Line(89);
        if (!Call(f_weak_ref_alive, self, other, pages.At(at))) {
            frame.Line(90);
            Call(f_vertex_delete_buffer, self, other, buffers.At(at));
            frame.Line(91);
            Call(f_array_delete, self, other, pages, at, Real(1));
            frame.Line(92);
            Call(f_array_delete, self, other, buffers, at, Real(1));
        }
    });
    return Undefined();
}

// 1 __typeset_tick (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_tick)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_tick, twl_Script___typeset_tick}});
    return Undefined();
}
