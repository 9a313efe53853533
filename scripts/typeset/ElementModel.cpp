// The text element's model and its places in the caches: __get_model (the model cache name,
// composed after a layout setting changed, and the lookup or the build of the model under it),
// build, flush, overwrite, and the smaller template, ignore_command_tags, z and get_z.

#include "typeset/ElementDraw.h"

using namespace twl;
using namespace typeset;

namespace {

// The model cache name: the text forms of the text and the 20 layout values, each behind its
// separator, every part escaped (AppendCacheNamePart), so that wrap widths of 100.001 and 100.004, or a
// text holding ':' beside another font, never share a model.
Value ModelCacheName(PTObjectBase* self)
{
    const Value curve = Get(self, n___bezier_array);
    const Value parts[] = {
        Get(self, n___text),
        Get(self, n___starting_font),
        Get(self, n___starting_colour),
        Get(self, n___starting_halign),
        Get(self, n___starting_valign),
        Get(self, n___line_height_min),
        Get(self, n___line_height_max),
        Get(self, n___line_spacing),
        Get(self, n___wrap_max_width) - (Get(self, n___padding_l) + Get(self, n___padding_r)),
        Get(self, n___wrap_max_height) - (Get(self, n___padding_t) + Get(self, n___padding_b)),
        Get(self, n___wrap_per_char),
        Get(self, n___wrap_no_pages),
        Get(self, n___wrap_max_scale),
        curve.At(0),
        curve.At(1),
        curve.At(2),
        curve.At(3),
        curve.At(4),
        curve.At(5),
        Get(self, n___bidi_hint),
        Get(self, n___ignore_command_tags),
    };
    std::string name;
    for (size_t i = 0; i < std::size(parts); ++i) {
        AppendCacheNamePart(name, parts[i]);
        name += (i >= 13 && i <= 17) ? ',' : ':';
    }
    return String(name.c_str());
}

// The element's page brought within the pages of the model it is handed: a model rebuilt with
// fewer pages would leave the page past its end and every draw would fail.
void KeepPageInRange(PTObjectBase* self, const Value& model)
{
    const Value last = Math_Max_Fast(Real(0), Get(model, n___pages) - Real(1));
    if (Get(self, n___page) > last) {
        Set(self, n___page, last);
        Set(self, n___bbox_dirty, Bool(true));
    }
}

} // namespace

//  1 static __get_model = function(_allow_create) {
//  2     static _mcache_dict = __typeset_get_cache_state().__mcache_dict;
//  3     if (__flushed || (__text == "")) { __model = undefined; return undefined; }
//  4     if (__model_cache_name_dirty) {
//  5         __model_cache_name_dirty = false; __bbox_dirty = true; __scale_to_box_dirty = true;
//  6         (the model cache name composed from __text and the layout settings)
//  7     }
//  8     var _weak = _mcache_dict[$ __model_cache_name];
//  9     if ((_weak != undefined) && weak_ref_alive(_weak) && !_weak.ref.__flushed) __model = _weak.ref;
// 10     else if (_allow_create) __model = new __typeset_class_model(self, __model_cache_name);
// 11     else __model = undefined;
// 12     return __model;
// 13 };
//
// Line 6 composes the name in one string, not in scratch buffer A. A model other than the one the
// element had brings the element's page within its pages. Lines 8 and 9 are skipped while the
// element holds a model that is not flushed and the model cache has not been emptied since it was
// found: only a newer model under the same name (which flushes the older) or an emptying of the
// cache can take the name from a model that lives, and the element's reference keeps it alive, so
// the lookup would find that model again (an unchanged element draws with no lookup by its name).
TWL_SCRIPT(__typeset_class_element___get_model)
{
    const bool allowCreate = frame.ArgCount() > 0 && !frame.Arg(0).IsUndefined() && bool(frame.Arg(0));
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__mcache_dict, Get(Call(twl_Script___typeset_get_cache_state, self, other), n___mcache_dict));
    }
    frame.Line(3);
    if (Get(self, n___flushed) || Get(self, n___text) == kEmpty) {
        Set(self, n___model, Undefined());
        return Undefined();
    }
    frame.Line(4);
    const bool renamed = bool(Get(self, n___model_cache_name_dirty));
    if (renamed) {
        frame.Line(5);
        Set(self, n___model_cache_name_dirty, Bool(false));
        Set(self, n___bbox_dirty, Bool(true));
        Set(self, n___scale_to_box_dirty, Bool(true));
        frame.Line(6);
        Set(self, n___model_cache_name, ModelCacheName(self));
    }
    frame.Line(8);
    const Value emptied = Real(double(ModelCacheEmptyings()));
    if (const Value held = Get(self, n___model); !renamed && Element_ModelHeld(self, held)) return held;
    const Value cacheName = Get(self, n___model_cache_name);
    const Value weak = GetByName(Get(statics, n__mcache_dict), cacheName);
    const Value previous = Get(self, n___model);
    Value model;
    frame.Line(9);
    if (weak != Undefined() && Call(f_weak_ref_alive, self, other, weak) && !Get(Get(weak, n_ref), n___flushed)) {
        model = Get(weak, n_ref);
    } else if (allowCreate) {
        frame.Line(10);
        model = New(twl_Script___typeset_class_model, self, other, Object(self), cacheName);
    } else {
        frame.Line(11);
        model = Undefined();
    }
    Set(self, n___model, model);
    Set(self, n___model_emptied, emptied);
    if (model != Undefined() && !(model == previous)) KeepPageInRange(self, model);
    frame.Line(12);
    return model;
}

