// The least of the later text layers' functions that start-up and the macros call: each getter
// makes its singleton (an empty struct or map) on its first call and returns it on every later
// one; the table fillers make their singleton and fill nothing yet, except the typist events,
// whose four built-in names the macros refuse. Each later layer replaces its functions here with
// its own file (the generator state with the markup parser, the glyph tables and the Krutidev maps
// with the complex scripts, the font registry and the project's fonts with the fonts, the typist
// events with the typist).

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

// The generator's shared work area (the markup parser's __typeset_class_generator_state).
// 1 function __typeset_get_generator_state() {
// 2     static _struct = {};
// 3     return _struct;
// 4 }
TWL_SCRIPT(__typeset_get_generator_state)
{
    return StructSingleton(frame);
}

// The Unicode tables' struct; __typeset_glyph_data_initialize fills it.
// 1 function __typeset_get_glyph_data() {
// 2     static _struct = {};
// 3     return _struct;
// 4 }
TWL_SCRIPT(__typeset_get_glyph_data)
{
    return StructSingleton(frame);
}

// 1 function __typeset_glyph_data_initialize() {
// 2     var _glyph_data = __typeset_get_glyph_data();
// 3 }
TWL_SCRIPT(__typeset_glyph_data_initialize)
{
    frame.Line(2);
    Call(twl_Script___typeset_get_glyph_data, self, other);
    return Undefined();
}

// The registry of fonts by name; the font loaders add each font under its name.
// 1 function __typeset_get_font_data_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_font_data_map)
{
    return MapSingleton(frame, self, other);
}

// The registration of the project's fonts, which the fonts layer brings; nothing to register yet.
// 1 function __typeset_font_add_all_from_project() {
// 2 }
TWL_SCRIPT(__typeset_font_add_all_from_project)
{
    return Undefined();
}

// The typist events by name: the built-in ones and those typeset_typists_add_event adds.
// 1 function __typeset_get_typewriter_events_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_typewriter_events_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_typewrite_events_map_initialize() {
// 2     var _typewriter_events_map = __typeset_get_typewriter_events_map();
// 3     _typewriter_events_map[? "pause" ] = undefined;
// 4     _typewriter_events_map[? "delay" ] = undefined;
// 5     _typewriter_events_map[? "speed" ] = undefined;
// 6     _typewriter_events_map[? "/speed"] = undefined;
// 7 }
TWL_SCRIPT(__typeset_typewrite_events_map_initialize)
{
    frame.Line(2);
    const Value events = Call(twl_Script___typeset_get_typewriter_events_map, self, other);
    frame.Line(3);
    Call(f_ds_map_set, self, other, events, kEventPause, Undefined());
    frame.Line(4);
    Call(f_ds_map_set, self, other, events, kEventDelay, Undefined());
    frame.Line(5);
    Call(f_ds_map_set, self, other, events, kEventSpeed, Undefined());
    frame.Line(6);
    Call(f_ds_map_set, self, other, events, kEventSpeedEnd, Undefined());
    return Undefined();
}

// The Devanagari-to-Krutidev lookup map and the Krutidev matra map.
// 1 function __typeset_get_krutidev_lookup_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_krutidev_lookup_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_krutidev_lookup_map_initialize() {
// 2     var _map = __typeset_get_krutidev_lookup_map();
// 3 }
TWL_SCRIPT(__typeset_krutidev_lookup_map_initialize)
{
    frame.Line(2);
    Call(twl_Script___typeset_get_krutidev_lookup_map, self, other);
    return Undefined();
}

// 1 function __typeset_get_krutidev_matra_lookup_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_krutidev_matra_lookup_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_krutidev_matra_lookup_map_initialize() {
// 2     var _map = __typeset_get_krutidev_matra_lookup_map();
// 3 }
TWL_SCRIPT(__typeset_krutidev_matra_lookup_map_initialize)
{
    frame.Line(2);
    Call(twl_Script___typeset_get_krutidev_matra_lookup_map, self, other);
    return Undefined();
}
