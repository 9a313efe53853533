/*
 * Runs one frame of the game at a time. RunFrame measures the time since the last tick, lets Wait
 * spend the spare time on deferred deletions and sleep, then takes the main lock for the audio
 * tick, the frame body, the presentation and the pending room request. Other subsystems take part
 * through the hooks in s_services, and timing passes between the steps in g_FrameClock and
 * g_FramePacing. The loop runs while g_RunState is 1; MainLoop_StartClock has to set the clocks
 * before the first frame, or that frame would measure from a stale tick.
 */
#include "runner/shell/MainLoop.h"

#include <algorithm>
#include <cmath>

#include "core/Convert.h"
#include "core/GC.h"
#include "core/ObjectTable.h"
#include "core/TempValueArena.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "lib/BufferTable.h"
#include "platform/Clock.h"
#include "runner/world/GameStep.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/data/Options.h"
#include "runner/world/Profiler.h"
#include "runner/world/RollbackFrame.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/TimeSource.h"

FrameIntervalStats g_FrameIntervals;
uint8_t g_RunState = 0;

namespace {

FrameServices s_services;

constexpr int32_t kDefaultRate = 60;
constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

bool RoomRequestPending()
{
    return g_PendingRoomRequest != ROOM_REQUEST_NONE;
}

bool StandInApplyRoomRequest()
{
    // Answers only whether the loop must stop. A request for another room gives false and is left
    // pending.
    return g_PendingRoomRequest == ROOM_REQUEST_GAME_END || g_PendingRoomRequest == ROOM_REQUEST_QUIT;
}

// The rate this frame paces for; false in waitAllowed when the game speed is 0 or less, which
// runs frames back to back.
int32_t TargetRate(bool updateTimer, bool* waitAllowed)
{
    *waitAllowed = true;
    if (g_GeneralInfo.CurrentRuntime()) {
        // RunFrame asks twice per frame; only the first call passes true, so the timer advances
        // once.
        if (updateTimer) g_GameSpeed.Update();
        // The speed is any number a script or the data file gives.
        if (g_GameSpeed.fps > 0.0) return Convert_ClampToInt32(g_GameSpeed.GetFPS());
        *waitAllowed = false;
        // The rate is still a usable 60 for callers that publish or divide by it; the cleared flag
        // alone turns the waiting off.
        return kDefaultRate;
    }
    const int32_t speed = s_services.roomSpeed ? s_services.roomSpeed() : 0;
    // Here a speed of 0 or less also gives 60, but waitAllowed stays true, so such a game is paced
    // at 60 instead of running back to back.
    return speed > 0 ? speed : kDefaultRate;
}

// The deletion loop's stop test, asked before the first deletion and after every 8th.
struct DeleteWindow {
    int64_t start;
    int64_t budget;
};

bool WithinBudget(void* context)
{
    const auto* window = static_cast<const DeleteWindow*>(context);
    // True means carry on deleting. Time spent exactly equal to the budget still passes.
    return Clock_Microseconds() - window->start <= window->budget;
}

void ApplyVsyncRule(int32_t rate, bool rateFromTimer, int64_t* budget)
{
    // With either flag set the timer does the pacing, so the swap interval and the budget are left
    // as they are.
    if (g_FramePacing.sleepTiming || g_FramePacing.timingFallback) return;
    g_FramePacing.swapInterval = g_GraphicsDevice.vsync ? 1 : 0;
    if (!rateFromTimer) return;
    const int32_t multiple = FramePacing_RefreshMultiple(g_FramePacing.displayRefreshRate, rate);
    // When the refresh is a near-whole multiple of the rate, presentation does the waiting: at 120
    // Hz and rate 60 the multiple is 2, the swap interval becomes 2 and the budget 0, as waiting
    // on the timer too would delay the frame twice.
    if (multiple > 0) {
        g_FramePacing.swapInterval = std::max(g_FramePacing.swapInterval, multiple);
        *budget = 0;
    }
}

void Wait(int32_t rate, bool waitAllowed)
{
    // The profiler's own time is not the game's work.
    const int64_t work = g_FrameClock.lastTick - g_FrameClock.waitEnd - int64_t(Profiler_Get().BookkeepingTime());
    int64_t budget = waitAllowed ? FramePacing_Budget(rate, work) : 0;
    if (!g_FrameClock.pacingOn) return;
    ApplyVsyncRule(rate, waitAllowed, &budget);
    const ProfilerScope waiting(PROFILER_KIND_RUNNER, PROFILER_RoomSpeedSync);
    // Deletions come out of the same budget and only the rest is slept. With a budget of 0 they
    // are skipped, but the sleep call is still made.
    if (budget > 0) budget = ProcessDeferredDeletes(budget);
    Clock_SleepMicroseconds(budget, true);
}

void CountFrameSecond(int64_t now)
{
    // Guards against a start that lies ahead of the clock.
    g_FrameClock.fpsSecondStart = std::min(g_FrameClock.fpsSecondStart, now);
    // Compares whole clock seconds, not elapsed time: a start of 5,900,000 and a frame at
    // 6,010,000 fall in seconds 5 and 6, so the count is published. The current frame is counted
    // afterwards and belongs to the new second.
    if (now / kMicrosecondsPerSecond > g_FrameClock.fpsSecondStart / kMicrosecondsPerSecond) {
        g_FrameClock.measuredFps = g_FrameClock.framesThisSecond;
        g_FrameClock.framesThisSecond = 0;
        g_FrameClock.fpsSecondStart = now;
    }
    ++g_FrameClock.framesThisSecond;
}

void ApplyResizeCountdown()
{
    if (g_FrameClock.resetCountdown > 1) {
        GR_RestoreWindow();
        --g_FrameClock.resetCountdown;
    } else if (g_FrameClock.resetCountdown == 1) {
        // The countdown is cleared after the call, so ScheduleResize ignores size messages that
        // arrive while the resize is being handled.
        GR_HandleResize();
        g_FrameClock.resetCountdown = 0;
    }
}

// The main lock exists once the buffer built-ins are registered; before that nothing else can
// be running to take it.
class MainLockGuard {
public:
    // Holds the lock only if the mutex exists and Lock succeeded, and m_held remembers which, so a
    // lock not taken is not released.
    MainLockGuard() : m_held(g_BufferMutex.IsInitialised() && g_BufferMutex.Lock()) {}
    ~MainLockGuard() { Release(); }
    // May be called early and again by the destructor; the second call does nothing. The
    // destructor covers RunFrame's early return.
    void Release()
    {
        if (m_held) g_BufferMutex.Unlock();
        m_held = false;
    }
    MainLockGuard(const MainLockGuard&) = delete;
    MainLockGuard& operator=(const MainLockGuard&) = delete;

private:
    bool m_held;
};

} // namespace

