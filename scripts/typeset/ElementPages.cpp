// The text element's pages, queries and animation settings: the page drawn, what the model says
// of its text (page count, wrapping, text, glyphs, lines, events, animation), the legacy fixed
// reveal, the animation speed, and the retired methods that only name their replacement.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The element's model, laid out when there is none; undefined when there is no model to have.
Value ModelOf(PTObjectBase* self, PTObjectBase* other)
{
    const Value model = CallMember(Object(self), n___get_model, self, Bool(true));
    return Call(f_is_struct, self, other, model) ? model : Undefined();
}

// The page a query names: its argument at that position when given and not undefined, else __page.
Value PageArgument(Frame& frame, PTObjectBase* self, int position)
{
    if (frame.ArgCount() > position && !frame.Arg(position).IsUndefined()) return frame.Arg(position);
    return Get(self, n___page);
}

} // namespace

//  1 static page = function(_page) {
//  2     var _old_page = __page;
//  3     var _model = __get_model(false);
//  4     if (is_struct(_model)) {
//  5         var _last = max(0, _model.__get_page_count() - 1);
//  6         if (_page < 0) { __typeset_trace("Warning! Cannot set a text element's page to less than 0"); __page = 0; }
//  7         else if (_page > _last) { __page = _last; __typeset_trace("Warning! Page ", _page, " is too big. Valid pages are from 0 to ", __page, " (pages are 0-indexed)"); }
//  8         else __page = _page;
//  9     } else __page = 0;
// 10     if (__page != _old_page) __bbox_dirty = true;
// 11     return self;
// 12 };
//
// Line 5 keeps a model without pages at page 0: the count less one would set the page to -1.
TWL_SCRIPT(__typeset_class_element_page)
{
    const Value page = frame.Arg(0);
    frame.Line(2);
    const Value oldPage = Get(self, n___page);
    frame.Line(3);
    const Value model = CallMember(Object(self), n___get_model, self, Bool(false));
    frame.Line(4);
    if (Call(f_is_struct, self, other, model)) {
        frame.Line(5);
        const Value last = Math_Max_Fast(Real(0), CallMember(model, n___get_page_count, self) - Real(1));
        frame.Line(6);
        if (page < Real(0)) {
            Trace(self, other, kPageBelowZero);
            Set(self, n___page, Real(0));
        } else if (page > last) {
            frame.Line(7);
            Set(self, n___page, last);
            Trace(self, other, kPageTooBig, page, kValidPages, last, kPagesZeroIndexed);
        } else {
            frame.Line(8);
            Set(self, n___page, page);
        }
    } else {
        frame.Line(9);
        Set(self, n___page, Real(0));
    }
    frame.Line(10);
    if (!QuietEqual(Get(self, n___page), oldPage)) Set(self, n___bbox_dirty, Bool(true));
    frame.Line(11);
    return Object(self);
}

// 1 static get_page = function() { return __page; };
TWL_SCRIPT(__typeset_class_element_get_page)
{
    frame.Line(1);
    return Get(self, n___page);
}

// 1 static get_pages = function() { __typeset_error(".get_pages() has been replaced by .get_page_count()"); };
TWL_SCRIPT(__typeset_class_element_get_pages)
{
    frame.Line(1);
    ReportError(self, other, kGetPagesReplaced);
    return Undefined();
}

// 1 static get_page_count = function() { var _model = __get_model(true); return is_struct(_model)? _model.__get_page_count() : 0; };
TWL_SCRIPT(__typeset_class_element_get_page_count)
{
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Real(0) : CallMember(model, n___get_page_count, self);
}

// 1 static on_last_page = function() { return (get_page() >= get_page_count() - 1)? 1 : 0; };
TWL_SCRIPT(__typeset_class_element_on_last_page)
{
    frame.Line(1);
    const Value count = CallMember(Object(self), n_get_page_count, self);
    const Value page = CallMember(Object(self), n_get_page, self);
    return Real(page >= count - Real(1) ? 1 : 0);
}

// 1 static get_wrapped = function() { var _model = __get_model(true); return is_struct(_model)? _model.__get_wrapped() : false; };
TWL_SCRIPT(__typeset_class_element_get_wrapped)
{
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Bool(false) : CallMember(model, n___get_wrapped, self);
}

// 1 static get_text = function(_page = __page) { var _model = __get_model(true); return is_struct(_model)? _model.__get_text(_page) : 0; };
TWL_SCRIPT(__typeset_class_element_get_text)
{
    const Value page = PageArgument(frame, self, 0);
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Real(0) : CallMember(model, n___get_text, self, page);
}

// 1 static get_glyph_data = function(_index, _page = __page) { var _model = __get_model(true); return is_struct(_model)? _model.__get_glyph_data(_index, _page) : 0; };
TWL_SCRIPT(__typeset_class_element_get_glyph_data)
{
    const Value index = frame.Arg(0);
    const Value page = PageArgument(frame, self, 1);
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Real(0) : CallMember(model, n___get_glyph_data, self, index, page);
}

// 1 static get_glyph_count = function(_page = __page) { var _model = __get_model(true); return is_struct(_model)? _model.__get_glyph_count(_page) : 0; };
TWL_SCRIPT(__typeset_class_element_get_glyph_count)
{
    const Value page = PageArgument(frame, self, 0);
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Real(0) : CallMember(model, n___get_glyph_count, self, page);
}

