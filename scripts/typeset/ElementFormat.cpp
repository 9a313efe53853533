// The text element's format and colour settings: the starting font and colour and the starting
// alignment, which are part of the layout (a change marks the model cache name dirty), and the
// blend, gradient and flash colours and the origin, which only the draw reads. Each setter compares
// before it writes, so a call every frame with the same values costs no layout.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The colour a name in the colour table stands for (the method's static _colors_struct, made on
// its first call); a name the table lacks is the library's error.
Value ColourOfName(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& colour)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) Set(statics, n__colors_struct, Call(twl_Script___typeset_config_colours, self, other));
    if (!Call(f_is_string, self, other, colour)) return colour;
    const Value colours = Get(statics, n__colors_struct);
    if (!Call(f_variable_struct_exists, self, other, colours, colour))
        ReportError(self, other, kColourName, colour, kNotRecognised);
    return Call(f_variable_struct_get, self, other, colours, colour);
}

// gradient's and flash's body: the colour kept to 24 bits whatever it is (undefined raises the
// runtime's conversion error), the alpha unchanged.
Value SetColourAndAlpha(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Name& colourMember,
                        const Name& alphaMember)
{
    frame.Line(2);
    const Value colour = ColourOfName(frame, self, other, frame.Arg(0));
    frame.Line(3);
    Set(self, colourMember, colour & Int64(0xFFFFFF));
    frame.Line(4);
    Set(self, alphaMember, frame.Arg(1));
    return Object(self);
}

} // namespace

//  1 static starting_format = function(_font, _colour) {
//  2     if (is_string(_font)) { if (_font != __starting_font) { __model_cache_name_dirty = true; __starting_font = _font; } }
//  3     else if (_font != undefined) __typeset_error("Fonts should be specified using their name as a string\nUse <undefined> to not set a new font");
//  4     if (_colour != undefined) {
//  5         _colour = __typeset_process_colour(_colour);
//  6         if ((_colour != undefined) && (_colour >= 0) && (_colour != __starting_colour)) {
//  7             __model_cache_name_dirty = true; __starting_colour = _colour & 0xFFFFFF;
//  8         }
//  9     }
// 10     return self;
// 11 };
TWL_SCRIPT(__typeset_class_element_starting_format)
{
    const Value font = frame.Arg(0);
    Value colour = frame.Arg(1);
    frame.Line(2);
    if (Call(f_is_string, self, other, font)) {
        if (Differs(font, Get(self, n___starting_font))) {
            Set(self, n___model_cache_name_dirty, Bool(true));
            Set(self, n___starting_font, font);
        }
    } else if (font != Undefined()) {
        frame.Line(3);
        ReportError(self, other, kFontNotAString);
    }
    frame.Line(4);
    if (colour != Undefined()) {
        frame.Line(5);
        colour = Call(twl_Script___typeset_process_colour, self, other, colour);
        frame.Line(6);
        if (colour != Undefined() && colour >= Real(0) && Differs(colour, Get(self, n___starting_colour))) {
            frame.Line(7);
            Set(self, n___model_cache_name_dirty, Bool(true));
            Set(self, n___starting_colour, colour & Int64(0xFFFFFF));
        }
    }
    frame.Line(10);
    return Object(self);
}