bool typeset::Element_ModelHeld(PTObjectBase* self, const Value& held)
{
    return !held.IsUndefined() && !Get(held, n___flushed) &&
           Get(self, n___model_emptied) == Real(double(ModelCacheEmptyings()));
}

Value typeset::Element_HeldModel(PTObjectBase* self)
{
    if (Get(self, n___flushed) || Get(self, n___text) == kEmpty || Get(self, n___model_cache_name_dirty))
        return Undefined();
    Value held = Get(self, n___model);
    return Element_ModelHeld(self, held) ? held : Undefined();
}

// 1 static build = function(_freeze) {
// 2     static _null = new __typeset_class_null_element();
// 3     __freeze = _freeze;
// 4     __get_model(true);
// 5     return _null;
// 6 };
TWL_SCRIPT(__typeset_class_element_build)
{
    const Value freeze = frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__null, New(twl_Script___typeset_class_null_element, self, other));
    }
    frame.Line(3);
    Set(self, n___freeze, freeze);
    frame.Line(4);
    CallMember(Object(self), n___get_model, self, Bool(true));
    frame.Line(5);
    return Get(statics, n__null);
}

// 1 static flush = function() {
// 2     if (__flushed) return undefined;
// 3     variable_struct_remove(__ecache_dict, __cache_name);
// 4     var _i = 0; repeat(array_length(__ecache_array)) { if (__ecache_array[_i] == self) array_delete(__ecache_array, _i, 1); else ++_i; }
// 5     __flushed = true;
// 6 };
TWL_SCRIPT(__typeset_class_element_flush)
{
    frame.Line(2);
    if (Get(self, n___flushed)) return Undefined();
    frame.Line(3);
    Call(f_variable_struct_remove, self, other, Get(self, n___ecache_dict), Get(self, n___cache_name));
    frame.Line(4);
    const Value array = Get(self, n___ecache_array);
    const Value me = Object(self);
    const int32_t n = Call(f_array_length, self, other, array).ToInt32();
    int32_t i = 0;
    for (int32_t visit = 0; visit < n; ++visit) {
        if (array.At(i) == me)
            Call(f_array_delete, self, other, array, Real(i), Real(1));
        else
            ++i;
    }
    frame.Line(5);
    Set(self, n___flushed, Bool(true));
    return Undefined();
}

//  1 static overwrite = function(_text, _unique_id = __unique_id) {
//  2     __text = _text; __unique_id = _unique_id;
//  3     var _new_cache_name = __text + ((__unique_id == undefined)? ":default" : (":" + string(__unique_id)));
//  4     if (_new_cache_name == __cache_name) return self;
//  5     flush(); __flushed = false; __model_cache_name_dirty = true; __cache_name = _new_cache_name;
//  6     var _weak = __ecache_dict[$ __cache_name];
//  7     if ((_weak != undefined) && weak_ref_alive(_weak) && !_weak.ref.__flushed) {
//  8         __typeset_trace("Warning! Flushing element \"", __cache_name, "\" due to cache name collision (try choosing a different unique ID)");
//  9         _weak.ref.flush();
// 10     }
// 11     __ecache_dict[$ __cache_name] = weak_ref_create(self); array_push(__ecache_array, self); array_push(__ecache_name_array, __cache_name);
// 12     return self;
// 13 };
TWL_SCRIPT(__typeset_class_element_overwrite)
{
    const Value text = frame.Arg(0);
    const Value uniqueId = frame.Arg(1).IsUndefined() ? Get(self, n___unique_id) : frame.Arg(1);
    frame.Line(2);
    Set(self, n___text, text);
    Set(self, n___unique_id, uniqueId);
    frame.Line(3);
    const Value cacheName = ElementCacheName(self, other, text, uniqueId);
    frame.Line(4);
    if (cacheName == Get(self, n___cache_name)) return Object(self);
    frame.Line(5);
    CallMember(Object(self), n_flush, self);
    Set(self, n___flushed, Bool(false));
    Set(self, n___model_cache_name_dirty, Bool(true));
    Set(self, n___cache_name, cacheName);
    frame.Line(6);
    const Value dict = Get(self, n___ecache_dict);
    const Value weak = GetByName(dict, cacheName);
    frame.Line(7);
    if (ElementEntryLive(self, other, weak)) {
        frame.Line(8);
        Trace(self, other, kFlushingElement, cacheName, kDueToCollisionTryId);
        frame.Line(9);
        CallMember(Get(weak, n_ref), n_flush, self);
    }
    frame.Line(11);
    Call(f_variable_struct_set, self, other, dict, cacheName, Call(f_weak_ref_create, self, other, Object(self)));
    Call(f_array_push, self, other, Get(self, n___ecache_array), Object(self));
    Call(f_array_push, self, other, Get(self, n___ecache_name_array), cacheName);
    frame.Line(12);
    return Object(self);
}

