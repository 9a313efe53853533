// The least of the later text layers' functions that start-up, the font sweep and the model call:
// each getter makes its singleton (an empty map) on its first call and returns it on every later
// one; the table fillers make their singleton and fill nothing yet; the MSDF loader loads nothing;
// the Devanagari stage rewrites nothing. Each later layer replaces its functions here with its own
// file (the Krutidev maps and the Devanagari stage with the complex scripts, the MSDF loader with
// the MSDF fonts).

#include "typeset/ModelInternal.h"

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

// Generator stage 3, which rewrites Devanagari for Krutidev fonts; with the Krutidev maps still
// empty there is nothing to rewrite.
// 1 function __typeset_gen_3_devanagari() {
// 2 }
TWL_SCRIPT(__typeset_gen_3_devanagari)
{
    return Undefined();
}

// 1 __typeset_gen_3_devanagari (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_3_devanagari)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_3_devanagari, twl_Script___typeset_gen_3_devanagari}});
    return Undefined();
}
