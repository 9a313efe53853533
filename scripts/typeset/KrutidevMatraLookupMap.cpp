// The Krutidev matra map (__typeset_get_krutidev_matra_lookup_map): the vowel signs and marks that
// follow a consonant, which the Devanagari stage carries along when it moves a reph behind its
// cluster. Keys are plain code points, every value true; the ASCII colon stands in it for the
// visarga that texts type as a colon.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr double kMatras[] = {58,     0x0901, 0x0902, 0x093E, 0x093F, 0x0940, 0x0941,
                              0x0942, 0x0943, 0x0945, 0x0947, 0x0948, 0x094B, 0x094C};
static_assert(std::size(kMatras) == 14);

} // namespace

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
// 3     var _matras = [58, 2305, 2306, 2366, 2367, 2368, 2369, 2370, 2371, 2373, 2375, 2376, 2379, 2380];
// 4     var _i = 0;
// 5     repeat(array_length(_matras)) { ds_map_set(_map, _matras[_i], true); ++_i; }
// 6 }
TWL_SCRIPT(__typeset_krutidev_matra_lookup_map_initialize)
{
    frame.Line(2);
    const Value map = Call(twl_Script___typeset_get_krutidev_matra_lookup_map, self, other);
    frame.Line(5);
    for (double matra : kMatras) Call(f_ds_map_set, self, other, map, Real(matra), Bool(true));
    return Undefined();
}
