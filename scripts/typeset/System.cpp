// The library's system script file, __typeset_system: start-up, the three reporters, the font
// directory and font lookup, colour arguments, the library's random numbers, array search, the
// Krutidev tag test, the UTF-8 buffer codec, sprite speeds and the 4 x 4 matrix inverse; and the
// file's global script, which starts the library and binds the fifteen functions.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// One term of a cofactor: the product of three elements of the matrix, subtracted when sign is
// -1. In a cofactor's first term a sign of -1 negates the first factor instead.
struct Term {
    int8_t sign;
    int8_t a, b, c;
};
struct Cofactor {
    int32_t element;
    Term terms[6];
};

// The sixteen cofactors in the order they are written, each the signed sum of its six terms.
constexpr Cofactor kCofactors[16] = {
    {0, {{+1, 5, 10, 15}, {-1, 5, 11, 14}, {-1, 9, 6, 15}, {+1, 9, 7, 14}, {+1, 13, 6, 11}, {-1, 13, 7, 10}}},
    {4, {{-1, 4, 10, 15}, {+1, 4, 11, 14}, {+1, 8, 6, 15}, {-1, 8, 7, 14}, {-1, 12, 6, 11}, {+1, 12, 7, 10}}},
    {8, {{+1, 4, 9, 15}, {-1, 4, 11, 13}, {-1, 8, 5, 15}, {+1, 8, 7, 13}, {+1, 12, 5, 11}, {-1, 12, 7, 9}}},
    {12, {{-1, 4, 9, 14}, {+1, 4, 10, 13}, {+1, 8, 5, 14}, {-1, 8, 6, 13}, {-1, 12, 5, 10}, {+1, 12, 6, 9}}},
    {1, {{-1, 1, 10, 15}, {+1, 1, 11, 14}, {+1, 9, 2, 15}, {-1, 9, 3, 14}, {-1, 13, 2, 11}, {+1, 13, 3, 10}}},
    {5, {{+1, 0, 10, 15}, {-1, 0, 11, 14}, {-1, 8, 2, 15}, {+1, 8, 3, 14}, {+1, 12, 2, 11}, {-1, 12, 3, 10}}},
    {9, {{-1, 0, 9, 15}, {+1, 0, 11, 13}, {+1, 8, 1, 15}, {-1, 8, 3, 13}, {-1, 12, 1, 11}, {+1, 12, 3, 9}}},
    {13, {{+1, 0, 9, 14}, {-1, 0, 10, 13}, {-1, 8, 1, 14}, {+1, 8, 2, 13}, {+1, 12, 1, 10}, {-1, 12, 2, 9}}},
    {2, {{+1, 1, 6, 15}, {-1, 1, 7, 14}, {-1, 5, 2, 15}, {+1, 5, 3, 14}, {+1, 13, 2, 7}, {-1, 13, 3, 6}}},
    {6, {{-1, 0, 6, 15}, {+1, 0, 7, 14}, {+1, 4, 2, 15}, {-1, 4, 3, 14}, {-1, 12, 2, 7}, {+1, 12, 3, 6}}},
    {10, {{+1, 0, 5, 15}, {-1, 0, 7, 13}, {-1, 4, 1, 15}, {+1, 4, 3, 13}, {+1, 12, 1, 7}, {-1, 12, 3, 5}}},
    {14, {{-1, 0, 5, 14}, {+1, 0, 6, 13}, {+1, 4, 1, 14}, {-1, 4, 2, 13}, {-1, 12, 1, 6}, {+1, 12, 2, 5}}},
    {3, {{-1, 1, 6, 11}, {+1, 1, 7, 10}, {+1, 5, 2, 11}, {-1, 5, 3, 10}, {-1, 9, 2, 7}, {+1, 9, 3, 6}}},
    {7, {{+1, 0, 6, 11}, {-1, 0, 7, 10}, {-1, 4, 2, 11}, {+1, 4, 3, 10}, {+1, 8, 2, 7}, {-1, 8, 3, 6}}},
    {11, {{-1, 0, 5, 11}, {+1, 0, 7, 9}, {+1, 4, 1, 11}, {-1, 4, 3, 9}, {-1, 8, 1, 7}, {+1, 8, 3, 5}}},
    {15, {{+1, 0, 5, 10}, {-1, 0, 6, 9}, {-1, 4, 1, 10}, {+1, 4, 2, 9}, {+1, 8, 1, 6}, {-1, 8, 2, 5}}},
};