//  1 static align = function(_halign, _valign) {
//  2     if (_halign == "pin_left") _halign = 3; else if (_halign == "pin_centre") _halign = 4;
//  3     else if (_halign == "pin_center") _halign = 4; else if (_halign == "pin_right") _halign = 5;
//  4     else if (_halign == "fa_justify") _halign = 6;
//  5     if (_halign != __starting_halign) { __model_cache_name_dirty = true; __starting_halign = _halign; }
//  6     if (_valign != __starting_valign) { __model_cache_name_dirty = true; __starting_valign = _valign; }
//  7     return self;
//  8 };
TWL_SCRIPT(__typeset_class_element_align)
{
    Value halign = frame.Arg(0);
    const Value valign = frame.Arg(1);
    frame.Line(2);
    const struct {
        const Value& name;
        double value;
    } pins[] = {{kPinLeft, 3}, {kPinCentre, 4}, {kPinCenter, 4}, {kPinRight, 5}, {kJustify, 6}};
    // Only a string equals one of these names: a number, a bool or an integer is compared with a
    // name's numeric reading, and no name reads as a number. The usual argument, a number from
    // draw_get_halign, would parse each name in turn on every draw.
    const bool named = halign.Raw()->Kind() == VALUE_STRING;
    for (const auto& pin : pins)
        if (named && QuietEqual(halign, pin.name)) {
            halign = Real(pin.value);
            break;
        }
    frame.Line(5);
    if (Differs(halign, Get(self, n___starting_halign))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___starting_halign, halign);
    }
    frame.Line(6);
    if (Differs(valign, Get(self, n___starting_valign))) {
        Set(self, n___model_cache_name_dirty, Bool(true));
        Set(self, n___starting_valign, valign);
    }
    frame.Line(7);
    return Object(self);
}

//  1 static blend = function(_colour, _alpha) {
//  2     static _colors_struct = __typeset_config_colours();
//  3     if (is_string(_colour)) { if (!variable_struct_exists(_colors_struct, _colour)) __typeset_error("Colour name \"", _colour, "\" not recognised"); _colour = _colors_struct[$ _colour]; }
//  4     if (_colour != undefined) __blend_colour = _colour & 0xFFFFFF;
//  5     if (_alpha != undefined) __blend_alpha = _alpha;
//  6     return self;
//  7 };
TWL_SCRIPT(__typeset_class_element_blend)
{
    const Value alpha = frame.Arg(1);
    frame.Line(3);
    const Value colour = ColourOfName(frame, self, other, frame.Arg(0));
    frame.Line(4);
    if (colour != Undefined()) Set(self, n___blend_colour, colour & Int64(0xFFFFFF));
    frame.Line(5);
    if (alpha != Undefined()) Set(self, n___blend_alpha, alpha);
    frame.Line(6);
    return Object(self);
}

// 1 static gradient = function(_colour, _alpha) {
// 2     static _colors_struct = __typeset_config_colours(); (the colour name as in blend)
// 3     __gradient_colour = _colour & 0xFFFFFF;
// 4     __gradient_alpha = _alpha;
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_element_gradient)
{
    return SetColourAndAlpha(frame, self, other, n___gradient_colour, n___gradient_alpha);
}

// 1 static fog = function() {
// 2     __typeset_error(".fog() has been replaced by .flash()");
// 3 };
TWL_SCRIPT(__typeset_class_element_fog)
{
    frame.Line(2);
    ReportError(self, other, kFogReplaced);
    return Undefined();
}

// 1 static flash = function(_colour, _alpha) {
// 2     static _colors_struct = __typeset_config_colours(); (the colour name as in blend)
// 3     __flash_colour = _colour & 0xFFFFFF;
// 4     __flash_alpha = _alpha;
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_element_flash)
{
    return SetColourAndAlpha(frame, self, other, n___flash_colour, n___flash_alpha);
}

// 1 static origin = function(_x, _y) {
// 2     if ((_x != __origin_x) || (_y != __origin_y)) {
// 3         __matrix_dirty = true; __bbox_dirty = true; __origin_x = _x; __origin_y = _y;
// 4     }
// 5     return self;
// 6 };
TWL_SCRIPT(__typeset_class_element_origin)
{
    const Value x = frame.Arg(0), y = frame.Arg(1);
    frame.Line(2);
    if (Differs(x, Get(self, n___origin_x)) || Differs(y, Get(self, n___origin_y))) {
        frame.Line(3);
        Set(self, n___matrix_dirty, Bool(true));
        Set(self, n___bbox_dirty, Bool(true));
        Set(self, n___origin_x, x);
        Set(self, n___origin_y, y);
    }
    frame.Line(5);
    return Object(self);
}
