// The effect tag maps: an effect tag's name to the number of its bit in the markup parser's effect
// flags, one map for the opening tags and one for the closing ones ("/" and the name). Both hold
// each name in lower and in upper case only; they are filled once at start-up and only read after.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The four forms of a name the maps hold, in the order the initialisation writes them.
enum Form { kLower, kSlashLower, kUpper, kSlashUpper };

// The ten effects in the order of their numbers (1 to 10), each name in its four forms.
const Value* const kEffects[][4] = {
    {&"wave"_s, &"/wave"_s, &"WAVE"_s, &"/WAVE"_s},
    {&"shake"_s, &"/shake"_s, &"SHAKE"_s, &"/SHAKE"_s},
    {&"rainbow"_s, &"/rainbow"_s, &"RAINBOW"_s, &"/RAINBOW"_s},
    {&"wobble"_s, &"/wobble"_s, &"WOBBLE"_s, &"/WOBBLE"_s},
    {&"pulse"_s, &"/pulse"_s, &"PULSE"_s, &"/PULSE"_s},
    {&"wheel"_s, &"/wheel"_s, &"WHEEL"_s, &"/WHEEL"_s},
    {&"cycle"_s, &"/cycle"_s, &"CYCLE"_s, &"/CYCLE"_s},
    {&"jitter"_s, &"/jitter"_s, &"JITTER"_s, &"/JITTER"_s},
    {&"blink"_s, &"/blink"_s, &"BLINK"_s, &"/BLINK"_s},
    {&"slant"_s, &"/slant"_s, &"SLANT"_s, &"/SLANT"_s},
};

// One pass of the initialisation: every effect's name in one form, into one map.
void SetAll(PTObjectBase* self, PTObjectBase* other, const Value& map, Form form)
{
    for (size_t i = 0; i < std::size(kEffects); ++i)
        Call(f_ds_map_set, self, other, map, *kEffects[i][form], Real(double(i + 1)));
}

} // namespace

// 1 function __typeset_get_effects_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_effects_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_get_effects_slash_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_effects_slash_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function __typeset_effects_maps_initialize() {
// 2     var _effects_map = __typeset_get_effects_map();
// 3     var _effects_slash_map = __typeset_get_effects_slash_map();
// 4     _effects_map[? "wave"] = 1; _effects_map[? "shake"] = 2; ... _effects_map[? "slant"] = 10;
// 5     _effects_slash_map[? "/wave"] = 1; ... _effects_slash_map[? "/slant"] = 10;
// 6     _effects_map[? "WAVE"] = 1; ... _effects_map[? "SLANT"] = 10;
// 7     _effects_slash_map[? "/WAVE"] = 1; ... _effects_slash_map[? "/SLANT"] = 10;
// 8 }
TWL_SCRIPT(__typeset_effects_maps_initialize)
{
    frame.Line(2);
    const Value effects = Call(twl_Script___typeset_get_effects_map, self, other);
    frame.Line(3);
    const Value slashes = Call(twl_Script___typeset_get_effects_slash_map, self, other);
    frame.Line(4);
    SetAll(self, other, effects, kLower);
    frame.Line(5);
    SetAll(self, other, slashes, kSlashLower);
    frame.Line(6);
    SetAll(self, other, effects, kUpper);
    frame.Line(7);
    SetAll(self, other, slashes, kSlashUpper);
    return Undefined();
}

// 1 __typeset_get_effects_map, __typeset_get_effects_slash_map, __typeset_effects_maps_initialize
//   (the functions above, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_effects_maps)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_effects_map, twl_Script___typeset_get_effects_map},
                       {n___typeset_get_effects_slash_map, twl_Script___typeset_get_effects_slash_map},
                       {n___typeset_effects_maps_initialize, twl_Script___typeset_effects_maps_initialize}});
    return Undefined();
}
