// The text element's transform and layout settings: the scale and angle of its matrix, the skew
// the shaders read, the box the drawn text shrinks into, the wrap and fit-to-box limits, the line
// height and spacing, the padding, the curve the text follows and the direction hint. None of them
// lays anything out; each stores its values and raises the dirty flags whose readers do the work
// at the next draw or measurement, and each but skew compares first, so a call every frame with
// the same values costs only its comparisons.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The flags a change of the wrap fields raises (fit_to_box also raises the matrix's, since the
// fit scale the new model finds goes into the matrix).
void MarkWrapChanged(PTObjectBase* self)
{
    Set(self, n___model_cache_name_dirty, Bool(true));
    Set(self, n___bbox_dirty, Bool(true));
    Set(self, n___scale_to_box_dirty, Bool(true));
}

// A scale-to-box size: undefined or negative is no limit, 0.
Value BoxSize(const Value& size)
{
    if (size == Undefined() || size < Real(0)) return Real(0);
    return size;
}

} // namespace

// 1 static transform = function(_xscale, _yscale = _xscale, _angle = 0) {
// 2     if ((__xscale != _xscale) || (__yscale != _yscale) || (__angle != _angle)) {
// 3         __matrix_dirty = true; __bbox_dirty = true;
// 4         __xscale = _xscale; __yscale = _yscale; __angle = _angle;
// 5     }
// 6     return self;
// 7 };
TWL_SCRIPT(__typeset_class_element_transform)
{
    const Value xscale = frame.Arg(0);
    const Value yscale = frame.Arg(1) == Undefined() ? xscale : frame.Arg(1);
    const Value angle = frame.Arg(2) == Undefined() ? Real(0) : frame.Arg(2);
    frame.Line(2);
    if (Differs(Get(self, n___xscale), xscale) || Differs(Get(self, n___yscale), yscale) ||
        Differs(Get(self, n___angle), angle)) {
        frame.Line(3);
        Set(self, n___matrix_dirty, Bool(true));
        Set(self, n___bbox_dirty, Bool(true));
        frame.Line(4);
        Set(self, n___xscale, xscale);
        Set(self, n___yscale, yscale);
        Set(self, n___angle, angle);
    }
    frame.Line(6);
    return Object(self);
}

// 1 static skew = function(_skew_x, _skew_y) {
// 2     __skew_x = _skew_x; __skew_y = _skew_y;
// 3     return self;
// 4 };
TWL_SCRIPT(__typeset_class_element_skew)
{
    frame.Line(2);
    Set(self, n___skew_x, frame.Arg(0));
    Set(self, n___skew_y, frame.Arg(1));
    frame.Line(3);
    return Object(self);
}

// 1 static scale_to_box = function(_max_width, _max_height) {
// 2     _max_width = ((_max_width == undefined) || (_max_width < 0))? 0 : _max_width;
// 3     _max_height = ((_max_height == undefined) || (_max_height < 0))? 0 : _max_height;
// 4     if ((__scale_to_box_max_width != _max_width) || (__scale_to_box_max_height != _max_height)) {
// 5         __scale_to_box_max_width = _max_width; __scale_to_box_max_height = _max_height;
// 6         __scale_to_box_dirty = true;
// 7     }
// 8     return self;
// 9 };
TWL_SCRIPT(__typeset_class_element_scale_to_box)
{
    frame.Line(2);
    const Value width = BoxSize(frame.Arg(0));
    frame.Line(3);
    const Value height = BoxSize(frame.Arg(1));
    frame.Line(4);
    if (Differs(Get(self, n___scale_to_box_max_width), width) ||
        Differs(Get(self, n___scale_to_box_max_height), height)) {
        frame.Line(5);
        Set(self, n___scale_to_box_max_width, width);
        Set(self, n___scale_to_box_max_height, height);
        frame.Line(6);
        Set(self, n___scale_to_box_dirty, Bool(true));
    }
    frame.Line(8);
    return Object(self);
}

