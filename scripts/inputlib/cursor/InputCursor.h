#pragma once
// What the cursor and mouse functions share: the coordinate spaces, the player's cursor behind
// the player-index check, the all-players form of the setters and the check of a coordinate
// space.
//
// Invariants:
// - A cursor's __coord_space and __input_pointer_coord_space hold 0, 1 or 2 (of whatever numeric
//   kind they were given) once the library is set up: the two setters refuse anything else, so
//   the pointer arrays are only ever read at one of their three entries.
// - The cursor functions do not set the library up; they rely on the start-up having run.

#include "inputlib/InputInternal.h"

namespace inputlib {

// INPUT_COORD_SPACE, the index of each space in the pointer arrays.
constexpr int64_t kCoordSpaceRoom = 0;
constexpr int64_t kCoordSpaceGui = 1;
constexpr int64_t kCoordSpaceDevice = 2;

// A player index left out or undefined is 0.
inline twl::Value PlayerIndexOrZero(const twl::Value& playerIndex)
{
    return playerIndex.IsUndefined() ? twl::Real(0) : playerIndex;
}

// The cursor of the player at the index, once the index has passed the player-index check (whose
// report ends the caller).
inline twl::Value CheckedCursor(PTObjectBase* self, PTObjectBase* other, const twl::Value& playerIndex)
{
    twl::Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    return twl::Get(twl::GetGlobal(n___input_players).At(playerIndex), n___cursor);
}

// The all-players form: with the index all, call runs for each player index in order (the
// function calling itself with that index); true when it did.
template <class F>
bool ForEachPlayerWhenAll(const twl::Value& playerIndex, F&& call)
{
    if (!QuietEqual(playerIndex, twl::Real(kAll))) return false;
    const int32_t count = INPUT_MAX_PLAYERS().ToInt32();
    for (int32_t p = 0; p < count; ++p) call(twl::Real(p));
    return true;
}

// An elastic pulls only while its strength is a number above 0 (undefined and negatives do not).
inline bool ElasticActive(PTObjectBase* self, PTObjectBase* other, const twl::Value& strength)
{
    return bool(twl::Call(f_is_numeric, self, other, strength)) && strength > twl::Real(0);
}

// Whether a coordinate space is one of the three; any other value is reported and refused.
inline bool CoordSpaceAccepted(PTObjectBase* self, PTObjectBase* other, const twl::Value& space)
{
    if (bool(twl::Call(f_is_numeric, self, other, space))) {
        const double number = space.ToReal();
        if (number == double(kCoordSpaceRoom) || number == double(kCoordSpaceGui) ||
            number == double(kCoordSpaceDevice))
            return true;
    }
    ReportError(self, other, kCoordSpaceMustBe, kWas, space, kCloseBracket);
    return false;
}

} // namespace inputlib
