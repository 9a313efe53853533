#pragma once
// What the Krutidev maps and the Devanagari stage share: the key form of the lookup map and the
// codes the stage names.
//
// A lookup key packs a run of one to four code points, 16 bits each, the run's first code point
// in the lowest 16 bits; every code point of the table is below 0x10000, and the field value
// 0xFFFF (the stage's end marker, and what a converted code packs as) is in no key.

#include "typeset/TypesetInternal.h"

namespace typeset {

// The Devanagari stage's statics.
TWL_NAME(_krutidev_lookup_map);
TWL_NAME(_krutidev_matra_lookup_map);

// The key of the run's first count code points.
inline int64_t Krutidev_PackRun(const uint16_t* run, int count)
{
    int64_t key = 0;
    for (int k = count - 1; k >= 0; --k) key = (key << 16) | int64_t(run[k]);
    return key;
}

// False when no key of length count (1 to 4) can be the key given: some code point of it stands at
// that place in no key of that length. A quick test before a lookup of the map, which it never
// answers for; made from the table itself.
bool Krutidev_MayBeKey(uint64_t key, int count);

} // namespace typeset
