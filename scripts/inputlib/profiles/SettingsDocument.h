#pragma once
// The settings document of input_system_export, _import and _verify: its member names, its
// messages, and the import's two passes. A saved document comes back from outside the program, so
// the import checks the whole document (its own members, then every player's record through the
// players' checking pass) and reports the first fault before anything changes; only a document
// that passes resets the players and is written.
//
// Invariants of a checked document (what the check hands to the write):
// - accessibility holds momentary_state and cooldown_state as the document has them (undefined
//   when absent; otherwise a boolean or a finite number) and momentary_verbs and cooldown_verbs as
//   arrays of strings;
// - mouse holds capture (as the switches) and sensitivity (undefined or a finite number);
// - players holds one checked player record per player (PlayerRecords.h), in player order.

#include "inputlib/players/PlayerRecords.h"

namespace inputlib {
namespace document {

TWL_NAME(accessibility);
TWL_NAME(momentary_state);
TWL_NAME(momentary_verbs);
TWL_NAME(cooldown_state);
TWL_NAME(cooldown_verbs);
TWL_NAME(mouse);

inline const twl::Value& kAccessibilityMissing = "Accessibility settings are missing from JSON"_s;
inline const twl::Value& kMomentaryVerbsCorrupted = "Momentary toggle verbs are corrupted"_s;
inline const twl::Value& kCooldownVerbsCorrupted = "Cooldown verbs are corrupted"_s;
inline const twl::Value& kMouseMissing = "Mouse settings are missing from JSON"_s;
inline const twl::Value& kPlayersMissing = "Player settings are missing from JSON"_s;
inline const twl::Value& kLengthMismatchFound = "Player settings length mismatch\nFound "_s;
inline const twl::Value& kPlayersInJsonExpecting = " players in JSON but we are expecting "_s;
inline const twl::Value& kPlayersClose = " players"_s;
// A switch or the sensitivity that the tick could not read (a string, a struct, NaN).
inline const twl::Value& kAccessibilityCorrupted = "Accessibility settings are corrupted"_s;
inline const twl::Value& kMouseCorrupted = "Mouse settings are corrupted"_s;

} // namespace document

// The settings document (JSON text or a tree) parsed and checked whole, with the messages of the
// system import in its order; the checked document.
twl::Value CheckedSettingsDocument(PTObjectBase* self, PTObjectBase* other, const twl::Value& json);
// The checked document applied: every player reset, the accessibility and mouse-capture settings
// taken, each player's record written.
void WriteSettingsDocument(PTObjectBase* self, PTObjectBase* other, const twl::Value& checked);

} // namespace inputlib
