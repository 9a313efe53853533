#pragma once
// The rollback frame: while a rollback game exists, the frame body is this hook. Each frame it
// polls the back end (session events reach scripts then), feeds it the local input, lets it hand
// back every player's input, runs the game step as one rollback frame (room changes inside it),
// and draws and collects with the simulation's random generator put aside, so the simulation's
// random numbers never mix with those drawn outside it. Managed instances are guarded outside
// the simulation: before the game runs and while it draws.
//
// The frame pieces are the main loop's; they reach this layer through its hook table, filled by
// the wiring.

#include <cstdint>
#include <vector>

#include "core/Hook.h"

struct RollbackFrameBlock;
struct RollbackLocalMember;

// The "other" events of a rollback game: its start (and restart after a room change), and every
// session event.
constexpr int32_t kRollbackStartEvent = 77;
constexpr int32_t kRollbackSessionEvent = 78;

struct RollbackFrameServices {
    Required<void(RollbackFrameBlock*)> begin;
    // False when the game is frozen this frame.
    Required<bool(RollbackFrameBlock*)> input;
    Required<bool(RollbackFrameBlock*)> draw;
    Required<void(RollbackFrameBlock*)> collectGarbage;
    // True when the request ended the game or quit.
    Required<bool()> applyPendingRoomRequest;
    TWL_HOOK_FIELDS(begin, input, draw, collectGarbage, applyPendingRoomRequest)
};
RollbackFrameServices& RollbackFrame_Services();

void Rollback_FrameHook(RollbackFrameBlock* block);
// One simulated frame; false when none was made (no inputs, the game ended, a refused
// synchronisation before a room change, or a room request that ended the game).
bool Rollback_AdvanceFrame();
void Rollback_CreatePlayerObjects();
// Whether a player object is this machine's own differs between machines, so "player_local" stays
// out of the saved state: the members to leave out of the records, and after a load the variable
// put back on every player object (a player object made again from its record has none).
std::vector<RollbackLocalMember> Rollback_LocalMembers();
void Rollback_RestoreLocalMembers();
// Warnings for persistent managed instances that hold references to instances of no room.
void Rollback_CheckPersistentReferences();
void Rollback_SetPlayerStatus(int32_t player, const char* status);
// The time sync's wait: until then (Clock_Microseconds) frames only collect garbage; 0 none.
void RollbackFrame_SetWaitUntil(int64_t microseconds);
int64_t RollbackFrame_WaitUntil();

// A new struct {num_players, player_id, first_start} as the event parameter, then the "other"
// event 77 on every instance with rollback_event_id 0.
void Rollback_RaiseStartEvent(bool firstStart);

// No rollback game, nothing kept: the run's end (a relaunch, tests).
void Rollback_FreeRun();

// The guard raised for a scope with its reason.
class ManagedObjectGuardScope {
public:
    explicit ManagedObjectGuardScope(const char* reason);
    ~ManagedObjectGuardScope();
    ManagedObjectGuardScope(const ManagedObjectGuardScope&) = delete;
    ManagedObjectGuardScope& operator=(const ManagedObjectGuardScope&) = delete;
};
