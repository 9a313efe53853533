#pragma once
// The player's settings records, read in two passes: a check of the whole record, which reports
// the first fault it finds and changes nothing, then the write of what the check passed. Saved
// settings come back from outside the program, so a record bad in any member leaves the player
// as it was.
//
// Invariants of a checked record (what the checks hand to the writes):
// - A checked profile holds, for each basic verb in order, an array of INPUT_MAX_ALTERNATE_BINDINGS
//   binding records that a binding's __import takes without a report or a trace: each is the
//   export of a fresh binding that imported the record's entry (its own checks, legacy constants
//   replaced, a non-struct entry emptied, with their traces, once).
// - A checked player record holds the checked profiles by name, the axis thresholds as new
//   structs of finite mini and maxi, and the gyro and strengths only where the record has them:
//   gyro axes whole numbers from 0 to 2, sensitivities and strengths finite numbers.

#include "inputlib/InputInternal.h"

namespace inputlib {

// The JSON built-ins the records go through.
TWL_FUNCTION(json_stringify);
TWL_FUNCTION(json_parse);

// The records' messages.
inline const twl::Value& kMustBeValidJson = "Input must be valid JSON (typeof="_s;
inline const twl::Value& kDataIsMissingVerb = " data is missing verb \""_s;
inline const twl::Value& kJsonMalformedPlayer = "JSON malformed, player "_s;
inline const twl::Value& kShouldHave = "\" should have "_s;
inline const twl::Value& kAlternateBindingsButItHad = " alternate bindings, but it had "_s;
inline const twl::Value& kProfilesCorrupted = " profiles are corrupted"_s;
inline const twl::Value& kThresholdsCorrupted = " gamepad axis thresholds are corrupted"_s;
inline const twl::Value& kGyroCorrupted = " gyro parameters are corrupted"_s;
inline const twl::Value& kVibrationStrengthCorrupted = " vibration strength is corrupted"_s;
inline const twl::Value& kTriggerStrengthCorrupted = " trigger effect strength is corrupted"_s;
inline const twl::Value& kWarningPlayer = "Warning! Player "_s;
inline const twl::Value& kGyroNotFound = " gyro parameters not found, using defaults"_s;
inline const twl::Value& kVibrationStrengthNotFound = " vibration strength not found, defaulting to "_s;
inline const twl::Value& kTriggerStrengthNotFound = " trigger effect strength not found, defaulting to "_s;
inline const twl::Value& kVerifyFailed = "input_player_verify() failed with the following error: "_s;

// The profile's data (JSON text or a record) parsed and checked whole for the player, with the
// messages of the profile import; the checked profile.
twl::Value CheckedProfileData(PTObjectBase* self, PTObjectBase* other, const twl::Value& player, const twl::Value& data,
                              const twl::Value& profileName);
// The checked profile written into the player's profile of that name, which is ensured first;
// the bindings change in place.
void WriteProfile(PTObjectBase* self, PTObjectBase* other, const twl::Value& player, const twl::Value& profileName,
                  const twl::Value& checked);

// The player's settings data (JSON text or a record) parsed and checked whole, with the messages
// of the player import; the checked record.
twl::Value CheckedPlayerData(PTObjectBase* self, PTObjectBase* other, const twl::Value& player, const twl::Value& data);
// The checked record written into the player, with the traces of the members it lacks.
void WritePlayerRecord(PTObjectBase* self, PTObjectBase* other, const twl::Value& player, const twl::Value& checked);

} // namespace inputlib