// One cofactor: each product taken left to right ((a x b) x c), the terms added and subtracted
// left to right from the first; only the matrix's elements are read.
Value CofactorOf(const Value& matrix, const Cofactor& cofactor)
{
    const Term& first = cofactor.terms[0];
    Value leading = matrix.At(first.a);
    if (first.sign < 0) leading = Real(-1) * leading;
    Value sum = leading * matrix.At(first.b) * matrix.At(first.c);
    for (int i = 1; i < 6; ++i) {
        const Term& term = cofactor.terms[i];
        const Value product = matrix.At(term.a) * matrix.At(term.b) * matrix.At(term.c);
        if (term.sign < 0)
            sum -= product;
        else
            sum += product;
    }
    return sum;
}

// Lines 2 to 7 of the trace and the loud report: the call's pieces joined behind the prefix, reals
// with four decimals, anything else as string() gives it.
Value JoinedForLog(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Value& prefix)
{
    frame.Line(2);
    Value text = prefix;
    frame.Line(4);
    for (int i = 0; i < frame.ArgCount(); ++i) {
        frame.Line(5);
        const Value piece = frame.Arg(i);
        text += Call(f_is_real, self, other, piece) ? Call(f_string_format, self, other, piece, Real(0), Real(4))
                                                    : Call(f_string, self, other, piece);
    }
    return text;
}

// The byte that continues a UTF-8 form: its low six bits.
Value Continuation(const Value& byte)
{
    return byte & Int64(0x3F);
}

} // namespace

// The time source's callback: the library's frame of maintenance.
//
// 1 function() {
// 2     __typeset_tick();
// 3 }
TWL_SCRIPT(__typeset_tick_callback)
{
    frame.Line(2);
    Call(twl_Script___typeset_tick, self, other);
    return Undefined();
}

