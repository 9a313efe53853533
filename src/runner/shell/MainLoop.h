#pragma once
// The main loop's frame: measuring it, the wait that keeps the game at its target rate (spent
// deleting dead objects, then sleeping), and under the main lock the audio tick, the graphics
// frame, the frame body and the presentation, then the pending room request.
//
// Invariants: the wait end never lies after the current tick; the budget of a wait is within
// [0, 1 s]; the main lock is held from the audio tick to the room request and never during the
// wait, so window messages pumped while sleeping run outside it.

#include <cstdint>

#include "runner/world/FrameClock.h"
#include "core/Hook.h"

struct RollbackFrameBlock;

// Intervals between the starts of successive frame bodies, for the frame-rate report at the
// end of a run: count, sum, sum of squares, shortest and longest, in microseconds.
struct FrameIntervalStats {
    uint64_t count = 0;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    int64_t shortest = 0;
    int64_t longest = 0;
    int64_t previousStart = -1;

    void Add(int64_t bodyStart);
    double Mean() const;
    double StandardDeviation() const;
};

extern FrameIntervalStats g_FrameIntervals;

// What the frame calls in subsystems that are not part of the runner shell; a null hook is
// skipped, except applyPendingRoomRequest, whose stand-in stops the loop on game end or quit.
struct FrameServices {
    // The audio tick: fades, emitters and the device layer kept in step with the frame.
    Required<void()> audioTick;
    // The input update: last frame's pressed and released states cleared, the pending state
    // merged in; then the pause event.
    Required<void()> inputUpdate;
    // The on-screen virtual keys.
    Optional<void()> drawVirtualKeys;
    // The draw pass of the frame.
    Optional<void()> drawFrame;
    // A queued saved-game load, applied before the input update.
    Required<void()> applyQueuedLoad;
    // True when the main loop must stop (game end or quit).
    Required<bool()> applyPendingRoomRequest;
    // The current room's speed for data files before major version 2; 0 without a room.
    Required<int32_t()> roomSpeed;
    // Whether automatic drawing is on (the present shows the frame).
    Optional<bool()> automaticDraw;
    // The texture load manager's per-frame pump of texture-page loading, before the draw.
    Required<void()> textureLoadUpdate;
    // The video player's per-frame poll, after the draw.
    Required<void()> videoPoll;
    // Services the debugger link: every frame after the room request, and instead of the frame
    // while the runner waits for a debugger to connect.
    Optional<void()> debuggerPoll;

    TWL_HOOK_FIELDS(audioTick, inputUpdate, drawVirtualKeys, drawFrame, applyQueuedLoad, applyPendingRoomRequest,
                    roomSpeed, automaticDraw, textureLoadUpdate, videoPoll, debuggerPoll)
};
FrameServices& MainLoop_Services();

// The run state: 1 while the main loop runs.
extern uint8_t g_RunState;

// min(trunc(max(0, 1,000,000 / rate - work)), 1,000,000), in single precision.
int64_t FramePacing_Budget(int32_t rate, int64_t workMicroseconds);
// The whole number of display refreshes per frame when presentation alone can pace the rate
// (within 0.1 of a whole number from 1 to 4), else 0.
int32_t FramePacing_RefreshMultiple(float refreshRate, int32_t rate);

// One frame; returns the target rate.
int32_t RunFrame();
// The frame body: its pieces in order, or the rollback frame hook in their place while one is set.
void FrameBody();
// Delta time, the render-state flush and a queued load.
void FrameBody_Begin(RollbackFrameBlock* block);
// The input update; false when the game is frozen this frame (inactive window).
bool FrameBody_Input(RollbackFrameBlock* block);
// Texture loads, removal of destroyed instances, the draw pass, scrolling, the video poll and
// the list changes; false when a room request is pending (before or after).
bool FrameBody_Draw(RollbackFrameBlock* block);
// One collector step, unless a room request is pending.
void FrameBody_CollectGarbage(RollbackFrameBlock* block);
// The pending room request applied now; true when it ended the game or quit.
bool FrameBody_ApplyPendingRoomRequest();
// Deletes dead objects for at most the budget; returns the budget left, never below 0.
int64_t ProcessDeferredDeletes(int64_t budgetMicroseconds);

// The frame clocks start now (Run_Start).
void MainLoop_StartClock();
// Back to the start values (a relaunch, tests).
void MainLoop_Reset();
