#include "core/GCThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/MemberFetch.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/ReservedArray.h"
#include "core/RValue.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

// Why defer instead of making the counts atomic: string and array counts change on every value
// copy and release, inline, many millions of times a frame; an atomic read-modify-write there
// would tax the whole runtime to save the main thread a short list walk per collection. The
// thread therefore never releases a string or an array. It still does the bulk of the work
// (emptying variable maps, returning nodes, deleting derived objects); what it hands back is a
// list of pointers that the main thread walks once, after the thread has finished the batch.
//
// The two counters are the whole protocol. The main thread fills the batch and publishes its
// size before it raises requested (release); the thread reads requested (acquire), frees the
// batch into the deferral lists, then raises done (release); the main thread reads done
// (acquire) before it touches any of it. Neither side waits on a lock for the other's work.
//
// Between iterations the thread sleeps as its pacing says, but a hand-over wakes it: a batch
// that waited out the sleep (up to 28 ms with no frame rate known) held up the next sweep, and
// when frames came faster than that the garbage grew from collection to collection without
// bound. The wake takes a lock only to be sure the sleeping thread sees it. The sleep is a wait
// on real time, not through the clock source: a test's fake clock never has to move for it.
//
// Waking a thread that sleeps in the kernel took 60-160 us on the machines we measured, longer
// than a whole frame of a game that runs unpaced. When batches come that fast, the thread spends
// the first part of its sleep polling the counters instead, on its own core, so the next batch is
// taken at once; at a game's frame rate batches come milliseconds apart and it never polls.
//
// The thread is stopped and joined at shutdown (and in tests) rather than left to die with the
// process: a thread still reading the clock while static destructors run would read freed clock
// state.

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr int64_t kMaxWindow = 40'000;
constexpr double kSleepShare = 0.7;
constexpr double kSleepApproach = 0.02;
constexpr int64_t kFastHandOvers = 1'000;
constexpr int64_t kMostPoll = 250;

struct ThreadState {
    Thread thread;
    bool started = false; // main thread only
    std::atomic<int32_t> requested{0};
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> workTime{0};
    std::atomic<size_t> handedOver{0};
    std::atomic<double (*)()> framesPerSecond{nullptr};
    std::atomic<bool> held{false};
    std::mutex wakeLock;
    std::condition_variable wake;
#ifdef RUNNER_TEST_BUILD
    std::atomic<int64_t> sleepForTests{-1};
#endif
    // Grows in place: as a vector it was reallocated, its old block given back, inside the step
    // that begins the sweep (up to a millisecond at a hundred thousand objects).
    ReservedArray<PTObjectBase*> batch{kObjectTableMostEntries};
    size_t batchCount = 0;
    GCDeferralLists deferral;
};

ThreadState& State()
{
    // Never destroyed: the pending batch and lists outlive every static that might still free
    // objects at exit.
    static ThreadState* state = new ThreadState;
    return *state;
}

thread_local bool t_isCollector = false;

bool IsRecycledKind(int32_t kind)
{
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_SCRIPTREF ||
           kind == OBJECT_KIND_PROPERTY;
}

void MoveValueBlock(PTObjectBase* object, GCDeferralLists* lists)
{
    if (object->m_kind == OBJECT_KIND_ARRAY) {
        auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
        if (array->m_items) lists->blocks.push_back({array->m_items, array->m_length});
        array->m_items = nullptr;
        array->m_length = 0;
        return;
    }
    if (object->m_slots) lists->blocks.push_back({object->m_slots, object->m_slotCount});
    object->m_slots = nullptr;
    object->m_slotCount = 0;
    object->m_slotCapacity = 0;
}

// Both loads acquire: the thread needs the main thread's batch (published before requested),
// the main thread needs the thread's lists (published before done).
bool HasWork(const ThreadState& state)
{
    return state.done.load(std::memory_order_acquire) < state.requested.load(std::memory_order_acquire);
}

// The batch comes in table order, mostly the order its objects lie in memory, and freeing one
// writes its object, map and entries: each level is asked for this many objects apart, ahead of
// the one being freed (a batch of a million dead structs took 50-130 ms without, 30-60 ms with).
constexpr int32_t kBatchAhead = 8;

void FreeHandedOverBatch(ThreadState& state)
{
    const size_t count = state.handedOver.load(std::memory_order_relaxed);
    PTObjectBase* const* batch = state.batch.Data();
    for (size_t i = 0; i < count; ++i) {
        MemberFetch_Ahead<1>(
            [&](int32_t ahead) { return i + size_t(ahead) < count ? batch[i + size_t(ahead)] : nullptr; }, kBatchAhead);
        FreeBatchObject(batch[i], &state.deferral);
    }
    state.done.fetch_add(1, std::memory_order_release);
}

