#include "runner/world/GameStep.h"

#include <bit>

#include "gfx/DebugOverlay.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/EventPass.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/RoomWalk.h"
#include "runner/world/SpatialIndex.h"
#include "runner/world/StepStages.h"
#include "runner/world/TimeSource.h"

// The stages run in a fixed order that games observe (Begin Step before alarms, collisions
// after motion, End Step last). Events queue their list changes, which are applied between
// stages, so no stage ever walks a list that another stage's events reordered under it.

namespace {

constexpr uint32_t kUpdateMarkerColour = 0xFF0000FF;
constexpr int kProfilerRunner = 6;
constexpr int kProfilerMotion = 5;
constexpr int32_t kDrawResize = 65;
constexpr int32_t kEndOfPath = 8;
constexpr int32_t kBeginStep = 1;
constexpr int32_t kStep = 0;
constexpr int32_t kEndStep = 2;

// Closes the step's overlay marker however the step returns.
class UpdateMarker {
public:
    UpdateMarker() { Profiler_Begin(kUpdateMarkerColour, "Update"); }
    ~UpdateMarker() { Profiler_End(); }
    UpdateMarker(const UpdateMarker&) = delete;
    UpdateMarker& operator=(const UpdateMarker&) = delete;
};

// Brings the lists up to date; true when the step must stop for a room request.
bool StopAfterStage()
{
    ProcessInstanceListChanges();
    return g_PendingRoomRequest != ROOM_REQUEST_NONE;
}

void HandleResize()
{
    if (!g_FrameClock.windowResized) return;
    g_FrameClock.windowResized = false;
    if (Run_Room == nullptr) return;
    Run_Room->RemoveDestroyedInstances(false);
    PerformEventAll(EVENT_DRAW, kDrawResize);
    ProcessInstanceListChanges();
    // The event may have changed rooms; the current one is tidied either way.
    if (Run_Room != nullptr) Run_Room->RemoveDestroyedInstances(false);
}

struct ActiveFacts {
    bool anyTimeline = false;
    bool anyPath = false;
};

// Where each instance starts the step from, and its animation.
ActiveFacts BeginInstances()
{
    ActiveFacts facts;
    if (Run_Room == nullptr) return facts;
    // Every instance's flags ORed, for the timeline fact: one OR an instance, no branch.
    uint32_t flagsSeen = 0;
    // The animation-end event may create instances or change lists: the walk allows for it.
    Room_ForEachActive(*Run_Room, [&facts, &flagsSeen](CInstance* instance) {
        instance->m_xprevious = instance->m_x;
        instance->m_yprevious = instance->m_y;
        if (const PathAndTimeline* record = instance->PathRecordIfAny()) {
            instance->PathRecord().pathPositionPrevious = record->pathPosition;
            facts.anyPath = facts.anyPath || record->pathIndex >= 0;
        }
        flagsSeen |= instance->m_instanceFlags;
        // A destroyed instance waiting for the removal pass has no animation left to end. Without
        // a sprite the step is the animation's own first case, made here without the call.
        if ((instance->m_instanceFlags & EVENT_PASS_SKIPPED_FLAGS) != 0) return;
        if (instance->m_spriteIndex < 0)
            instance->m_imageIndex += instance->m_imageSpeed;
        else
            instance->UpdateAnimation();
    });
    facts.anyTimeline = (flagsSeen & INSTANCE_TIMELINE_RUNNING) != 0;
    return facts;
}

// CInstance::MovesByItself by the fields' bits: a float is 0 or -0 exactly when its bits less the
// sign are 0, and a NaN, which differs from 0, has bits; one test for the four instead of a
// compare and two branches each.
bool HasOwnMotion(const CInstance& instance)
{
    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    return ((bits(instance.m_hspeed) | bits(instance.m_vspeed) | bits(instance.m_friction) |
             bits(instance.m_gravity)) &
            0x7FFFFFFFu) != 0;
}

} // namespace

void GameStep_MoveInstances(bool anyPath)
{
    ProfilerScope scope(kProfilerRunner, kProfilerMotion);
    if (Run_Room == nullptr) return;
    if (Run_Room->m_hasPhysicsWorld) {
        if (GameStep_Services().physicsStep == nullptr) return;
        const float speed = g_GeneralInfo.CurrentRuntime() ? float(g_GameSpeed.GetFPS()) : float(Run_Room->m_speed);
        GameStep_Services().physicsStep(speed, anyPath);
        return;
    }
    const int64_t stamp = EventPass_Begin();
    Room_ForEachActive(*Run_Room, [stamp](CInstance* instance) {
        // Standing instances (no speed, friction or gravity, no path) have nothing to do here,
        // which the test finds from the fields the stage would read anyway.
        if ((instance->m_instanceFlags & EVENT_PASS_SKIPPED_FLAGS) == 0 &&
            (HasOwnMotion(*instance) || instance->FollowsPath())) {
            instance->ApplyFrictionGravity();
            // An instance made during this stage still moves, but its path end waits for a
            // stage that began after it existed.
            if (instance->AdvancePath() && EventPass_Eligible(instance, stamp))
                Instance_PerformEvent(instance, instance, EVENT_OTHER, kEndOfPath);
            instance->SetPosition(instance->m_x + instance->m_hspeed, instance->m_y + instance->m_vspeed);
        }
    });
}

GameStepServices& GameStep_Services()
{
    static GameStepServices services;
    return services;
}

void DoStep()
{
    const GameStepServices& services = GameStep_Services();
    UpdateMarker marker;
    HandleResize();
    const ActiveFacts facts = BeginInstances();

    if (g_GeneralInfo.CurrentRuntime() && Run_Room != nullptr) Run_Room->UpdateLayers();
    services.sequencesBeginStep();
    ProcessStepEvents(kBeginStep);
    if (StopAfterStage()) return;

    services.networkPoll();
    if (StopAfterStage()) return;

    if (facts.anyTimeline) {
        ProcessTimelines();
        if (StopAfterStage()) return;
    }

    TimeSources_Update();
    if (StopAfterStage()) return;

    ProcessAlarms();
    if (StopAfterStage()) return;

    services.keyboardEvents();
    if (StopAfterStage()) return;

    ProcessLegacyJoystickEvents();
    if (StopAfterStage()) return;

    services.mouseEvents();
    if (StopAfterStage()) return;

    services.layerEffectsStep();
    services.sequencesStep();
    ProcessStepEvents(kStep);
    if (StopAfterStage()) return;

    services.sequenceBroadcasts();

    GameStep_MoveInstances(facts.anyPath);
    if (StopAfterStage()) return;

    ProcessBoundaryEvents();
    if (StopAfterStage()) return;

    ProcessAsyncRequests();
    if (StopAfterStage()) return;

    if (Run_Room == nullptr || !Run_Room->m_hasPhysicsWorld) {
        Collision_ProcessEvents();
        if (StopAfterStage()) return;
    }

    services.sequencesEndStep();
    ProcessStepEvents(kEndStep);
    if (StopAfterStage()) return;

    ProfilerScope scope(PROFILER_KIND_RUNNER, PROFILER_ParticleSystem_UpdateAll);
    services.particlesUpdate();
}