// 1 static get_line_count = function(_page = __page) { var _model = __get_model(true); return is_struct(_model)? _model.__get_line_count(_page) : 0; };
TWL_SCRIPT(__typeset_class_element_get_line_count)
{
    const Value page = PageArgument(frame, self, 0);
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Real(0) : CallMember(model, n___get_line_count, self, page);
}

// 1 static get_events = function(_position, _page = __page) {
// 2     var _model = __get_model(true);
// 3     if (!is_struct(_model)) return [];
// 4     var _events = _model.__pages_array[_page].__events[$ _position];
// 5     return is_array(_events)? _events : [];
// 6 };
TWL_SCRIPT(__typeset_class_element_get_events)
{
    const Value position = frame.Arg(0);
    const Value page = PageArgument(frame, self, 1);
    frame.Line(2);
    const Value model = ModelOf(self, other);
    frame.Line(3);
    if (model.IsUndefined()) return Call(f_array_create, self, other, Real(0));
    frame.Line(4);
    const Value events = Get(Get(model, n___pages_array).At(page), n___events);
    const Value found = Call(f_variable_struct_get, self, other, events, position);
    frame.Line(5);
    return Call(f_is_array, self, other, found) ? found : Call(f_array_create, self, other, Real(0));
}

// 1 static reveal = function(_count) {
// 2     if (_count != __tw_reveal) { __tw_reveal = _count; __tw_reveal_window_array[@ 0] = _count; }
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_element_reveal)
{
    const Value count = frame.Arg(0);
    frame.Line(2);
    if (!QuietEqual(count, Get(self, n___tw_reveal))) {
        Set(self, n___tw_reveal, count);
        Set(self, n___tw_reveal_window_array, Real(0), count);
    }
    frame.Line(3);
    return Object(self);
}

// 1 static get_reveal = function() { return __tw_reveal; };
TWL_SCRIPT(__typeset_class_element_get_reveal)
{
    frame.Line(1);
    return Get(self, n___tw_reveal);
}

// 1 static animation_tick_speed = function() { __typeset_error(".animation_tick_speed() has been replaced by .animation_speed()"); };
TWL_SCRIPT(__typeset_class_element_animation_tick_speed)
{
    frame.Line(1);
    ReportError(self, other, kTickSpeedReplaced);
    return Undefined();
}

// 1 static animation_speed = function(_speed) { __animation_speed = _speed; return self; };
TWL_SCRIPT(__typeset_class_element_animation_speed)
{
    frame.Line(1);
    Set(self, n___animation_speed, frame.Arg(0));
    return Object(self);
}

// 1 static get_animation_speed = function() { return __animation_speed; };
TWL_SCRIPT(__typeset_class_element_get_animation_speed)
{
    frame.Line(1);
    return Get(self, n___animation_speed);
}

// 1 static is_animated = function() { var _model = __get_model(true); return is_struct(_model)? _model.__has_animation : false; };
TWL_SCRIPT(__typeset_class_element_is_animated)
{
    frame.Line(1);
    const Value model = ModelOf(self, other);
    return model.IsUndefined() ? Bool(false) : Get(model, n___has_animation);
}

// 1 static animation_sync = function() { __typeset_error(".animation_sync() has been removed\nPlease get in touch if this feature is essential for your project"); };
TWL_SCRIPT(__typeset_class_element_animation_sync)
{
    frame.Line(1);
    ReportError(self, other, kSyncRemoved);
    return Undefined();
}

// The nine retired effect methods: "." + the method's name + "() has been replaced by " + the
// library's effect setter + "()".
// 1 static animation_wave = function() { __typeset_error(".animation_wave() has been replaced by typeset_anim_wave()"); };
// (and likewise for shake, rainbow, wobble, pulse, wheel, cycle, jitter and blink)
TWL_SCRIPT(__typeset_class_element_animation_wave)
{
    frame.Line(1);
    ReportError(self, other, ".animation_wave() has been replaced by typeset_anim_wave()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_shake)
{
    frame.Line(1);
    ReportError(self, other, ".animation_shake() has been replaced by typeset_anim_shake()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_rainbow)
{
    frame.Line(1);
    ReportError(self, other, ".animation_rainbow() has been replaced by typeset_anim_rainbow()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_wobble)
{
    frame.Line(1);
    ReportError(self, other, ".animation_wobble() has been replaced by typeset_anim_wobble()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_pulse)
{
    frame.Line(1);
    ReportError(self, other, ".animation_pulse() has been replaced by typeset_anim_pulse()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_wheel)
{
    frame.Line(1);
    ReportError(self, other, ".animation_wheel() has been replaced by typeset_anim_wheel()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_cycle)
{
    frame.Line(1);
    ReportError(self, other, ".animation_cycle() has been replaced by typeset_anim_cycle()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_jitter)
{
    frame.Line(1);
    ReportError(self, other, ".animation_jitter() has been replaced by typeset_anim_jitter()"_s);
    return Undefined();
}

TWL_SCRIPT(__typeset_class_element_animation_blink)
{
    frame.Line(1);
    ReportError(self, other, ".animation_blink() has been replaced by typeset_anim_blink()"_s);
    return Undefined();
}