//  1 function __typeset_initialize() {
//  2     static _initialized = false;
//  3     if (_initialized) return undefined;
//  4     _initialized = true;
//  5     __typeset_trace("Welcome to Typeset! This is version ", TYPESET_VERSION, ", ", TYPESET_DATE);
//  6     if (!TYPESET_VERBOSE) __typeset_trace("Verbose mode is off, set TYPESET_VERBOSE to <true> to see more information");
//  7     try {
//  8         var _time_source = time_source_create(time_source_global, 1, time_source_units_frames,
//                                                   function() { __typeset_tick(); }, [], -1);
//  9         time_source_start(_time_source);
// 10     } catch (_error) {
// 11         __typeset_trace(_error);
// 12         __typeset_error("Versions earlier than Tarnwick 2022 LTS are not supported");
// 13     }
// 14     __typeset_get_font_directory();
// 15     __typeset_get_state();
// 16     __typeset_get_generator_state();
// 17     __typeset_glyph_data_initialize();
// 18     __typeset_get_font_data_map();
// 19     __typeset_config_colours();
// 20     __typeset_get_buffer_a();
// 21     __typeset_get_buffer_b();
// 22     __typeset_get_anim_properties();
// 23     __typeset_effects_maps_initialize();
// 24     __typeset_typewrite_events_map_initialize();
// 25     __typeset_krutidev_lookup_map_initialize();
// 26     __typeset_krutidev_matra_lookup_map_initialize();
// 27     typeset_anim_reset();
// 28     return undefined;
// 29 }
//
// The callback is unbound, so the time source runs it on the global object: a callback bound to
// the caller would keep an instance that started the library alive for the rest of the game.
TWL_SCRIPT(__typeset_initialize)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__initialized, Bool(false));
    }
    frame.Line(3);
    if (Get(statics, n__initialized)) return Undefined();
    frame.Line(4);
    Set(statics, n__initialized, Bool(true));
    frame.Line(5);
    Trace(self, other, kBanner, TYPESET_VERSION, kBannerDate, TYPESET_DATE);
    frame.Line(6);
    if (!TYPESET_VERBOSE) Trace(self, other, kVerboseOff);
    frame.Line(7);
    Try(
        [&] {
            frame.Line(8);
            const Value timeSource = Call(f_time_source_create, self, other, Real(time_source_global), Real(1),
                                          Real(time_source_units_frames), Method(twl_Script___typeset_tick_callback),
                                          Array(), Real(-1));
            frame.Line(9);
            Call(f_time_source_start, self, other, timeSource);
        },
        [&](const Value& error) {
            frame.Line(11);
            Trace(self, other, error);
            frame.Line(12);
            ReportError(self, other, kVersionTooOld);
        });
    frame.Line(14);
    Call(twl_Script___typeset_get_font_directory, self, other);
    frame.Line(15);
    Call(twl_Script___typeset_get_state, self, other);
    frame.Line(16);
    Call(twl_Script___typeset_get_generator_state, self, other);
    frame.Line(17);
    Call(twl_Script___typeset_glyph_data_initialize, self, other);
    frame.Line(18);
    Call(twl_Script___typeset_get_font_data_map, self, other);
    frame.Line(19);
    Call(twl_Script___typeset_config_colours, self, other);
    frame.Line(20);
    Call(twl_Script___typeset_get_buffer_a, self, other);
    frame.Line(21);
    Call(twl_Script___typeset_get_buffer_b, self, other);
    frame.Line(22);
    Call(twl_Script___typeset_get_anim_properties, self, other);
    frame.Line(23);
    Call(twl_Script___typeset_effects_maps_initialize, self, other);
    frame.Line(24);
    Call(twl_Script___typeset_typewrite_events_map_initialize, self, other);
    frame.Line(25);
    Call(twl_Script___typeset_krutidev_lookup_map_initialize, self, other);
    frame.Line(26);
    Call(twl_Script___typeset_krutidev_matra_lookup_map_initialize, self, other);
    frame.Line(27);
    Call(twl_Script_typeset_anim_reset, self, other);
    frame.Line(28);
    return Undefined();
}

// 1 function __typeset_trace() {
// 2     var _string = "Typeset: ";
// 3     var _i = 0;
// 4     repeat(argument_count) {
// 5         _string += is_real(argument[_i]) ? string_format(argument[_i], 0, 4) : string(argument[_i]);
// 6         ++_i;
// 7     }
// 8     show_debug_message(_string);
// 9 }
TWL_SCRIPT(__typeset_trace)
{
    const Value text = JoinedForLog(frame, self, other, kTracePrefix);
    frame.Line(8);
    ShowDebugMessage_Fast(text);
    return Undefined();
}

//  1 function __typeset_loud() {
//  2     var _string = "Typeset:\n";
//  3     var _i = 0;
//  4     repeat(argument_count) {
//  5         _string += is_real(argument[_i]) ? string_format(argument[_i], 0, 4) : string(argument[_i]);
//  6         ++_i;
//  7     }
//  8     show_debug_message(_string);
//  9     show_message(_string);
// 10 }
TWL_SCRIPT(__typeset_loud)
{
    const Value text = JoinedForLog(frame, self, other, kLoudPrefix);
    frame.Line(8);
    ShowDebugMessage_Fast(text);
    frame.Line(9);
    Call(f_show_message, self, other, text);
    return Undefined();
}

