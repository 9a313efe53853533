// The least of the later text layers' functions that start-up, the macros, the font sweep and the
// markup parser call: each getter makes its singleton (an empty map) on its first call and returns
// it on every later one; the table fillers make their singleton and fill nothing yet, except the
// typist events, whose four built-in names the macros refuse; the MSDF loader loads nothing; the
// typist event is the record its constructor makes. Each later layer replaces its functions here
// with its own file (the Krutidev maps with the Devanagari stage, the MSDF loader with the MSDF
// fonts, the typist events, the event record and the external sounds with the typist).

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

// The MSDF font loader, which the fonts' MSDF layer brings: the sweep hands it every sprite tagged
// as an MSDF font; it loads nothing yet.
// 1 function __typeset_font_add_msdf_from_project(_sprite) {
// 2 }
TWL_SCRIPT(__typeset_font_add_msdf_from_project)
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

// The sounds typeset_external_sound_add registers under their aliases.
// 1 function __typeset_get_external_sound_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_external_sound_map)
{
    return MapSingleton(frame, self, other);
}

// A typist event: the parser's EVENT rows carry one; the typist gives it its position.
// 1 function __typeset_class_event(_name, _data) constructor {
// 2     position = undefined;
// 3     name = _name;
// 4     data = _data;
// 5 }
TWL_CONSTRUCTOR(__typeset_class_event)
{
    const Value name = frame.Arg(0);
    const Value data = frame.Arg(1);
    frame.Line(2);
    Set(self, n_position, Undefined());
    frame.Line(3);
    Set(self, n_name, name);
    frame.Line(4);
    Set(self, n_data, data);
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