void FrameIntervalStats::Add(int64_t bodyStart)
{
    // The first start has nothing to be measured from and is only remembered. Starts at 1,000,
    // 17,000 and 34,000 give two intervals, 16,000 and 17,000.
    if (previousStart >= 0) {
        const int64_t interval = bodyStart - previousStart;
        shortest = count == 0 ? interval : std::min(shortest, interval);
        longest = count == 0 ? interval : std::max(longest, interval);
        ++count;
        sum += double(interval);
        sumOfSquares += double(interval) * double(interval);
    }
    previousStart = bodyStart;
}

double FrameIntervalStats::Mean() const
{
    return count == 0 ? 0.0 : sum / double(count);
}

double FrameIntervalStats::StandardDeviation() const
{
    if (count == 0) return 0.0;
    const double mean = Mean();
    // Population deviation from the running sums: intervals of 16,000 and 17,000 give 500.
    // Rounding can push the difference just below 0 when the intervals are nearly equal, and the
    // clamp keeps the root from becoming NaN.
    return std::sqrt(std::max(0.0, sumOfSquares / double(count) - mean * mean));
}

FrameServices& MainLoop_Services()
{
    return s_services;
}

int64_t FramePacing_Budget(int32_t rate, int64_t workMicroseconds)
{
    // The rate is raised to at least 1 to avoid dividing by zero. Work beyond the frame's share
    // gives 0, and negative work cannot push the wait past one second.
    const float wanted = float(kMicrosecondsPerSecond) / float(std::max(rate, 1)) - float(workMicroseconds);
    const auto budget = int64_t(std::trunc(std::max(0.0f, wanted)));
    return std::min(budget, kMicrosecondsPerSecond);
}

