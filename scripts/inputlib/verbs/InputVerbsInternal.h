#pragma once
// What the verb functions beyond the seven checks share: the members of the chord and combo
// definitions and states, the phase records and the accessibility functions' messages, and the
// built-ins they call. The chord and combo verbs live beside the basic verbs in every player's
// __verb_state_dict; a name is a basic verb, a chord or a combo, never two of them.

#include "inputlib/InputInternal.h"

namespace inputlib {

// A chord's definition and a player's state of it.
TWL_NAME(__max_time_between_presses);
TWL_NAME(__verb_array);
TWL_NAME(__start_time);
TWL_NAME(__state);

// A combo's definition, its phase records and its builders.
TWL_NAME(__default_timeout);
TWL_NAME(__phase_array);
TWL_NAME(__type);
TWL_NAME(__timeout);
TWL_NAME(__verb);
TWL_NAME(__ensure_verb_is_basic_or_chord);
TWL_NAME(timeout);
TWL_NAME(press_or_release);
TWL_NAME(hold);

// The runtime's null pointer, which the chord maker takes for a time limit left out.
TWL_NAME(pointer_null);

TWL_FUNCTION(point_direction);
TWL_FUNCTION(dot_product);

// The phase types a combo's builders write.
constexpr int64_t kPhasePress = 0;
constexpr int64_t kPhaseRelease = 1;
constexpr int64_t kPhasePressOrRelease = 2;
constexpr int64_t kPhaseHold = 3;

// The chord state machine's states.
constexpr double kChordIdle = 0;
constexpr double kChordCollecting = 1;
constexpr double kChordOn = 2;
constexpr double kChordSpent = 3;

inline const twl::Value& kStateQuote = "State \""_s;
inline const twl::Value& kLeftVerbNotRecognised = "Left verb not recognised ("_s;
inline const twl::Value& kRightVerbNotRecognised = "Right verb not recognised ("_s;
inline const twl::Value& kUpVerbNotRecognised = "Up verb not recognised ("_s;
inline const twl::Value& kDownVerbNotRecognised = "Down verb not recognised ("_s;
// A delay of 0 or less would divide by zero, one that is no number compare with nothing.
inline const twl::Value& kRepeatDelayMustBe = "Repeat delay must be a number greater than 0 ("_s;
inline const twl::Value& kRepeatPredelayMustBe = "Repeat predelay must be a number ("_s;
// A chord of a verb no player has would read that verb's state at every tick, from the library's
// tick; it is refused where it is made, in the combo builder's words.
inline const twl::Value& kNotFoundAsVerbOrChord = "\" not found either as a basic verb or a chord"_s;
inline const twl::Value& kDefineVerbsBeforeCombos = ". Please define verbs and chords before combos"_s;
inline const twl::Value& kCombosOnlyAccept =
    "Combos only accept basic verbs and chords when defining phases. Combo \""_s;
inline const twl::Value& kCannotBeUsed = "\" cannot be used"_s;
inline const twl::Value& kNoPhasesForTimeout =
    "Cannot change the timeout for previous phase, no phases have been added"_s;
inline const twl::Value& kComboNotRecognised = "Combo not recognised ("_s;

} // namespace inputlib