// 1 function __typeset_error() {
// 2     var _string = "";
// 3     var _i = 0;
// 4     repeat(argument_count) { _string += string(argument[_i]); ++_i; }
// 5     show_debug_message("Typeset 8.2.0: " + string_replace_all(_string, "\n", "\n          "));
// 6     show_error("Typeset:\n" + _string + "\n ", true);
// 7 }
TWL_SCRIPT(__typeset_error)
{
    frame.Line(2);
    Value text = kEmpty;
    frame.Line(4);
    for (int i = 0; i < frame.ArgCount(); ++i) text += Call(f_string, self, other, frame.Arg(i));
    frame.Line(5);
    ShowDebugMessage_Fast(kErrorLogPrefix +
                          Call(f_string_replace_all, self, other, text, kLineBreak, kIndentedLineBreak));
    frame.Line(6);
    Call(f_show_error, self, other, kErrorPrefix + text + kErrorSuffix, Bool(true));
    return Undefined();
}

//  1 function __typeset_get_font_directory() {
//  2     static _font_directory = undefined;
//  3     if (_font_directory != undefined) return _font_directory;
//  4     _font_directory = TYPESET_FONT_DIRECTORY;
//  5     if (_font_directory != "") {
//  6         var _last = string_char_at(_font_directory, string_length(_font_directory));
//  7         if ((_last != "\\") && (_last != "/")) _font_directory += "\\";
//  8         __typeset_trace("Using font directory \"", _font_directory, "\"");
//  9     }
// 10     if ((_font_directory != "") && !directory_exists(_font_directory)) {
// 11         __typeset_trace("Warning! Font directory \"" + string(_font_directory) + "\" could not be found in \"" + game_save_id + "\"!");
// 12     }
// 13     return _font_directory;
// 14 }
TWL_SCRIPT(__typeset_get_font_directory)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_directory, Undefined());
    }
    frame.Line(3);
    if (Get(statics, n__font_directory) != Undefined()) return Get(statics, n__font_directory);
    frame.Line(4);
    Value directory = ConfiguredFontDirectory();
    Set(statics, n__font_directory, directory);
    frame.Line(5);
    if (directory != kEmpty) {
        frame.Line(6);
        const Value last = Call(f_string_char_at, self, other, directory,
                                Call(f_string_length, self, other, directory));
        frame.Line(7);
        if (last != kBackslash && last != kSlash) {
            directory += kBackslash;
            Set(statics, n__font_directory, directory);
        }
        frame.Line(8);
        Trace(self, other, kUsingFontDirectory, directory, kQuote);
    }
    frame.Line(10);
    if (directory != kEmpty && !Call(f_directory_exists, self, other, directory)) {
        frame.Line(11);
        Trace(self, other,
              kFontDirectoryMissing + Call(f_string, self, other, directory) + kCouldNotBeFoundIn +
                  GetGlobal(n_game_save_id) + kQuoteBang);
    }
    frame.Line(13);
    return directory;
}

// 1 function __typeset_get_font_data(_name) {
// 2     static _font_data_map = __typeset_get_font_data_map();
// 3     var _data = _font_data_map[? _name];
// 4     if (_data == undefined) __typeset_error("Font \"", _name, "\" not recognised");
// 5     return _data;
// 6 }
// The default font's name before any is set gets, after the message, how to give the game one.
TWL_SCRIPT(__typeset_get_font_data)
{
    const Value name = frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    }
    frame.Line(3);
    const Value data = Call(f_ds_map_find_value, self, other, Get(statics, n__font_data_map), name);
    frame.Line(4);
    if (data == Undefined()) {
        if (name == kFallbackFont)
            ReportError(self, other, kFont, name, kNotRecognised, kFallbackFontMissing);
        else
            ReportError(self, other, kFont, name, kNotRecognised);
    }
    frame.Line(5);
    return data;
}

// 1 function __typeset_process_colour(_value) {
// 2     static _colors_struct = __typeset_config_colours();
// 3     if (!is_string(_value)) return _value;
// 4     if (!variable_struct_exists(_colors_struct, _value)) __typeset_error("Colour \"", _value, "\" not recognised. Please add it to __typeset_config_colours()");
// 5     return (variable_struct_get(_colors_struct, _value) & 0xFFFFFF);
// 6 }
TWL_SCRIPT(__typeset_process_colour)
{
    const Value value = frame.Arg(0);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__colors_struct, Call(twl_Script___typeset_config_colours, self, other));
    }
    frame.Line(3);
    if (!Call(f_is_string, self, other, value)) return value;
    frame.Line(4);
    const Value colours = Get(statics, n__colors_struct);
    if (!Call(f_variable_struct_exists, self, other, colours, value))
        ReportError(self, other, kColour, value, kColourNotRecognised);
    frame.Line(5);
    return Call(f_variable_struct_get, self, other, colours, value) & Int64(0xFFFFFF);
}

