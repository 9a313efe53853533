/*
 * Keeps the rollback values in one process-wide record that free functions read and write
 * directly, with no locking, so callers must stay on one thread or synchronise themselves.
 */
#include "runner/world/RollbackFrame.h"

#include <algorithm>
#include <string>

namespace {

struct RollbackRunState {
    int64_t frame = 0;
    int64_t counter = 0;
    bool active = false;
    int32_t pending = 0;
    int32_t guardDepth = 0;
    std::string guardReason = "No error";
    RollbackFrameBlock block;
    RollbackFrameHook hook = nullptr;
};

RollbackRunState& State()
{
    // Built on the first call, so other static initialisers can use it.
    static RollbackRunState state;
    return state;
}

} // namespace

int64_t Run_GetRollbackFrame()
{
    return State().frame;
}

void Run_SetRollbackFrame(int64_t frame)
{
    State().frame = frame;
}

int64_t Run_GetRollbackCounter()
{
    return State().counter;
}

void Run_SetRollbackCounter(int64_t frame)
{
    State().counter = frame;
}

bool Run_RollbackActive()
{
    return State().active;
}

void Run_SetRollbackActive(bool active)
{
    State().active = active;
}

int32_t Run_RollbackPendingCount()
{
    return State().pending;
}

void Run_AddRollbackPending(int32_t delta)
{
    // Clamped at zero: a count of 1 with delta -3 gives 0, not -2.
    State().pending = std::max(0, State().pending + delta);
}

void ManagedObjectGuard_Raise(const char* reason)
{
    // A nested raise replaces the outer reason, and lowering does not bring it back.
    State().guardReason = reason != nullptr ? reason : "No error";
    ++State().guardDepth;
}

void ManagedObjectGuard_Lower()
{
    if (State().guardDepth > 0) --State().guardDepth;
}

int32_t ManagedObjectGuard_Depth()
{
    return State().guardDepth;
}

const char* ManagedObjectGuard_Reason()
{
    // The pointer is good only until the next raise or reset changes the string.
    return State().guardReason.c_str();
}

RollbackFrameBlock* Run_GetRollbackState()
{
    return &State().block;
}

void Run_SetFrameHook(RollbackFrameHook hook)
{
    State().hook = hook;
}

RollbackFrameHook Run_GetFrameHook()
{
    return State().hook;
}

void RollbackFrame_Reset()
{
    // Assigns in place, so block pointers already handed out stay valid.
    State() = RollbackRunState{};
}
