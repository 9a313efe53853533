#pragma once
// What the runner keeps for a rollback game: the frame it simulates (which a restore sets to the
// frame it went back to) and the last confirmed one; whether managed instances are only marked
// for destruction; the guard that keeps managed instances unchanged outside the simulation; and
// the hook that replaces the frame body while a game exists.
//
// A pending destruction is carried out by the room's removal pass once its frame lies below the
// bound (the confirmed frame, or the current frame + 1 when the pass is bound to it): before
// that, a rollback may still bring the instance back.

#include <cstdint>

int64_t Run_GetRollbackFrame();
void Run_SetRollbackFrame(int64_t frame);
// The confirmed frame: pending destructions below it can no longer be rolled back.
int64_t Run_GetRollbackCounter();
void Run_SetRollbackCounter(int64_t frame);

// While set, Instance_Destroy marks managed instances pending destruction with the current frame.
bool Run_RollbackActive();
void Run_SetRollbackActive(bool active);
// Pending destructions not yet carried out.
int32_t Run_RollbackPendingCount();
void Run_AddRollbackPending(int32_t delta);

// While the depth is above 0, managed instances cannot be created, destroyed or written; the
// reason names why. Nesting is allowed.
void ManagedObjectGuard_Raise(const char* reason);
void ManagedObjectGuard_Lower();
int32_t ManagedObjectGuard_Depth();
const char* ManagedObjectGuard_Reason();

// The frame block the frame body hands to the hook and the hook to the frame pieces.
struct RollbackFrameBlock {
    // Set by the input piece when the game is frozen (inactive window): nothing more this frame.
    bool frozen = false;
};
using RollbackFrameHook = void (*)(RollbackFrameBlock* block);
RollbackFrameBlock* Run_GetRollbackState();
// Null removes the hook: the frame body runs as normal again.
void Run_SetFrameHook(RollbackFrameHook hook);
RollbackFrameHook Run_GetFrameHook();

// Everything back to no rollback game (a relaunch, tests).
void RollbackFrame_Reset();