// 1 function __typeset_random() {
// 2     static _lcg = date_current_datetime()*100;
// 3     _lcg = (48271*_lcg) mod 2147483647;
// 4     return _lcg / 2147483648;
// 5 }
TWL_SCRIPT(__typeset_random)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__lcg, Call(f_date_current_datetime, self, other) * Real(100));
    }
    frame.Line(3);
    const Value state = (Real(48271) * Get(statics, n__lcg)) % Real(2147483647);
    Set(statics, n__lcg, state);
    frame.Line(4);
    return state / Real(2147483648.0);
}

// 1 function __typeset_array_find_index(_array, _value) {
// 2     var _i = 0;
// 3     repeat(array_length(_array)) {
// 4         if (_array[_i] == _value) return _i;
// 5         ++_i;
// 6     }
// 7     return -1;
// 8 }
TWL_SCRIPT(__typeset_array_find_index)
{
    const Value array = frame.Arg(0);
    const Value value = frame.Arg(1);
    frame.Line(2);
    Value i = Real(0);
    frame.Line(3);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, array)); count > 0; --count) {
        frame.Line(4);
        if (array.At(i) == value) return i;
        frame.Line(5);
        i += Real(1);
    }
    frame.Line(7);
    return Real(-1);
}

//  1 function __typeset_asset_is_krutidev(_asset, _asset_type) {
//  2     var _tags = asset_get_tags(_asset, _asset_type);
//  3     var _i = 0;
//  4     repeat(array_length(_tags)) {
//  5         var _tag = _tags[_i];
//  6         if ((_tag == "typeset krutidev") || (_tag == "Typeset krutidev") || (_tag == "Typeset Krutidev")) return true;
//  7         ++_i;
//  8     }
//  9     return false;
// 10 }
TWL_SCRIPT(__typeset_asset_is_krutidev)
{
    frame.Line(2);
    const Value tags = Call(f_asset_get_tags, self, other, frame.Arg(0), frame.Arg(1));
    // The three tags, in the order they are tested. Made here, not at namespace scope: the
    // references' literals may not be made yet when another file's statics are.
    const Value* const krutidevTags[] = {&kKrutidevTag, &kKrutidevTagCapital, &kKrutidevTagCapitals};
    frame.Line(3);
    Value i = Real(0);
    frame.Line(4);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, tags)); count > 0; --count) {
        frame.Line(5);
        const Value tag = tags.At(i);
        frame.Line(6);
        for (const Value* krutidev : krutidevTags)
            if (tag == *krutidev) return Bool(true);
        frame.Line(7);
        i += Real(1);
    }
    frame.Line(9);
    return Bool(false);
}