int32_t FramePacing_RefreshMultiple(float refreshRate, int32_t rate)
{
    if (rate <= 0) return 0;
    // Takes the nearest whole number and the distance to it. 59.94 Hz at rate 30 is 1.998, which
    // rounds up to 2 with distance 0.002 and is accepted; 144 Hz at 60 is 2.4, distance 0.4, and
    // gives 0.
    const float r = refreshRate / float(rate);
    float f = std::floor(r);
    float d = r - f;
    if (d > 1.0f - d) {
        f = std::ceil(r);
        d = 1.0f - d;
    }
    // A refresh far below the rate rounds to 0 refreshes per frame, which would neither pace
    // nor wait: the timer keeps the rate then.
    const auto multiple = int32_t(f);
    return d < 0.1f && multiple >= 1 && multiple < 5 ? multiple : 0;
}

int64_t ProcessDeferredDeletes(int64_t budgetMicroseconds)
{
    DeleteWindow window{Clock_Microseconds(), budgetMicroseconds};
    ProcessDeferredDeletes(WithinBudget, &window);
    const int64_t spent = Clock_Microseconds() - window.start;
    // The budget is tested only between groups of deletions, so they can overrun it; the result is
    // then 0.
    return std::max<int64_t>(0, budgetMicroseconds - spent);
}

int32_t RunFrame()
{
    TempValueArena_Reset();
    CProfiler& profiler = Profiler_Get();
    profiler.BeginFrame();

    const int64_t now = Clock_Microseconds();
    const int64_t delta = now - g_FrameClock.lastTick;
    g_FrameClock.lastTick = now;
    // Keeps the work time computed in Wait from going negative.
    g_FrameClock.waitEnd = std::min(g_FrameClock.waitEnd, now);
    TimeSources_AddFrameTime(delta);

    bool waitAllowed = true;
    const int32_t rate = TargetRate(true, &waitAllowed);
    g_FrameClock.targetRate = rate;
    g_FramePacing.targetFrameRate = rate;
    FrameClock_PublishFrameRate(rate);
    Wait(rate, waitAllowed);
    // Messages handled during the wait may have ended the run, so the state is tested again before
    // any game code runs.
    if (g_RunState != 1) {
        profiler.EndFrame();
        return rate;
    }

    const int64_t bodyStart = Clock_Microseconds();
    g_FrameClock.waitEnd = bodyStart;
    CountFrameSecond(bodyStart);
    // The first frame's presentation shows the window and waits for it; the intervals from then
    // on are the steady pace.
    if (g_FrameClock.frameCount >= 2)
        g_FrameIntervals.Add(bodyStart);
    else
        g_FrameIntervals.previousStart = bodyStart;

    MainLockGuard lock;
    if (s_services.audioTick) s_services.audioTick();
    // While waiting for a debugger the body, the drawing and the room request are skipped, but the
    // frame is still counted and the audio tick still runs.
    if (g_FrameClock.waitingForDebugger) {
        profiler.EndFrame();
        if (s_services.debuggerPoll) s_services.debuggerPoll();
    } else {
        ApplyResizeCountdown();
        GR_BeginFrame();
        profiler.PushFrameNode();
        FrameBody();
        profiler.PopFrameNode();
        if (s_services.drawVirtualKeys) s_services.drawVirtualKeys();
        // A missing hook counts as automatic drawing being on. It is asked after the body, as a
        // script may have changed it during the frame.
        const bool automaticDraw = !s_services.automaticDraw || s_services.automaticDraw();
        GR_EndFrame(g_PendingRoomRequest < 0 && automaticDraw);
        // Measured from before the lock was taken, so it includes any wait for the lock as well as
        // the presentation.
        g_FrameClock.lastWork = Clock_Microseconds() - bodyStart;
        const bool stop = s_services.applyPendingRoomRequest ? s_services.applyPendingRoomRequest()
                                                             : StandInApplyRoomRequest();
        if (stop) {
            // Game end and quit stop the main loop after this frame.
            g_RunState = 0;
            return rate;
        }
        profiler.EndFrame();
        if (s_services.debuggerPoll) s_services.debuggerPoll();
    }
    lock.Release();
    ++g_FrameClock.frameCount;
    // Read again without advancing the timer, because the body may have changed the game's speed.
    return TargetRate(false, &waitAllowed);
}

