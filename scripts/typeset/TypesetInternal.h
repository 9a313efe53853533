#pragma once
// What the text library's files share: the member names, statics and built-in links its scripts
// use, the message table (every fixed text of the library stands once), and the small forms its
// scripts repeat.
//
// Invariants of the library:
// - It keeps no global state of its own: everything it shares is a singleton, made by a getter on
//   its first call, held in a static of that getter and the same on every later call. Users copy
//   the reference into their own statics on their first call.
// - Containers that users hold that way are emptied in place and never replaced: TypesetCacheState's
//   seven registries, the animation parameter array, the maps.
// - The library holds its text elements through one keep-alive list (TypesetCacheState's
//   __ecache_array) and everything else through weak references; vertex buffers, which the
//   collector does not reclaim, are deleted by the page that made them, by the per-frame sweep
//   once their page is gone, or by typeset_flush_everything.
// - __gc_vbuff_refs and __gc_vbuff_ids are parallel: entry i of one belongs to entry i of the other.
// - Start-up runs once (__typeset_initialize's static _initialized); it starts one frame-unit time
//   source of period 1 that never ends, whose callback runs __typeset_tick once per game step.

#include "script/Kit.h"
#include "typeset/TypesetConfig.h"

namespace typeset {

using namespace twl::literals;

// TypesetState's members, in the order its struct literal sets them.
TWL_NAME(__frames);
TWL_NAME(__default_font);
TWL_NAME(__blink_on_duration);
TWL_NAME(__blink_off_duration);
TWL_NAME(__blink_time_offset);
TWL_NAME(__standard_anim_desync);
TWL_NAME(__standard_anim_desync_to_default);
TWL_NAME(__standard_anim_default);
TWL_NAME(__msdf_anim_desync);
TWL_NAME(__msdf_anim_desync_to_default);
TWL_NAME(__msdf_anim_default);
TWL_NAME(__msdf_thickness_offset);

// TypesetCacheState's registries, in the order its struct literal sets them.
TWL_NAME(__mcache_dict);
TWL_NAME(__mcache_name_array);
TWL_NAME(__ecache_dict);
TWL_NAME(__ecache_array);
TWL_NAME(__ecache_name_array);
TWL_NAME(__gc_vbuff_refs);
TWL_NAME(__gc_vbuff_ids);

// Members of text elements, pages and weak references that the collector and the flush use.
TWL_NAME(__last_drawn);
TWL_NAME(__cache_name);
TWL_NAME(__flushed);
TWL_NAME(__flush);
TWL_NAME(ref);

// Statics, by the names the scripts declare them under.
TWL_NAME(_struct);
TWL_NAME(_map);
TWL_NAME(_array);
TWL_NAME(_buffer);
TWL_NAME(_typeset_state);
TWL_NAME(_cache_state);
TWL_NAME(_ecache_list_index);
TWL_NAME(_ecache_name_index);
TWL_NAME(_mcache_name_index);
TWL_NAME(_vbuff_index);
TWL_NAME(_ecache_array);
TWL_NAME(_ecache_dict);
TWL_NAME(_ecache_name_array);
TWL_NAME(_mcache_dict);
TWL_NAME(_mcache_name_array);
TWL_NAME(_gc_vbuff_refs);
TWL_NAME(_gc_vbuff_ids);
TWL_NAME(_os_is_paused);
TWL_NAME(_initialized);
TWL_NAME(_font_directory);
TWL_NAME(_font_data_map);
TWL_NAME(_colours);
TWL_NAME(_colors_struct);
TWL_NAME(_lcg);
TWL_NAME(_anim_properties);
TWL_NAME(_macros_map);

// The colour table's members, in the order its struct literal sets them.
TWL_NAME(c_aqua);
TWL_NAME(c_black);
TWL_NAME(c_blue);
TWL_NAME(c_dkgray);
TWL_NAME(c_dkgrey);
TWL_NAME(c_fuchsia);
TWL_NAME(c_gray);
TWL_NAME(c_green);
TWL_NAME(c_grey);
TWL_NAME(c_lime);
TWL_NAME(c_ltgray);
TWL_NAME(c_ltgrey);
TWL_NAME(c_maroon);
TWL_NAME(c_navy);
TWL_NAME(c_olive);
TWL_NAME(c_orange);
TWL_NAME(c_purple);
TWL_NAME(c_red);
TWL_NAME(c_silver);
TWL_NAME(c_teal);
TWL_NAME(c_white);
TWL_NAME(c_yellow);
TWL_NAME(c_coquelicot);
TWL_NAME(c_smaragdine);
TWL_NAME(c_xanadu);
TWL_NAME(c_amaranth);

// The globals that hold the library's functions as method values (each file's global script
// sets its own), in the order the files bind them.
TWL_NAME(__typeset_initialize);
TWL_NAME(__typeset_trace);
TWL_NAME(__typeset_loud);
TWL_NAME(__typeset_error);
TWL_NAME(__typeset_get_font_directory);
TWL_NAME(__typeset_get_font_data);
TWL_NAME(__typeset_process_colour);
TWL_NAME(__typeset_random);
TWL_NAME(__typeset_array_find_index);
TWL_NAME(__typeset_asset_is_krutidev);
TWL_NAME(__typeset_buffer_read_unicode);
TWL_NAME(__typeset_buffer_peek_unicode);
TWL_NAME(__typeset_buffer_write_unicode);
TWL_NAME(__typeset_image_speed_get);
TWL_NAME(__typeset_matrix_inverse);
TWL_NAME(__typeset_get_state);
TWL_NAME(__typeset_get_cache_state);
TWL_NAME(__typeset_tick);
TWL_NAME(typeset_flush_everything);
TWL_NAME(__typeset_config_colours);
TWL_NAME(typeset_rgb_to_bgr);
TWL_NAME(__typeset_get_buffer_a);
TWL_NAME(__typeset_get_buffer_b);
TWL_NAME(__typeset_get_anim_properties);
TWL_NAME(typeset_anim_wave);
TWL_NAME(typeset_anim_shake);
TWL_NAME(typeset_anim_rainbow);
TWL_NAME(typeset_anim_wobble);
TWL_NAME(typeset_anim_pulse);
TWL_NAME(typeset_anim_wheel);
TWL_NAME(typeset_anim_cycle);
TWL_NAME(typeset_anim_jitter);
TWL_NAME(typeset_anim_blink);
TWL_NAME(typeset_anim_reset);
TWL_NAME(__typeset_get_effects_map);
TWL_NAME(__typeset_get_effects_slash_map);
TWL_NAME(__typeset_effects_maps_initialize);
TWL_NAME(__typeset_get_macros_map);
TWL_NAME(typeset_add_macro);

// The built-in variable the font directory's warning names.
TWL_NAME(game_save_id);

TWL_FUNCTION(array_create);
TWL_FUNCTION(array_delete);
TWL_FUNCTION(array_length);
TWL_FUNCTION(array_resize);
TWL_FUNCTION(asset_get_tags);
TWL_FUNCTION(buffer_create);
TWL_FUNCTION(ceil);
TWL_FUNCTION(date_current_datetime);
TWL_FUNCTION(directory_exists);
TWL_FUNCTION(ds_map_create);
TWL_FUNCTION(ds_map_exists);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(ds_map_set);
TWL_FUNCTION(game_get_speed);
TWL_FUNCTION(is_method);
TWL_FUNCTION(is_real);
TWL_FUNCTION(is_string);
TWL_FUNCTION(os_is_paused);
TWL_FUNCTION(script_exists);
TWL_FUNCTION(script_get_name);
TWL_FUNCTION(show_error);
TWL_FUNCTION(show_message);
TWL_FUNCTION(sprite_get_speed);
TWL_FUNCTION(sprite_get_speed_type);
TWL_FUNCTION(sqrt);
TWL_FUNCTION(string);
TWL_FUNCTION(string_char_at);
TWL_FUNCTION(string_format);
TWL_FUNCTION(string_length);
TWL_FUNCTION(string_replace_all);
TWL_FUNCTION(time_source_create);
TWL_FUNCTION(time_source_start);
TWL_FUNCTION(typeof);
TWL_FUNCTION(variable_struct_exists);
TWL_FUNCTION(variable_struct_get);
TWL_FUNCTION(variable_struct_get_names);
TWL_FUNCTION(variable_struct_remove);
TWL_FUNCTION(vertex_delete_buffer);
TWL_FUNCTION(weak_ref_alive);

// The runner's constants the scripts name.
constexpr int32_t buffer_u8 = 1;
constexpr double buffer_grow = 1;
constexpr double time_source_global = 0; // the root time source of id 0
constexpr double time_source_units_frames = 1;

// The library's version and release date, as its banner and error log line give them.
inline const twl::Value& TYPESET_VERSION = "8.2.0"_s;
inline const twl::Value& TYPESET_DATE = "2023-01-13"_s;

// The message table. Traces are "Typeset: " and the pieces joined; a loud report "Typeset:\n" and
// the pieces; an error logs "Typeset 8.2.0: " and the pieces (continuation lines indented by ten
// spaces) and raises "Typeset:\n", the pieces and "\n ". Pieces are passed as separate values:
// a name between two pieces is data, never part of a format.
inline const twl::Value& kTracePrefix = "Typeset: "_s;
inline const twl::Value& kLoudPrefix = "Typeset:\n"_s;
inline const twl::Value& kErrorLogPrefix = "Typeset 8.2.0: "_s;
inline const twl::Value& kErrorPrefix = "Typeset:\n"_s;
inline const twl::Value& kErrorSuffix = "\n "_s;
inline const twl::Value& kLineBreak = "\n"_s;
inline const twl::Value& kIndentedLineBreak = "\n          "_s;
inline const twl::Value& kEmpty = ""_s;
inline const twl::Value& kBanner = "Welcome to Typeset! This is version "_s;
inline const twl::Value& kBannerDate = ", "_s;
inline const twl::Value& kVerboseOff = "Verbose mode is off, set TYPESET_VERBOSE to <true> to see more information"_s;
inline const twl::Value& kVerboseOn = "Verbose mode is on"_s;
inline const twl::Value& kVersionTooOld = "Versions earlier than Tarnwick 2022 LTS are not supported"_s;
inline const twl::Value& kUsingFontDirectory = "Using font directory \""_s;
inline const twl::Value& kQuote = "\""_s;
inline const twl::Value& kFontDirectoryMissing = "Warning! Font directory \""_s;
inline const twl::Value& kCouldNotBeFoundIn = "\" could not be found in \""_s;
inline const twl::Value& kQuoteBang = "\"!"_s;
inline const twl::Value& kBackslash = "\\"_s;
inline const twl::Value& kSlash = "/"_s;
inline const twl::Value& kFont = "Font \""_s;
inline const twl::Value& kNotRecognised = "\" not recognised"_s;
inline const twl::Value& kColour = "Colour \""_s;
inline const twl::Value& kColourNotRecognised = "\" not recognised. Please add it to __typeset_config_colours()"_s;
inline const twl::Value& kDeterminantZero = "Warning! Determinant of the matrix is zero"_s;
inline const twl::Value& kMacroNameNotAString = "Macro names should be strings.\n(Input to script was \""_s;
inline const twl::Value& kQuoteClose = "\")"_s;
inline const twl::Value& kInvalidFunction = "Invalid function provided\n(Input datatype was \""_s;
inline const twl::Value& kScriptWithIndex = "Script with asset index "_s;
inline const twl::Value& kDoesNotExist = " doesn't exist\n "_s;
inline const twl::Value& kMacroName = "Warning! Macro name \""_s;
inline const twl::Value& kDefinedAsColour = "\" has already been defined as a colour"_s;
inline const twl::Value& kDefinedAsEffect = "\" has already been defined as an effect"_s;
inline const twl::Value& kDefinedAsTypistEvent = "\" has already been defined as a typist event"_s;
inline const twl::Value& kOverwritingEvent = "Warning! Overwriting event ["_s;
inline const twl::Value& kTiedToInvalidScript = "] tied to <invalid script>"_s;
inline const twl::Value& kTiedTo = "] tied to \""_s;

// The asset tags that mark a Krutidev font, in the order they are tested.
inline const twl::Value& kKrutidevTag = "typeset krutidev"_s;
inline const twl::Value& kKrutidevTagCapital = "Typeset krutidev"_s;
inline const twl::Value& kKrutidevTagCapitals = "Typeset Krutidev"_s;

// The default font's name before any font is set.
inline const twl::Value& kFallbackFont = "typeset_fallback_font"_s;

// The built-in typist events the library defines at start-up.
inline const twl::Value& kEventPause = "pause"_s;
inline const twl::Value& kEventDelay = "delay"_s;
inline const twl::Value& kEventSpeed = "speed"_s;
inline const twl::Value& kEventSpeedEnd = "/speed"_s;

// Reports through the library's three functions: __typeset_trace(pieces...), __typeset_error
// (which does not return to the script) and __typeset_loud.
template <class... A>
void Trace(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___typeset_trace, self, other, pieces...);
}
template <class... A>
void ReportError(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___typeset_error, self, other, pieces...);
}

// The count of repeat (count): converted as a real and truncated toward zero; none below 1.
inline int64_t RepeatCount(const twl::Value& count)
{
    const double real = count.ToReal();
    if (!(real >= 1)) return 0;
    return real < 9223372036854775807.0 ? int64_t(real) : INT64_MAX;
}

// The singletons of the getters whose one statement makes them: static _struct = {} (or
// _map = ds_map_create()) on the first call, returned by every call. Lines 2 and 3 of the getter.
inline twl::Value StructSingleton(twl::Frame& frame)
{
    const twl::Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        twl::Set(statics, n__struct, twl::Struct({}));
    }
    frame.Line(3);
    return twl::Get(statics, n__struct);
}
inline twl::Value MapSingleton(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const twl::Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        twl::Set(statics, n__map, twl::Call(f_ds_map_create, self, other));
    }
    frame.Line(3);
    return twl::Get(statics, n__map);
}

// The global script's binding of a file's functions to the globals of the same names, as method
// values bound to the global object (self), in table order.
template <size_t N>
void BindGlobals(PTObjectBase* self, const twl::MethodMember (&functions)[N])
{
    for (const twl::MethodMember& function : functions)
        twl::SetGlobal(function.name, twl::Method(function.function, self));
}

} // namespace typeset
