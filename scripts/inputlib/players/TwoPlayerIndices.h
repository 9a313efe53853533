#pragma once
// The player-index check of the functions that take two players (the copy's source and
// destination, the swap's A and B): the library's check, with the index named in its messages.

#include "inputlib/InputInternal.h"

namespace inputlib {

inline const twl::Value& kInvalidSourcePlayerIndex = "Invalid source player index provided ("_s;
inline const twl::Value& kSourcePlayerIndexTooLarge = "Source player index too large ("_s;
inline const twl::Value& kInvalidDestinationPlayerIndex = "Invalid destination player index provided ("_s;
inline const twl::Value& kDestinationPlayerIndexTooLarge = "Destination player index too large ("_s;
inline const twl::Value& kInvalidPlayerIndexA = "Invalid player index A provided ("_s;
inline const twl::Value& kPlayerIndexATooLarge = "Player index A too large ("_s;
inline const twl::Value& kInvalidPlayerIndexB = "Invalid player index B provided ("_s;
inline const twl::Value& kPlayerIndexBTooLarge = "Player index B too large ("_s;

// A value that is no number, and NaN, are refused as invalid, as the one-player check refuses
// them; the report ends the caller.
inline void VerifyNamedPlayerIndex(PTObjectBase* self, PTObjectBase* other, const twl::Value& index,
                                   const twl::Value& invalid, const twl::Value& tooLarge)
{
    if (!twl::Call(f_is_numeric, self, other, index) || twl::Call(f_is_nan, self, other, index) ||
        index < twl::Real(0)) {
        ReportError(self, other, invalid, index, kCloseBracket);
    } else if (index >= INPUT_MAX_PLAYERS()) {
        ReportError(self, other, tooLarge, index, kMustBeLessThan, INPUT_MAX_PLAYERS(), kIncreaseMaxPlayers);
    }
}

} // namespace inputlib