//  1 static wrap = function(_max_width, _max_height = -1, _character_wrap = false) {
//  2     if ((_max_width != __wrap_max_width) || (_max_height != __wrap_max_height) || (_character_wrap != __wrap_per_char)
//  3     ||  __wrap_no_pages || (__wrap_max_scale != 1)) {
//  4         __model_cache_name_dirty = true; __bbox_dirty = true; __scale_to_box_dirty = true;
//  5         __wrap_max_width = _max_width; __wrap_max_height = _max_height; __wrap_per_char = _character_wrap;
//  6         __wrap_no_pages = false; __wrap_max_scale = 1;
//  7     }
//  8     return self;
//  9 };
TWL_SCRIPT(__typeset_class_element_wrap)
{
    const Value width = frame.Arg(0);
    const Value height = frame.Arg(1) == Undefined() ? Real(-1) : frame.Arg(1);
    const Value perChar = frame.Arg(2) == Undefined() ? Bool(false) : frame.Arg(2);
    frame.Line(2);
    if (Differs(width, Get(self, n___wrap_max_width)) || Differs(height, Get(self, n___wrap_max_height)) ||
        Differs(perChar, Get(self, n___wrap_per_char)) || bool(Get(self, n___wrap_no_pages)) ||
        Differs(Get(self, n___wrap_max_scale), Real(1))) {
        frame.Line(4);
        MarkWrapChanged(self);
        frame.Line(5);
        Set(self, n___wrap_max_width, width);
        Set(self, n___wrap_max_height, height);
        Set(self, n___wrap_per_char, perChar);
        frame.Line(6);
        Set(self, n___wrap_no_pages, Bool(false));
        Set(self, n___wrap_max_scale, Real(1));
    }
    frame.Line(8);
    return Object(self);
}

//  1 static fit_to_box = function(_max_width, _max_height, _character_wrap = false, _max_scale = 1) {
//  2     if ((_max_width != __wrap_max_width) || (_max_height != __wrap_max_height) || (_character_wrap != __wrap_per_char)
//  3     ||  !__wrap_no_pages || (__wrap_max_scale != _max_scale)) {
//  4         __model_cache_name_dirty = true; __matrix_dirty = true; __bbox_dirty = true; __scale_to_box_dirty = true;
//  5         __wrap_max_width = _max_width; __wrap_max_height = _max_height; __wrap_per_char = _character_wrap;
//  6         __wrap_no_pages = true; __wrap_max_scale = _max_scale;
//  7     }
//  8     return self;
//  9 };
TWL_SCRIPT(__typeset_class_element_fit_to_box)
{
    const Value width = frame.Arg(0), height = frame.Arg(1);
    const Value perChar = frame.Arg(2) == Undefined() ? Bool(false) : frame.Arg(2);
    const Value maxScale = frame.Arg(3) == Undefined() ? Real(1) : frame.Arg(3);
    frame.Line(2);
    if (Differs(width, Get(self, n___wrap_max_width)) || Differs(height, Get(self, n___wrap_max_height)) ||
        Differs(perChar, Get(self, n___wrap_per_char)) || !bool(Get(self, n___wrap_no_pages)) ||
        Differs(Get(self, n___wrap_max_scale), maxScale)) {
        frame.Line(4);
        MarkWrapChanged(self);
        Set(self, n___matrix_dirty, Bool(true));
        frame.Line(5);
        Set(self, n___wrap_max_width, width);
        Set(self, n___wrap_max_height, height);
        Set(self, n___wrap_per_char, perChar);
        frame.Line(6);
        Set(self, n___wrap_no_pages, Bool(true));
        Set(self, n___wrap_max_scale, maxScale);
    }
    frame.Line(8);
    return Object(self);
}

// 1 static line_height = function(_min, _max) {
// 2     if (_min != __line_height_min) { __model_cache_name_dirty = true; __line_height_min = _min; }
// 3     if (_max != __line_height_max) { __model_cache_name_dirty = true; __line_height_max = _max; }
// 4     return self;
// 5 };
TWL_SCRIPT(__typeset_class_element_line_height)
{
    const Value min = frame.Arg(0), max = frame.Arg(1);
    frame.Line(2);
    if (Differs(min, Get(self, n___line_height_min))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___line_height_min, min);
    }
    frame.Line(3);
    if (Differs(max, Get(self, n___line_height_max))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___line_height_max, max);
    }
    frame.Line(4);
    return Object(self);
}

// 1 static line_spacing = function(_spacing) {
// 2     if ((is_string(_spacing) != is_string(__line_spacing)) || (_spacing != __line_spacing)) {
// 3         __model_cache_name_dirty = true; __line_spacing = _spacing;
// 4     }
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_element_line_spacing)
{
    const Value spacing = frame.Arg(0);
    const Value stored = Get(self, n___line_spacing);
    frame.Line(2);
    // The comparison reads a string against a number by the number it begins with, which would
    // keep "100%" for 100: a change between a number and a percentage is a change.
    if (bool(Call(f_is_string, self, other, spacing)) != bool(Call(f_is_string, self, other, stored)) ||
        Differs(spacing, stored)) {
        frame.Line(3);
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___line_spacing, spacing);
    }
    frame.Line(5);
    return Object(self);
}