//  1 function __typeset_buffer_read_unicode(_buffer) {
//  2     var _value = buffer_read(_buffer, buffer_u8);
//  3     if ((_value & $E0) == $C0) {
//  4         _value  = (_value & $1F) << 6;
//  5         _value += (buffer_read(_buffer, buffer_u8) & $3F);
//  6     } else if ((_value & $F0) == $E0) {
//  7         _value  = (_value & $0F) << 12;
//  8         _value += (buffer_read(_buffer, buffer_u8) & $3F) << 6;
//  9         _value +=  buffer_read(_buffer, buffer_u8) & $3F;
// 10     } else if ((_value & $F8) == $F0) {
// 11         _value  = (_value & $07) << 18;
// 12         _value += (buffer_read(_buffer, buffer_u8) & $3F) << 12;
// 13         _value += (buffer_read(_buffer, buffer_u8) & $3F) <<  6;
// 14         _value +=  buffer_read(_buffer, buffer_u8) & $3F;
// 15     }
// 16     return _value;
// 17 }
Value typeset::BufferReadUnicode(const Value& buffer, Frame* lines)
{
    const auto line = [lines](int number) {
        if (lines) lines->Line(number);
    };
    line(2);
    Value value = BufferReadByte_Fast(buffer);
    line(3);
    // A byte read is an int32 from 0 to 255: one that leads no longer form is the code point as it
    // stands, tested here without the operators' values.
    if (value.Raw()->Kind() == VALUE_INT32) {
        const int64_t lead = value.Raw()->AsInt32();
        if ((lead & 0xE0) != 0xC0 && (lead & 0xF0) != 0xE0 && (lead & 0xF8) != 0xF0) {
            line(16);
            return value;
        }
    }
    if ((value & Int64(0xE0)) == Int64(0xC0)) {
        line(4);
        value = (value & Int64(0x1F)) << Int64(6);
        line(5);
        value += Continuation(BufferReadByte_Fast(buffer));
    } else if ((value & Int64(0xF0)) == Int64(0xE0)) {
        line(7);
        value = (value & Int64(0x0F)) << Int64(12);
        line(8);
        value += Continuation(BufferReadByte_Fast(buffer)) << Int64(6);
        line(9);
        value += Continuation(BufferReadByte_Fast(buffer));
    } else if ((value & Int64(0xF8)) == Int64(0xF0)) {
        line(11);
        value = (value & Int64(0x07)) << Int64(18);
        line(12);
        value += Continuation(BufferReadByte_Fast(buffer)) << Int64(12);
        line(13);
        value += Continuation(BufferReadByte_Fast(buffer)) << Int64(6);
        line(14);
        value += Continuation(BufferReadByte_Fast(buffer));
    }
    line(16);
    return value;
}

TWL_SCRIPT(__typeset_buffer_read_unicode)
{
    return BufferReadUnicode(frame.Arg(0), &frame);
}

//  1 function __typeset_buffer_peek_unicode(_buffer, _offset) {
//  2     var _value = buffer_peek(_buffer, _offset, buffer_u8);
//  3     if ((_value & $E0) == $C0) {
//  4         _value  = (_value & $1F) << 6;
//  5         _value += (buffer_peek(_buffer, _offset+1, buffer_u8) & $3F);
//  6     } else if ((_value & $F0) == $E0) {
//  7         _value  = (_value & $0F) << 12;
//  8         _value += (buffer_peek(_buffer, _offset+1, buffer_u8) & $3F) << 6;
//  9         _value +=  buffer_peek(_buffer, _offset+2, buffer_u8) & $3F;
// 10     } else if ((_value & $F8) == $F0) {
// 11         _value  = (_value & $07) << 18;
// 12         _value += (buffer_peek(_buffer, _offset+1, buffer_u8) & $3F) << 12;
// 13         _value += (buffer_peek(_buffer, _offset+2, buffer_u8) & $3F) <<  6;
// 14         _value +=  buffer_peek(_buffer, _offset+3, buffer_u8) & $3F;
// 15     }
// 16     return _value;
// 17 }
TWL_SCRIPT(__typeset_buffer_peek_unicode)
{
    const Value buffer = frame.Arg(0);
    const Value offset = frame.Arg(1);
    frame.Line(2);
    Value value = BufferPeekByte_Fast(buffer, offset);
    frame.Line(3);
    if ((value & Int64(0xE0)) == Int64(0xC0)) {
        frame.Line(4);
        value = (value & Int64(0x1F)) << Int64(6);
        frame.Line(5);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(1)));
    } else if ((value & Int64(0xF0)) == Int64(0xE0)) {
        frame.Line(7);
        value = (value & Int64(0x0F)) << Int64(12);
        frame.Line(8);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(1))) << Int64(6);
        frame.Line(9);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(2)));
    } else if ((value & Int64(0xF8)) == Int64(0xF0)) {
        frame.Line(11);
        value = (value & Int64(0x07)) << Int64(18);
        frame.Line(12);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(1))) << Int64(12);
        frame.Line(13);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(2))) << Int64(6);
        frame.Line(14);
        value += Continuation(BufferPeekByte_Fast(buffer, offset + Real(3)));
    }
    frame.Line(16);
    return value;
}