bool StopRequested(Thread* thread)
{
    MutexGuard guard(thread->m_termMutex);
    return thread->m_stopRequested.load();
}

void Wake(ThreadState& state)
{
    // Taken and dropped so that a thread between its look at the counters and its wait has
    // reached the wait before the notification goes out.
    {
        std::lock_guard<std::mutex> guard(state.wakeLock);
    }
    state.wake.notify_one();
}

bool ShouldWake(const ThreadState& state, Thread* thread)
{
    return (HasWork(state) && !state.held.load()) || StopRequested(thread);
}

// Polls for up to poll of the sleep's microseconds (see the top of the file); true when woken.
bool PollUnlessWoken(const ThreadState& state, Thread* thread, int64_t poll)
{
    if (poll <= 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(poll);
    do {
        if (ShouldWake(state, thread)) return true;
        for (int spin = 0; spin < 16; ++spin) Thread_Pause();
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Sleeps for the pacing's microseconds, or until there is a batch to free or the thread is to
// stop; the first poll microseconds of it awake. Without a batch just freed there is nothing to
// pace: the thread then sleeps until a hand-over or the stop wakes it, however long that takes,
// so an idle collector costs no wake-ups.
void SleepUnlessWoken(ThreadState& state, Thread* thread, int64_t microseconds, int64_t poll, bool untilWoken)
{
#ifdef RUNNER_TEST_BUILD
    if (const int64_t forced = state.sleepForTests.load(); forced >= 0) microseconds = forced;
#endif
    if (microseconds <= 0 && !untilWoken) return;
    if (!untilWoken) poll = std::min(poll, microseconds);
    if (PollUnlessWoken(state, thread, poll)) return;
    std::unique_lock<std::mutex> guard(state.wakeLock);
    const auto woken = [&] { return ShouldWake(state, thread); };
    if (untilWoken)
        state.wake.wait(guard, woken);
    else
        state.wake.wait_for(guard, std::chrono::microseconds(microseconds - poll), woken);
}

int GCThreadMain(Thread* thread)
{
    t_isCollector = true;
    ThreadState& state = State();
    const unsigned processors = std::thread::hardware_concurrency();
    bool first = true;
    bool slept = false;
    int64_t previousStart = 0;
    int64_t sleep = 0;
    int64_t lastBatch = 0;
    int64_t batchInterval = INT64_MAX;
    while (!StopRequested(thread)) {
        const int64_t now = Clock_Microseconds();
        const bool hasWork = HasWork(state) && !state.held.load();
        if (hasWork) {
            batchInterval = lastBatch > 0 ? now - lastBatch : INT64_MAX;
            lastBatch = now;
        }
        int64_t deadline = 0;
        const bool hasDeadline = !first;
        if (hasDeadline) {
            const int64_t budget = GCThread_FrameBudget(GCThread_FrameRate());
            deadline = now + GCThread_Window(budget, now - previousStart, hasWork);
        }
        first = false;
        previousStart = now;
        if (hasWork) FreeHandedOverBatch(state);
        if (hasDeadline) {
            const int64_t after = Clock_Microseconds();
            state.workTime.store(int32_t(after - now));
            sleep = GCThread_NextSleep(sleep, deadline - after, !slept);
            slept = true;
            // Once batches stop coming, the time since the last one says so.
            const int64_t apart = std::max(batchInterval, after - lastBatch);
            SleepUnlessWoken(state, thread, sleep, GCThread_PollTime(apart, processors), !hasWork);
        }
    }
    return 0;
}

} // namespace

void StartGCThread()
{
    ThreadState& state = State();
    if (state.started) return;
    state.thread.m_stopRequested = false;
    state.started = state.thread.Start(GCThreadMain, 0, "GC Thread", kThreadPriorityNormal);
}

void GCThread_Stop()
{
    ThreadState& state = State();
    if (!state.started) return;
    {
        MutexGuard guard(state.thread.m_termMutex);
        state.thread.m_stopRequested = true;
    }
    Wake(state);
    state.thread.Join();
    state.started = false;
}

bool GCThread_IsRunning()
{
    return State().started;
}

bool GCThread_IsCurrent()
{
    return t_isCollector;
}

void FreeBatchObject(PTObjectBase* object, GCDeferralLists* lists)
{
    const int32_t kind = object->m_kind;
    MoveValueBlock(object, lists);
    object->FreeVariables(false, &lists->members);
    if (kind == OBJECT_KIND_ARRAY) {
        lists->arrays.push_back(static_cast<RefDynamicArrayOfRValue*>(object));
    } else if (IsRecycledKind(kind)) {
        // Deleted here rather than parked for reuse: a parked struct was handed out again before
        // any pool element, in the order the batch freed it, while the members made beside it
        // came from the pools, so an object's struct and its members were drawn from two streams
        // and lay over twice the pages; with its kept map a third. A state machine's step at
        // 10,000 machines stayed 1.6 times as slow as on fresh memory even with both streams in
        // address order. Its memory goes back to the pools, which hand it out lowest address
        // first (core/PoolDepot.h); and a paced game's spare time deleted most parked structs
        // before the next frame could reuse them in any case.
        delete object;
    }
}

void GCThread_ReserveBatch(size_t count)
{
    ThreadState& state = State();
    state.batch.Commit(state.batchCount + count);
}

void GCThread_AddDead(PTObjectBase* object)
{
    ThreadState& state = State();
    if (state.batchCount == state.batch.Committed()) state.batch.Commit(state.batchCount + state.batchCount / 2 + 1024);
    state.batch[state.batchCount++] = object;
}

bool GCThread_HandOver()
{
    ThreadState& state = State();
    if (state.batchCount == 0) {
        state.workTime.store(0);
        return false;
    }
    state.handedOver.store(state.batchCount, std::memory_order_relaxed);
    state.requested.fetch_add(1, std::memory_order_release);
    if (state.started) Wake(state);
    return true;
}

bool GCThread_Idle()
{
    ThreadState& state = State();
    if (!HasWork(state)) return true;
    if (state.started) return false;
    FreeHandedOverBatch(state);
    return true;
}

void GCThread_WaitIdle()
{
    while (!GCThread_Idle()) std::this_thread::yield();
}

bool GCThread_WaitIdleUntil(int64_t deadline)
{
    while (!GCThread_Idle()) {
        if (Clock_Microseconds() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

GCDeferralLists& GCThread_Deferral()
{
    return State().deferral;
}

void GCThread_ClearBatch()
{
    ThreadState& state = State();
    state.batchCount = 0;
    state.handedOver.store(0, std::memory_order_relaxed);
}

int32_t GCThread_Requested()
{
    return State().requested.load(std::memory_order_acquire);
}

int32_t GCThread_Done()
{
    return State().done.load(std::memory_order_acquire);
}

int32_t GCThread_WorkTime()
{
    return State().workTime.load();
}

void GCThread_SetFrameRateSource(double (*framesPerSecond)())
{
    State().framesPerSecond.store(framesPerSecond);
}

double GCThread_FrameRate()
{
    double (*fps)() = State().framesPerSecond.load();
    return fps ? fps() : 0.0;
}

int64_t GCThread_FrameBudget(double framesPerSecond)
{
    // Written so that NaN, which compares false against everything, counts as the slowest rate.
    const double fps = framesPerSecond >= 1.0 ? std::min(framesPerSecond, double(kMicrosecondsPerSecond)) : 1.0;
    return kMicrosecondsPerSecond / int64_t(fps);
}

int64_t GCThread_Window(int64_t budget, int64_t elapsed, bool hasWork)
{
    return std::min({hasWork ? elapsed : budget, budget, kMaxWindow});
}

int64_t GCThread_PollTime(int64_t batchInterval, unsigned processors)
{
    // On one processor a polling thread would only take the frame from the main thread.
    if (processors < 2 || batchInterval >= kFastHandOvers) return 0;
    return kMostPoll;
}

int64_t GCThread_NextSleep(int64_t previous, int64_t remaining, bool first)
{
    int64_t sleep = 0;
    if (!first) {
        const double share = double(remaining) * kSleepShare;
        if (double(previous) > share)
            sleep = int64_t(share);
        else
            sleep = previous + int64_t(double(remaining - previous) * kSleepApproach);
    }
    return std::max<int64_t>(sleep, 0);
}

#ifdef RUNNER_TEST_BUILD
void GCThread_HoldForTests(bool hold)
{
    ThreadState& state = State();
    state.held.store(hold);
    if (!hold) Wake(state);
}

void GCThread_SetSleepForTests(int64_t microseconds)
{
    State().sleepForTests.store(microseconds);
}
#endif