// 1 static padding = function(_l, _t, _r, _b) {
// 2     if ((_l != __padding_l) || (_t != __padding_t) || (_r != __padding_r) || (_b != __padding_b)) {
// 3         __model_cache_name_dirty = true; __matrix_dirty = true; __bbox_dirty = true; __scale_to_box_dirty = true;
// 4         __padding_l = _l; __padding_t = _t; __padding_r = _r; __padding_b = _b;
// 5     }
// 6     return self;
// 7 };
TWL_SCRIPT(__typeset_class_element_padding)
{
    const Value left = frame.Arg(0), top = frame.Arg(1), right = frame.Arg(2), bottom = frame.Arg(3);
    frame.Line(2);
    if (Differs(left, Get(self, n___padding_l)) || Differs(top, Get(self, n___padding_t)) ||
        Differs(right, Get(self, n___padding_r)) || Differs(bottom, Get(self, n___padding_b))) {
        frame.Line(3);
        MarkWrapChanged(self);
        Set(self, n___matrix_dirty, Bool(true));
        frame.Line(4);
        Set(self, n___padding_l, left);
        Set(self, n___padding_t, top);
        Set(self, n___padding_r, right);
        Set(self, n___padding_b, bottom);
    }
    frame.Line(6);
    return Object(self);
}

//  1 static bezier = function() {
//  2     var _bezier_array = array_create(6, 0);
//  3     if (argument_count == 8) {
//  4         var _x1 = argument[0], _y1 = argument[1], _x2 = argument[2], _y2 = argument[3];
//  5         var _x3 = argument[4], _y3 = argument[5], _x4 = argument[6], _y4 = argument[7];
//  6         if (!is_numeric(_x1) || !is_numeric(_y1) || !is_numeric(_x2) || !is_numeric(_y2)
//  7         ||  !is_numeric(_x3) || !is_numeric(_y3) || !is_numeric(_x4) || !is_numeric(_y4)) {
//  8             __typeset_trace("Warning! One or more Bezier parameters were not numeric (", _x1, ", ", _y1, ", ", _x2, ", ", _y2, ", ", _x3, ", ", _y3, ", ", _x4, ", ", _y4, ")");
//  9             _x1 = 0; _y1 = 0; _x2 = 0; _y2 = 0; _x3 = 0; _y3 = 0; _x4 = 0; _y4 = 0;
// 10         }
// 11         _bezier_array = [_x2 - _x1, _y2 - _y1, _x3 - _x1, _y3 - _y1, _x4 - _x1, _y4 - _y1];
// 12     } else if (argument_count != 0) {
// 13         __typeset_error("Wrong number of arguments (", argument_count, ") provided\nExpecting 0 or 8");
// 14     }
// 15     if (!array_equals(__bezier_array, _bezier_array)) {
// 16         __model_cache_name_dirty = true; __bezier_array = _bezier_array; __bezier_using = true;
// 17     }
// 18     return self;
// 19 };
TWL_SCRIPT(__typeset_class_element_bezier)
{
    frame.Line(2);
    Value curve = Call(f_array_create, self, other, Real(6), Real(0));
    frame.Line(3);
    const int count = frame.ArgCount();
    if (count == 8) {
        frame.Line(4);
        Value p[8];
        for (int i = 0; i < 8; ++i) p[i] = frame.Arg(i);
        frame.Line(6);
        bool numeric = true;
        for (const Value& value : p) numeric = numeric && bool(Call(f_is_numeric, self, other, value));
        if (!numeric) {
            frame.Line(8);
            Trace(self, other, kBezierNotNumeric, p[0], kCommaSpace, p[1], kCommaSpace, p[2], kCommaSpace, p[3],
                  kCommaSpace, p[4], kCommaSpace, p[5], kCommaSpace, p[6], kCommaSpace, p[7], kParenthesisClose);
            frame.Line(9);
            for (Value& value : p) value = Real(0);
        }
        frame.Line(11);
        curve = Array(p[2] - p[0], p[3] - p[1], p[4] - p[0], p[5] - p[1], p[6] - p[0], p[7] - p[1]);
    } else if (count != 0) {
        frame.Line(13);
        ReportError(self, other, kWrongArgumentCount, Real(count), kExpectingZeroOrEight);
    }
    frame.Line(15);
    if (!bool(Call(f_array_equals, self, other, Get(self, n___bezier_array), curve))) {
        frame.Line(16);
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___bezier_array, curve);
        Set(self, n___bezier_using, Bool(true));
    }
    frame.Line(18);
    return Object(self);
}

// 1 static right_to_left = function(_state) {
// 2     var _hint = (_state == undefined)? undefined : (_state? 6 : 4);
// 3     if (_hint != __bidi_hint) { __model_cache_name_dirty = true; __bidi_hint = _hint; }
// 4     return self;
// 5 };
TWL_SCRIPT(__typeset_class_element_right_to_left)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    const Value hint = state == Undefined() ? Undefined() : Int64(bool(state) ? TypesetBidi::R2L : TypesetBidi::L2R);
    frame.Line(3);
    if (Differs(hint, Get(self, n___bidi_hint))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___bidi_hint, hint);
    }
    frame.Line(4);
    return Object(self);
}
