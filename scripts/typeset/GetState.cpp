// __typeset_get_state: TypesetState, the library's clock and its library-wide drawing settings.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

//  1 function __typeset_get_state() {
//  2     static _struct = {
//  3         __frames: 0,
//  4         __default_font: "typeset_fallback_font",
//  5         __blink_on_duration: 50,
//  6         __blink_off_duration: 50,
//  7         __blink_time_offset: 0,
//  8         __standard_anim_desync: false,
//  9         __standard_anim_desync_to_default: false,
// 10         __standard_anim_default: false,
// 11         __msdf_anim_desync: false,
// 12         __msdf_anim_desync_to_default: false,
// 13         __msdf_anim_default: false,
// 14         __msdf_thickness_offset: 0,
// 15     };
// 16     return _struct;
// 17 }
TWL_SCRIPT(__typeset_get_state)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__struct,
            Struct({{n___frames, Real(0)},
                    {n___default_font, kFallbackFont},
                    {n___blink_on_duration, Real(50)},
                    {n___blink_off_duration, Real(50)},
                    {n___blink_time_offset, Real(0)},
                    {n___standard_anim_desync, Bool(false)},
                    {n___standard_anim_desync_to_default, Bool(false)},
                    {n___standard_anim_default, Bool(false)},
                    {n___msdf_anim_desync, Bool(false)},
                    {n___msdf_anim_desync_to_default, Bool(false)},
                    {n___msdf_anim_default, Bool(false)},
                    {n___msdf_thickness_offset, Real(0)}}));
    }
    frame.Line(16);
    return Get(statics, n__struct);
}

// 1 __typeset_get_state (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_get_state)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_state, twl_Script___typeset_get_state}});
    return Undefined();
}
