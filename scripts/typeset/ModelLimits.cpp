// Generator stage 1 (__typeset_gen_1_model_limits_and_bezier_curves): the element's wrap size,
// padding, line heights and line spacing as the limits the layout stages work to, and the length
// table of its bezier curve, whose length then is the width lines wrap at.

#include "typeset/GeneratorInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The curve is measured in this many straight pieces; its table holds one entry more.
constexpr int32_t kBezierSteps = 19;

inline const Value& kPercent = "%"_s;
inline const Value& kWidthReplaced = "Warning! Maximum width ("_s;
inline const Value& kWithBezierLength = ") has been replaced with Bezier curve length ("_s;
inline const Value& kUseMinusOne = "). Use -1 as the maximum width to turn off this warning"_s;
inline const Value& kCouldNotParseSpacing = "Could not parse line spacing \""_s;
inline const Value& kSpacingHint = "\"\nLine spacing must be number or percentage strings e.g. \"200%\""_s;

// A limit below 0 is no limit.
Value Limit(const Value& value)
{
    return value < Real(0) ? Real(INFINITY) : value;
}

} // namespace

//  1 function __typeset_gen_1_model_limits_and_bezier_curves() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     var _element = _generator_state.__element;
//  4     var _model_max_width = _element.__wrap_max_width - (_element.__padding_l + _element.__padding_r);
//  5     if (_model_max_width < 0) _model_max_width = infinity;
//  6     var _model_max_height = _element.__wrap_max_height - (_element.__padding_t + _element.__padding_b);
//  7     if (_model_max_height < 0) _model_max_height = infinity;
//  8     var _bezier_array = _element.__bezier_array;
//  9     if ((_bezier_array[0] != _bezier_array[4]) || (_bezier_array[1] != _bezier_array[5])) {
// 10         var _bezier = array_create(6);
// 11         array_copy(_bezier, 0, _bezier_array, 0, 6);
// 12         var _lengths = array_create(19 + 1, 0);
// 13         var _x = 0, _y = 0, _length = 0;
// 14         var _step = 1/19, _t = _step, _index = 1;
// 15         repeat(19) {
// 16             var _u = 1 - _t;
// 17             var _prev_x = _x, _prev_y = _y;
// 18             _x = 3*_u*_u*_t*_bezier[0] + 3*_u*_t*_t*_bezier[2] + _t*_t*_t*_bezier[4];
// 19             _y = 3*_u*_u*_t*_bezier[1] + 3*_u*_t*_t*_bezier[3] + _t*_t*_t*_bezier[5];
// 20             var _dx = _x - _prev_x, _dy = _y - _prev_y;
// 21             _length += sqrt(_dx*_dx + _dy*_dy);
// 22             _lengths[_index] = _length;
// 23             _t += _step;
// 24             ++_index;
// 25         }
// 26         if ((_model_max_width >= 0) && !is_infinity(_model_max_width)) {
// 27             __typeset_trace("Warning! Maximum width (" + string(_model_max_width) + ") has been replaced with Bezier curve length (" + string(_length) + "). Use -1 as the maximum width to turn off this warning");
// 28         }
// 29         _model_max_width = _length;
// 30         _generator_state.__bezier_lengths_array = _lengths;
// 31     }
// 32     var _line_height_min = _element.__line_height_min;
// 33     var _line_height_max = _element.__line_height_max;
// 34     if (_line_height_min < 0) _line_height_min = 1;
// 35     if (_line_height_max < 0) _line_height_max = infinity;
// 36     var _line_spacing = _element.__line_spacing;
// 37     if (!is_string(_line_spacing)) {
// 38         var _line_spacing_add = _line_spacing, _line_spacing_multiply = 0;
// 39     } else if (string_char_at(_line_spacing, string_length(_line_spacing)) == "%") {
// 40         var _line_spacing_add = 0;
// 41         var _line_spacing_multiply = real(string_copy(_line_spacing, 1, string_length(_line_spacing)-1)) / 100;
// 42     } else {
// 43         __typeset_error("Could not parse line spacing \"", _line_spacing, "\"\nLine spacing must be number or percentage strings e.g. \"200%\"");
// 44     }
// 45     with (_generator_state) {
// 46         __model_max_width = _model_max_width; __model_max_height = _model_max_height;
// 47         __line_height_min = _line_height_min; __line_height_max = _line_height_max;
// 48         __line_spacing_add = _line_spacing_add; __line_spacing_multiply = _line_spacing_multiply;
// 49     }
// 50 }
//
// An error that returns (errors suppressed) leaves the spacing pair at 0 and 0.
TWL_SCRIPT(__typeset_gen_1_model_limits_and_bezier_curves)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__generator_state, Call(twl_Script___typeset_get_generator_state, self, other));
    }
    const Value state = Get(statics, n__generator_state);
    frame.Line(3);
    const Value element = Get(state, n___element);
    frame.Line(4);
    Value maxWidth = Get(element, n___wrap_max_width) - (Get(element, n___padding_l) + Get(element, n___padding_r));
    frame.Line(5);
    maxWidth = Limit(maxWidth);
    frame.Line(6);
    Value maxHeight = Get(element, n___wrap_max_height) - (Get(element, n___padding_t) + Get(element, n___padding_b));
    frame.Line(7);
    maxHeight = Limit(maxHeight);
    frame.Line(8);
    const Value curve = Get(element, n___bezier_array);
    frame.Line(9);
    if (curve.At(0) != curve.At(4) || curve.At(1) != curve.At(5)) {
        frame.Line(10);
        const Value bezier = Call(f_array_create, self, other, Real(6));
        frame.Line(11);
        Call(f_array_copy, self, other, bezier, Real(0), curve, Real(0), Real(6));
        frame.Line(12);
        Value lengths = Call(f_array_create, self, other, Real(kBezierSteps + 1), Real(0));
        frame.Line(13);
        Value x = Real(0), y = Real(0), length = Real(0);
        frame.Line(14);
        const Value step = Real(1) / Real(kBezierSteps);
        Value t = step;
        int32_t index = 1;
        const Value three = Real(3);
        for (int32_t i = 0; i < kBezierSteps; ++i) {
            frame.Line(16);
            const Value u = Real(1) - t;
            frame.Line(17);
            const Value previousX = x, previousY = y;
            frame.Line(18);
            x = three * u * u * t * bezier.At(0) + three * u * t * t * bezier.At(2) + t * t * t * bezier.At(4);
            frame.Line(19);
            y = three * u * u * t * bezier.At(1) + three * u * t * t * bezier.At(3) + t * t * t * bezier.At(5);
            frame.Line(20);
            const Value dx = x - previousX, dy = y - previousY;
            frame.Line(21);
            length += Call(f_sqrt, self, other, dx * dx + dy * dy);
            frame.Line(22);
            lengths.SetAt(index, length);
            frame.Line(23);
            t += step;
            frame.Line(24);
            ++index;
        }
        frame.Line(26);
        if (maxWidth >= Real(0) && !Call(f_is_infinity, self, other, maxWidth)) {
            frame.Line(27);
            Trace(self, other,
                  kWidthReplaced + Call(f_string, self, other, maxWidth) + kWithBezierLength +
                      Call(f_string, self, other, length) + kUseMinusOne);
        }
        frame.Line(29);
        maxWidth = length;
        frame.Line(30);
        Set(state, n___bezier_lengths_array, lengths);
    }
    frame.Line(32);
    Value lineHeightMin = Get(element, n___line_height_min);
    frame.Line(33);
    Value lineHeightMax = Get(element, n___line_height_max);
    frame.Line(34);
    if (lineHeightMin < Real(0)) lineHeightMin = Real(1);
    frame.Line(35);
    lineHeightMax = Limit(lineHeightMax);
    frame.Line(36);
    const Value spacing = Get(element, n___line_spacing);
    Value spacingAdd = Real(0), spacingMultiply = Real(0);
    frame.Line(37);
    if (!Call(f_is_string, self, other, spacing)) {
        frame.Line(38);
        spacingAdd = spacing;
    } else if (frame.Line(39);
               Call(f_string_char_at, self, other, spacing, Call(f_string_length, self, other, spacing)) == kPercent) {
        frame.Line(41);
        const Value number = Call(f_string_copy, self, other, spacing, Real(1),
                                  Call(f_string_length, self, other, spacing) - Real(1));
        spacingMultiply = Call(f_real, self, other, number) / Real(100);
    } else {
        frame.Line(43);
        ReportError(self, other, kCouldNotParseSpacing, spacing, kSpacingHint);
    }
    frame.Line(46);
    Set(state, n___model_max_width, maxWidth);
    Set(state, n___model_max_height, maxHeight);
    frame.Line(47);
    Set(state, n___line_height_min, lineHeightMin);
    Set(state, n___line_height_max, lineHeightMax);
    frame.Line(48);
    Set(state, n___line_spacing_add, spacingAdd);
    Set(state, n___line_spacing_multiply, spacingMultiply);
    return Undefined();
}

// 1 __typeset_gen_1_model_limits_and_bezier_curves (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_1_model_limits_and_bezier_curves)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_1_model_limits_and_bezier_curves,
                        twl_Script___typeset_gen_1_model_limits_and_bezier_curves}});
    return Undefined();
}