void FrameBody()
{
    RollbackFrameBlock* block = Run_GetRollbackState();
    // A rollback game runs the pieces itself, around its simulated frame.
    if (RollbackFrameHook hook = Run_GetFrameHook()) {
        hook(block);
        return;
    }
    FrameBody_Begin(block);
    // A frozen frame ends here: no step, no drawing and no collection. Input was still updated.
    if (!FrameBody_Input(block)) return;
    DoStep();
    if (!FrameBody_Draw(block)) return;
    FrameBody_CollectGarbage(block);
}

void FrameBody_Begin(RollbackFrameBlock* /*block*/)
{
    const int64_t now = Clock_Microseconds();
    // Time between body starts, so it includes the wait. It has its own tick, since lastTick is
    // taken before the wait.
    g_FrameClock.deltaTime = now - g_FrameClock.bodyTick;
    g_FrameClock.bodyTick = now;
    // A state a script set last frame is sent again, whatever the device did meanwhile.
    g_RenderStateManager.FlushAll();
    if (s_services.applyQueuedLoad) s_services.applyQueuedLoad();
}

bool FrameBody_Input(RollbackFrameBlock* block)
{
    if (s_services.inputUpdate) s_services.inputUpdate();
    // Writes through block, which must not be null; the result is also stored there for a rollback
    // hook that runs the pieces itself.
    block->frozen = g_Options.freezeWhenInactive && !g_GraphicsDevice.windowActive;
    return !block->frozen;
}

bool FrameBody_Draw(RollbackFrameBlock* /*block*/)
{
    // The step may have asked for another room, in which case the old room is not drawn.
    if (RoomRequestPending()) return false;
    if (s_services.textureLoadUpdate) s_services.textureLoadUpdate();
    if (Run_Room) Run_Room->RemoveDestroyedInstances(false);
    const bool automaticDraw = !s_services.automaticDraw || s_services.automaticDraw();
    if (automaticDraw) {
        if (s_services.drawFrame) s_services.drawFrame();
        // Draw events can create or destroy instances, so the lists are brought up to date before
        // scrolling, and again below after the video poll.
        ProcessInstanceListChanges();
    }
    if (Run_Room) Run_Room->ScrollBackgrounds();
    if (s_services.videoPoll) s_services.videoPoll();
    ProcessInstanceListChanges();
    ++g_FrameClock.drawnFrames;
    return !RoomRequestPending();
}

void FrameBody_CollectGarbage(RollbackFrameBlock* /*block*/)
{
    // Tested here too, because a rollback hook may call this piece without the check in FrameBody.
    if (RoomRequestPending()) return;
    GCCollectStep(-1);
}

bool FrameBody_ApplyPendingRoomRequest()
{
    return s_services.applyPendingRoomRequest ? s_services.applyPendingRoomRequest() : StandInApplyRoomRequest();
}

void MainLoop_StartClock()
{
    // One reading serves all the clocks, so loading time counts neither as work nor as delta time
    // in the first frame.
    const int64_t now = Clock_Microseconds();
    g_FrameClock.waitEnd = now;
    g_FrameClock.lastTick = now;
    g_FrameClock.fpsSecondStart = now;
    g_FrameClock.framesThisSecond = 0;
    g_FrameClock.measuredFps = 0;
    g_FrameClock.bodyTick = now;
}

void MainLoop_Reset()
{
    // The hooks in s_services are kept, so a relaunch need not install them again.
    g_FrameIntervals = FrameIntervalStats{};
    FrameClock_Reset();
    g_RunState = 0;
}