//  1 static template = function(_template, _only_on_change = true) {
//  2     if (is_array(_template)) {
//  3         if (_only_on_change && is_array(__template) && array_equals(__template, _template)) return self;
//  4         if (_only_on_change) { __template = array_create(array_length(_template)); array_copy(__template, 0, _template, 0, array_length(_template)); }
//  5         else __template = _template;
//  6         var _i = 0; repeat(array_length(_template)) { method(self, _template[_i])(); ++_i; }
//  7     } else {
//  8         if (_only_on_change && !is_array(__template) && (__template == _template)) return self;
//  9         __template = _template; method(self, _template)();
// 10     }
// 11     return self;
// 12 };
TWL_SCRIPT(__typeset_class_element_template)
{
    const Value templ = frame.Arg(0);
    const bool onlyOnChange = frame.Arg(1).IsUndefined() || bool(frame.Arg(1));
    const Value me = Object(self);
    frame.Line(2);
    if (Call(f_is_array, self, other, templ)) {
        frame.Line(3);
        const Value stored = Get(self, n___template);
        if (onlyOnChange && Call(f_is_array, self, other, stored) && Call(f_array_equals, self, other, stored, templ))
            return me;
        frame.Line(4);
        const Value length = Call(f_array_length, self, other, templ);
        if (onlyOnChange) {
            const Value copy = Call(f_array_create, self, other, length);
            Call(f_array_copy, self, other, copy, Real(0), templ, Real(0), length);
            Set(self, n___template, copy);
        } else {
            frame.Line(5);
            Set(self, n___template, templ);
        }
        frame.Line(6);
        const int32_t n = length.ToInt32();
        for (int32_t i = 0; i < n; ++i) CallMethod(Call(f_method, self, other, me, templ.At(i)), self, other);
    } else {
        frame.Line(8);
        const Value stored = Get(self, n___template);
        if (onlyOnChange && !Call(f_is_array, self, other, stored) && QuietEqual(stored, templ)) return me;
        frame.Line(9);
        Set(self, n___template, templ);
        CallMethod(Call(f_method, self, other, me, templ), self, other);
    }
    frame.Line(11);
    return me;
}

// 1 static ignore_command_tags = function(_state) {
// 2     if (_state != __ignore_command_tags) { __model_cache_name_dirty = true; __ignore_command_tags = _state; }
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_element_ignore_command_tags)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    if (!QuietEqual(state, Get(self, n___ignore_command_tags))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___ignore_command_tags, state);
    }
    frame.Line(3);
    return Object(self);
}

// 1 static z = function(_z) {
// 2     if (_z != __z) { __z = _z; __matrix_dirty = true; }
// 3     return self;
// 4 };
//
// A new depth marks the matrix dirty: the matrix carries the depth, and an element drawn again at
// the same place would otherwise keep the old one.
TWL_SCRIPT(__typeset_class_element_z)
{
    const Value depth = frame.Arg(0);
    frame.Line(2);
    if (!QuietEqual(depth, Get(self, n___z))) {
        Set(self, n___z, depth);
        Set(self, n___matrix_dirty, Bool(true));
    }
    frame.Line(3);
    return Object(self);
}

// 1 static get_z = function() { return __z; };
TWL_SCRIPT(__typeset_class_element_get_z)
{
    frame.Line(1);
    return Get(self, n___z);
}
