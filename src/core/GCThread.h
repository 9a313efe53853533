#pragma once
// The collector thread ("GC Thread"): frees the members of the dead objects that the sweep hands
// over, paced to the frame but woken by each hand-over (polling for it when hand-overs come
// fast), and the deferral lists it leaves for the main thread.
//
// Invariants:
// - requested rises only on the main thread, done only on the collector thread, and
//   done <= requested. The thread has work while done < requested.
// - While done < requested only the collector thread touches the handed-over batch and the
//   deferral lists; the main thread touches them only after it has seen done catch up (acquire
//   on done, release on requested).
// - No string or array reference count is ever changed on the collector thread. Those counts are
//   plain integers that the main thread changes without a lock, so every string or array a dead
//   object holds — members, slot values, array elements — reaches the main thread through the
//   deferral lists and is released there (GC_ProcessDecrefLists, core/GC.h). The pointee that an
//   owning pointer member holds is still deleted on the thread, so such pointees must not hold
//   strings or arrays of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ValueNodePool.h"

class PTObjectBase;
class RefDynamicArrayOfRValue;
struct RValue;

// A dead object's slot array (or an array's element block), owned by the deferral lists until
// the main thread has released its values and freed it.
struct GCValueBlock {
    RValue* values;
    int32_t count;
};

// What freeing a batch leaves for the main thread. Arrays are deleted only after every value
// has been released: a dead struct may still hold a count on a dead array.
struct GCDeferralLists {
    DeferredFreeLists members;                    // variable-map members (core/ValueNodePool.h)
    std::vector<GCValueBlock> blocks;             // slot arrays and array elements
    std::vector<RefDynamicArrayOfRValue*> arrays; // dead arrays to delete
};

// Starts the thread once (normal priority, named "GC Thread"); later calls do nothing.
void StartGCThread();
// Stops the thread and waits for it (shutdown and tests). A batch still waiting is then freed by
// the main thread at its next wait.
void GCThread_Stop();
bool GCThread_IsRunning();
// True on the collector thread itself.
bool GCThread_IsCurrent();

// Frees one dead object's members into the lists: its value block moves to the lists whole,
// FreeVariables (slot 7) defers the map's strings and arrays, and the object is then deleted
// (kinds 0, 2, 3, 4), goes to the arrays to delete (arrays), or has deleted itself (the other
// derived classes). Runs on either thread, as long as one thread owns lists.
void FreeBatchObject(PTObjectBase* object, GCDeferralLists* lists);

// Main thread, before a sweep: room for that many dead objects, so that the batch does not grow
// (and copy itself) in the middle of the sweep's slices.
void GCThread_ReserveBatch(size_t count);
// Main thread, during a sweep: one more dead object for the next hand-over.
void GCThread_AddDead(PTObjectBase* object);
// Main thread, after the sweep: hands a non-empty batch to the thread (requested + 1); an empty
// one sets the work-time figure to 0. False when there was nothing to hand over.
bool GCThread_HandOver();
// True when done has caught up with requested. With no thread running the main thread frees a
// waiting batch itself here, so a batch never waits for a thread that does not exist.
bool GCThread_Idle();
// Busy-waits until GCThread_Idle.
void GCThread_WaitIdle();
// The same, giving up when the clock reaches deadline (microseconds); true once idle.
bool GCThread_WaitIdleUntil(int64_t deadline);
// Main thread, only while idle: the lists the thread filled, and the end of a hand-over.
GCDeferralLists& GCThread_Deferral();
void GCThread_ClearBatch();

int32_t GCThread_Requested();
int32_t GCThread_Done();
// Microseconds of the thread's last loop iteration ("collection_time").
int32_t GCThread_WorkTime();

// The game-speed timer's frames per second, which the thread paces itself to. It is called on
// the collector thread, so it may read only what is safe to read from there. Until the main loop
// installs it the thread assumes the slowest rate (so its window is 40 ms).
void GCThread_SetFrameRateSource(double (*framesPerSecond)());
// What the installed source gives now; 0 without one.
double GCThread_FrameRate();

// Pacing, one iteration at a time. The frame budget: 1,000,000 / max(1, trunc(fps)).
int64_t GCThread_FrameBudget(double framesPerSecond);
// The work window: min(elapsed, budget, 40,000); elapsed counts as the budget without work.
int64_t GCThread_Window(int64_t budget, int64_t elapsed, bool hasWork);
// How much of the next sleep the thread spends polling for a batch: 250 us while batches come
// less than a millisecond apart on a machine of two processors or more, else none. The interval
// is the time between the last two batches, or since the last one when that is longer.
int64_t GCThread_PollTime(int64_t batchInterval, unsigned processors);
// The next sleep from the previous one and the time left in the window: 0 the first time, then
// 70 % of what is left when the previous sleep exceeds that, else 2 % closer to what is left.
int64_t GCThread_NextSleep(int64_t previous, int64_t remaining, bool first);

#ifdef RUNNER_TEST_BUILD
// Tests only: while held the thread takes no batch, so a test can keep it busy.
void GCThread_HoldForTests(bool hold);
// Tests only: every sleep of the thread lasts this long unless a hand-over or a stop wakes it
// (negative: the pacing decides again).
void GCThread_SetSleepForTests(int64_t microseconds);
#endif