//  1 function __typeset_buffer_write_unicode(_buffer, _value) {
//  2     if (_value <= 0x7F) {
//  3         buffer_write(_buffer, buffer_u8, _value);
//  4     } else if (_value <= 0x07FF) {
//  5         buffer_write(_buffer, buffer_u8, 0xC0 | ((_value >> 6) & 0x1F));
//  6         buffer_write(_buffer, buffer_u8, 0x80 | ( _value       & 0x3F));
//  7     } else if (_value <= 0xFFFF) {
//  8         buffer_write(_buffer, buffer_u8, 0xE0 | ((_value >> 12) & 0x0F));
//  9         buffer_write(_buffer, buffer_u8, 0x80 | ((_value >>  6) & 0x3F));
// 10         buffer_write(_buffer, buffer_u8, 0x80 | ( _value        & 0x3F));
// 11     } else if (_value <= 0x1FFFFF) {
// 12         buffer_write(_buffer, buffer_u8, 0xF0 | ((_value >> 18) & 0x07));
// 13         buffer_write(_buffer, buffer_u8, 0x80 | ((_value >> 12) & 0x3F));
// 14         buffer_write(_buffer, buffer_u8, 0x80 | ((_value >>  6) & 0x3F));
// 15         buffer_write(_buffer, buffer_u8, 0x80 | ( _value        & 0x3F));
// 16     }
// 17 }
//
// The four-byte form reaches as far as the decoder does, 21 payload bits; above that nothing is
// written.
TWL_SCRIPT(__typeset_buffer_write_unicode)
{
    const Value buffer = frame.Arg(0);
    const Value value = frame.Arg(1);
    // One continuation byte: 0x80 and six bits of the code point from bit shift up.
    const auto continuation = [&](int64_t shift) {
        BufferWrite_Fast(buffer, Real(buffer_u8), Int64(0x80) | ((value >> Int64(shift)) & Int64(0x3F)));
    };
    frame.Line(2);
    if (value <= Int64(0x7F)) {
        frame.Line(3);
        BufferWrite_Fast(buffer, Real(buffer_u8), value);
    } else if (value <= Int64(0x07FF)) {
        frame.Line(5);
        BufferWrite_Fast(buffer, Real(buffer_u8), Int64(0xC0) | ((value >> Int64(6)) & Int64(0x1F)));
        frame.Line(6);
        continuation(0);
    } else if (value <= Int64(0xFFFF)) {
        frame.Line(8);
        BufferWrite_Fast(buffer, Real(buffer_u8), Int64(0xE0) | ((value >> Int64(12)) & Int64(0x0F)));
        frame.Line(9);
        continuation(6);
        frame.Line(10);
        continuation(0);
    } else if (value <= Int64(0x1FFFFF)) {
        frame.Line(12);
        BufferWrite_Fast(buffer, Real(buffer_u8), Int64(0xF0) | ((value >> Int64(18)) & Int64(0x07)));
        frame.Line(13);
        continuation(12);
        frame.Line(14);
        continuation(6);
        frame.Line(15);
        continuation(0);
    }
    return Undefined();
}

// 1 function __typeset_image_speed_get(_sprite) {
// 2     if (sprite_get_speed_type(_sprite) == spritespeed_framespergameframe) return sprite_get_speed(_sprite);
// 3     return sprite_get_speed(_sprite) / game_get_speed(gamespeed_fps);
// 4 }
TWL_SCRIPT(__typeset_image_speed_get)
{
    const Value sprite = frame.Arg(0);
    frame.Line(2);
    if (Call(f_sprite_get_speed_type, self, other, sprite) == Real(1))
        return Call(f_sprite_get_speed, self, other, sprite);
    frame.Line(3);
    return Call(f_sprite_get_speed, self, other, sprite) / Call(f_game_get_speed, self, other, Real(0));
}

