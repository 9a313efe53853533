/*
 * Holds message fragments as namespace-wide inline references, so the files that include this
 * header share one definition of each. Most are only pieces: the code that reports joins them with
 * player numbers, counts or type names, so their edge spaces and open quotes or brackets are part
 * of the contract.
 */
#pragma once
// The multiplayer assignment's texts, which its tick and parameter functions share, and the
// parameters' static record.

#include "inputlib/InputInternal.h"

namespace inputlib {

TWL_NAME(_struct);

// Ends inside an open quote, so the verb's name and a closing quote have to follow.
inline const twl::Value& kLeaveVerbPrefix = "INPUT_MULTIPLAYER_LEAVE_VERB \""_s;
inline const twl::Value& kAbortCallbackUndefined =
    "INPUT_MULTIPLAYER_ABORT_CALLBACK has not been defined to a function or script"_s;
inline const twl::Value& kAbortCallbackIllegal = "INPUT_MULTIPLAYER_ABORT_CALLBACK set to an illegal value (typeof="_s;
inline const twl::Value& kAssignmentMoving = "Assignment: Moving player "_s;
// Unlike the disconnected text below, this runs on to a destination, as in "Moving player 2
// (connected) to 1".
inline const twl::Value& kConnectedTo = " (connected) to "_s;
inline const twl::Value& kDisconnectedClose = " (disconnected)"_s;
// Opens a line that one of the next three endings completes, as in "Assignment: Player 1 joined".
inline const twl::Value& kAssignmentPlayer = "Assignment: Player "_s;
inline const twl::Value& kAbortedAssignment = " aborted source assignment"_s;
inline const twl::Value& kJoined = " joined"_s;
inline const twl::Value& kLeft = " left"_s;
inline const twl::Value& kRestoringSourceMode = "Assignment: Restoring source mode "_s;
inline const twl::Value& kInvalidMaximumPlayers = "Invalid maximum player count provided ("_s;
inline const twl::Value& kMaximumTooLarge = "Maximum player count too large ("_s;
// Spaced at both ends to sit between two numbers, as in "5 must not be greater than 4".
inline const twl::Value& kMustNotBeGreaterThan = " must not be greater than "_s;
inline const twl::Value& kInvalidMinimumPlayers = "Invalid minimum player count provided ("_s;
inline const twl::Value& kMinimumLargerThanMaximum = "Minimum player count larger than maximum ("_s;
// A count that is no number passed every comparison and was stored: is_finished then stayed false.
inline const twl::Value& kPlayerCountsMustBe = "Player counts must be numbers (was "_s;
// The adjacent literals join before the suffix applies, giving one value of three lines.
inline const twl::Value& kAssignmentTickRemoved =
    "input_source_assignment_tick() has been removed\nPlease use input_source_mode_set(INPUT_SOURCE_MODE.JOIN) "
    "instead\nYou can call input_multiplayer_set() to define multiplayer behaviour"_s;

} // namespace inputlib