//  1 function __typeset_matrix_inverse(_matrix) {
//  2     var _inv = array_create(16, undefined);
//  3     _inv[ 0] = _matrix[5]*_matrix[10]*_matrix[15] - _matrix[5]*_matrix[11]*_matrix[14] - ... ;
//        (lines 3 to 18: the sixteen cofactors, in the order and with the terms of kCofactors)
// 19     var _det = _matrix[0]*_inv[0] + _matrix[1]*_inv[4] + _matrix[2]*_inv[8] + _matrix[3]*_inv[12];
// 20     if (_det == 0) {
// 21         __typeset_trace("Warning! Determinant of the matrix is zero");
// 22         return _matrix;
// 23     }
// 24     _det = 1 / _det;
// 25     var _i = 0;
// 26     repeat(16) { _inv[_i] *= _det; ++_i; }
// 27     return _inv;
// 28 }
TWL_SCRIPT(__typeset_matrix_inverse)
{
    const Value matrix = frame.Arg(0);
    frame.Line(2);
    Value inverse = Call(f_array_create, self, other, Real(16), Undefined());
    for (int i = 0; i < 16; ++i) {
        frame.Line(3 + i);
        inverse.SetAt(kCofactors[i].element, CofactorOf(matrix, kCofactors[i]));
    }
    frame.Line(19);
    Value determinant = matrix.At(0) * inverse.At(0);
    determinant += matrix.At(1) * inverse.At(4);
    determinant += matrix.At(2) * inverse.At(8);
    determinant += matrix.At(3) * inverse.At(12);
    frame.Line(20);
    if (determinant == Real(0)) {
        frame.Line(21);
        Trace(self, other, kDeterminantZero);
        frame.Line(22);
        return matrix;
    }
    frame.Line(24);
    determinant = Real(1) / determinant;
    frame.Line(26);
    for (int i = 0; i < 16; ++i) inverse.SetAt(i, inverse.At(i) * determinant);
    frame.Line(27);
    return inverse;
}

namespace {

// The file's fifteen functions, in the order its global script binds them.
const MethodMember kFunctions[] = {
    {n___typeset_initialize, twl_Script___typeset_initialize},
    {n___typeset_trace, twl_Script___typeset_trace},
    {n___typeset_loud, twl_Script___typeset_loud},
    {n___typeset_error, twl_Script___typeset_error},
    {n___typeset_get_font_directory, twl_Script___typeset_get_font_directory},
    {n___typeset_get_font_data, twl_Script___typeset_get_font_data},
    {n___typeset_process_colour, twl_Script___typeset_process_colour},
    {n___typeset_random, twl_Script___typeset_random},
    {n___typeset_array_find_index, twl_Script___typeset_array_find_index},
    {n___typeset_asset_is_krutidev, twl_Script___typeset_asset_is_krutidev},
    {n___typeset_buffer_read_unicode, twl_Script___typeset_buffer_read_unicode},
    {n___typeset_buffer_peek_unicode, twl_Script___typeset_buffer_peek_unicode},
    {n___typeset_buffer_write_unicode, twl_Script___typeset_buffer_write_unicode},
    {n___typeset_image_speed_get, twl_Script___typeset_image_speed_get},
    {n___typeset_matrix_inverse, twl_Script___typeset_matrix_inverse},
};
static_assert(std::size(kFunctions) == 15);

} // namespace

// 1 __typeset_initialize();
// 2 __typeset_font_add_all_from_project();
// 3 (the file's fifteen functions, bound to the globals of their names in this order)
TWL_GLOBAL_SCRIPT(__typeset_system)
{
    frame.Line(1);
    Call(twl_Script___typeset_initialize, self, other);
    frame.Line(2);
    Call(twl_Script___typeset_font_add_all_from_project, self, other);
    frame.Line(3);
    BindGlobals(self, kFunctions);
    return Undefined();
}
