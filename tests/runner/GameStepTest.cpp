// The game step: animation, the instance-list change queues, the motion stage and the order of
// the stages with the room-request stop, on a world built in the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "StepScripts.h"
#include "WorldTestSupport.h"
#include "core/GC.h"
#include "gfx/RenderState.h"
#include "platform/Window.h"
#include "runner/builtins/Builtins.h"
#include "runner/world/Animation.h"
#include "runner/world/GameStep.h"
#include "runner/shell/GameWindow.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/PathQuery.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "sprite/SpriteQuery.h"

namespace {

SpriteFacts s_sprite;

bool QuerySprite(int32_t sprite, SpriteFacts* out)
{
    if (sprite != 0) return false;
    *out = s_sprite;
    return true;
}

class GameStep : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        s_sprite = SpriteFacts{};
        SpriteQuery_Set(QuerySprite);
    }

    void TearDown() override
    {
        SpriteQuery_Set(nullptr);
        // Tables the wiring leaves empty, which it therefore does not put back.
        Animation_SequenceServices() = AnimationSequenceServices{};
        InstanceLists_Services() = InstanceListServices{};
        GameStep_Services() = GameStepServices{};
        WorldTest::TearDown();
    }

    std::vector<int32_t> ActiveIds() const
    {
        std::vector<int32_t> ids;
        for (const CInstance* at = m_room.m_activeFirst; at != nullptr; at = at->m_roomNext) ids.push_back(at->m_id);
        return ids;
    }
};

TEST_F(GameStep, AnimationAdvancesAndWrapsOncePerStep)
{
    struct Case {
        const char* name;
        int32_t majorVersion;
        int32_t sprite;
        int32_t frames;
        int32_t speedType;
        float playbackSpeed;
        float index;
        float imageSpeed;
        float expected;
        int ends;
    };
    const Case cases[] = {
        {"above the count wraps to the start", 1, 0, 4, 1, 1.0f, 4.5f, 0.0f, 0.5f, 1},
        {"one wrap only", 1, 0, 4, 1, 1.0f, 9.0f, 0.0f, 5.0f, 1},
        {"below zero wraps to the end", 1, 0, 4, 1, 1.0f, 0.5f, -1.0f, 3.5f, 1},
        {"in range raises nothing", 1, 0, 4, 1, 1.0f, 1.0f, 1.0f, 2.0f, 0},
        {"exactly the count wraps", 1, 0, 4, 1, 1.0f, 3.0f, 1.0f, 0.0f, 1},
        {"no sprite: no images, no animation end", 1, -1, 0, 1, 1.0f, 5.0f, 1.0f, 6.0f, 0},
        {"frames per game frame", 2, 0, 8, 1, 2.0f, 1.0f, 1.5f, 4.0f, 0},
        {"frames per second at 60", 2, 0, 8, 0, 30.0f, 1.0f, 1.0f, 1.5f, 0},
        {"legacy data ignores the sprite speed", 1, 0, 8, 0, 30.0f, 1.0f, 1.0f, 2.0f, 0},
    };
    CObject& object = AddObject(0);
    int ends = 0;
    AddEvent(object, EVENT_OTHER, 7, [&](PTObjectBase*, PTObjectBase*) { ++ends; });
    g_GameSpeed.Set(60.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GeneralInfo.majorVersion = c.majorVersion;
        s_sprite.frameCount = c.frames;
        s_sprite.playbackSpeedType = c.speedType;
        s_sprite.playbackSpeed = c.playbackSpeed;
        CInstance* instance = MakeInstance(0, 100001 + int32_t(&c - cases));
        instance->m_spriteIndex = c.sprite;
        instance->m_imageIndex = c.index;
        instance->m_imageSpeed = c.imageSpeed;
        ends = 0;
        instance->UpdateAnimation();
        EXPECT_FLOAT_EQ(instance->m_imageIndex, c.expected);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST_F(GameStep, SequenceHeadShowsTheImageIndexAScriptSet)
{
    const SequenceFrameKey even[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    const SequenceFrameKey uneven[] = {{0, 2}, {2, 1}};
    struct Case {
        const char* name;
        const SequenceFrameKey* keys;
        int32_t count;
        int32_t images;
        float index;
        float head;
    };
    const Case cases[] = {
        {"inside the first loop", even, 4, 4, 2.5f, 2.5f},
        {"a later loop starts at its multiple", even, 4, 4, 6.0f, 6.0f},
        {"below zero is the loop before", even, 4, 4, -0.5f, -0.5f},
        {"a fraction within the tolerance moves to the next key", even, 4, 4, 3.999999f, 3.0f},
        {"keys of their own lengths", uneven, 2, 2, 0.5f, 1.0f},
        {"second of uneven keys", uneven, 2, 2, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Animation_HeadForImageIndex(c.index, c.images, c.keys, c.count), c.head);
    }
}

// A sequence of four one-unit keys that loops and reports its end at the wrap.
const SequenceFrameKey s_loopKeys[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
std::vector<std::pair<float, float>> s_crossed;

TEST_F(GameStep, SequenceDrivenSpriteMovesItsHeadAndEndsAtTheWrap)
{
    g_GeneralInfo.majorVersion = 2;
    s_sprite.frameCount = 4;
    s_crossed.clear();
    AnimationSequenceServices& services = Animation_SequenceServices();
    services.facts = [](int32_t, SpriteSequenceFacts* out) {
        out->playbackSpeed = 0.5f;
        out->frameKeys = s_loopKeys;
        out->frameKeyCount = 4;
        return true;
    };
    services.wrapHead = [](int32_t, float* head, float*) {
        if (*head < 4.0f) return false;
        *head -= 4.0f;
        return true;
    };
    services.frameAtHead = [](int32_t, float head) { return float(int(head)); };
    services.dispatchCrossedEvents = [](CInstance*, int32_t, float from, float to) { s_crossed.push_back({from, to}); };
    CObject& object = AddObject(0);
    int ends = 0;
    AddEvent(object, EVENT_OTHER, 7, [&](PTObjectBase*, PTObjectBase*) { ++ends; });
    CInstance* instance = MakeInstance(0, 100001);
    instance->m_spriteIndex = 0;
    instance->m_sequenceSpeed = 2.0f;
    instance->m_imageSpeed = 1.0f;
    instance->m_imageIndex = 3.0f; // set by a script: the head jumps to 3, then steps by 1
    instance->UpdateAnimation();
    EXPECT_FLOAT_EQ(instance->m_sequenceHead, 0.0f);
    EXPECT_FLOAT_EQ(instance->m_sequenceHeadPrevious, 3.0f);
    EXPECT_FLOAT_EQ(instance->m_imageIndex, 0.0f);
    EXPECT_EQ(ends, 1);
    // Only the step dispatches crossed events, not the jump.
    ASSERT_EQ(s_crossed.size(), 1u);
    EXPECT_FLOAT_EQ(s_crossed[0].first, 3.0f);
}

// The wrap is told the way the head runs, which a negative image_speed or playback speed
// reverses; where it turns the direction, the speed factor turns so that the head runs that way.
TEST_F(GameStep, TheWrapSeesTheWayTheHeadRunsAndATurnTurnsTheSpeedFactor)
{
    g_GeneralInfo.majorVersion = 2;
    s_sprite.frameCount = 4;
    static float s_playbackSpeed;
    static float s_told;
    AnimationSequenceServices& services = Animation_SequenceServices();
    services.facts = [](int32_t, SpriteSequenceFacts* out) {
        out->playbackSpeed = s_playbackSpeed;
        return true;
    };
    // A ping-pong of length 4: reflected off either end, the direction set by the pass.
    services.wrapHead = [](int32_t, float* head, float* direction) {
        s_told = *direction;
        if (*head < 0.0f) {
            *head = -*head;
            *direction = 1.0f;
        } else if (*head >= 4.0f) {
            *head = 8.0f - *head;
            *direction = -1.0f;
        }
        return false;
    };
    struct Case {
        const char* name;
        float playbackSpeed, imageSpeed, factor, head;
        float told, nextHead, nextFactor;
    };
    const Case cases[] = {
        {"forward, inside", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f},
        {"forward, off the end: turned", 1.0f, 1.0f, 1.0f, 3.5f, 1.0f, 3.5f, -1.0f},
        {"turned, now running back", 1.0f, 1.0f, -1.0f, 3.5f, -1.0f, 2.5f, -1.0f},
        {"a negative image_speed runs back", 1.0f, -1.0f, 1.0f, 2.0f, -1.0f, 1.0f, 1.0f},
        {"and turns off the start to run forward", 1.0f, -1.0f, 1.0f, 0.5f, -1.0f, 0.5f, -1.0f},
        {"a negative playback speed the same", -1.0f, 1.0f, 1.0f, 0.5f, -1.0f, 0.5f, -1.0f},
        {"both negative run forward", -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f},
    };
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    instance->m_spriteIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_playbackSpeed = c.playbackSpeed;
        instance->m_imageSpeed = c.imageSpeed;
        instance->m_sequenceSpeed = c.factor;
        instance->m_sequenceHead = c.head;
        instance->UpdateAnimation();
        EXPECT_FLOAT_EQ(s_told, c.told);
        EXPECT_FLOAT_EQ(instance->m_sequenceHead, c.nextHead);
        EXPECT_FLOAT_EQ(instance->m_sequenceSpeed, c.nextFactor);
    }
}

TEST_F(GameStep, LegacyDepthQueueKeepsArrivalOrderAndPutsMovedInstancesLast)
{
    g_GeneralInfo.majorVersion = 1;
    AddObject(0);
    CInstance* a = MakeInstance(0, 1);
    CInstance* b = MakeInstance(0, 2);
    CInstance* c = MakeInstance(0, 3);
    c->m_depth = 10.0f;
    Instance_QueueDepthChange(c);
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{1, 2, 3}));
    c->m_depth = 0.0f; // back among a and b: after both
    Instance_QueueDepthChange(c);
    Instance_QueueDepthChange(c);
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{1, 2, 3}));
    Instance_QueueDepthChange(a); // the same depth still moves it after the others
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{2, 3, 1}));
    b->m_depth = -5.0f;
    a->m_depth = -5.0f;
    Instance_QueueDepthChange(a);
    Instance_QueueDepthChange(b);
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(Instance_DepthChanges().empty());
    // A deactivated instance is left where it is.
    c->m_depth = -10.0f;
    c->Deactivate();
    Instance_QueueDepthChange(c);
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m_room.m_deactivatedFirst, c);
}

std::vector<int32_t> s_movedToLayer;

TEST_F(GameStep, DepthChangesWithLayersGoToTheLayerService)
{
    g_GeneralInfo.majorVersion = 2;
    AddObject(0);
    CInstance* a = MakeInstance(0, 1);
    MakeInstance(0, 2);
    s_movedToLayer.clear();
    InstanceLists_Services().moveToDepthLayer = [](CInstance* instance) { s_movedToLayer.push_back(instance->m_id); };
    a->m_depth = 10.0f;
    Instance_QueueDepthChange(a);
    ProcessInstanceListChanges();
    EXPECT_EQ(s_movedToLayer, (std::vector<int32_t>{1}));
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{1, 2}));
    // Without a layer service there are no layers: the list keeps the depth order.
    InstanceLists_Services().moveToDepthLayer = nullptr;
    Instance_QueueDepthChange(a);
    ProcessInstanceListChanges();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{2, 1}));
}

int s_particleMoves = 0;

TEST_F(GameStep, DetachedInstancesLeaveEveryQueueAndParticleDepthsAreApplied)
{
    g_GeneralInfo.formatVersion = 1;
    AddObject(0);
    AddObject(1);
    CInstance* instance = MakeInstance(0, 1);
    instance->Deactivate();
    instance->ChangeObject(1);
    Instance_QueueDepthChange(instance);
    EXPECT_EQ(Instance_ActivationChanges().size(), 1u);
    EXPECT_EQ(Instance_ObjectChanges().size(), 1u);
    EXPECT_EQ(Instance_DepthChanges().size(), 1u);
    instance->Detach();
    EXPECT_TRUE(Instance_ActivationChanges().empty());
    EXPECT_TRUE(Instance_ObjectChanges().empty());
    EXPECT_TRUE(Instance_DepthChanges().empty());

    // The particle systems' depth changes are applied by each update, after the three queues.
    s_particleMoves = 0;
    InstanceLists_Services().moveQueuedParticleSystems = [] { ++s_particleMoves; };
    ProcessInstanceListChanges();
    ProcessInstanceListChanges();
    InstanceLists_Services().moveQueuedParticleSystems = nullptr;
    EXPECT_EQ(s_particleMoves, 2);
}

TEST_F(GameStep, MotionAndPreviousPositionsOfOneStep)
{
    AddObject(0);
    CInstance* falling = MakeInstance(0, 1, 10.0f, 20.0f);
    falling->SetHspeed(2.0f);
    falling->m_gravity = 1.0f; // straight down by default
    CInstance* gone = MakeInstance(0, 2, 5.0f, 5.0f);
    gone->SetHspeed(3.0f);
    gone->m_instanceFlags |= INSTANCE_DESTROYED;
    DoStep();
    EXPECT_FLOAT_EQ(falling->m_xprevious, 10.0f);
    EXPECT_FLOAT_EQ(falling->m_yprevious, 20.0f);
    EXPECT_FLOAT_EQ(falling->m_x, 12.0f);
    EXPECT_FLOAT_EQ(falling->m_y, 21.0f);
    EXPECT_FLOAT_EQ(falling->m_vspeed, 1.0f);
    EXPECT_FLOAT_EQ(falling->m_imageIndex, 1.0f);
    // Waiting for the removal pass: neither moved nor animated.
    EXPECT_FLOAT_EQ(gone->m_x, 5.0f);
    EXPECT_FLOAT_EQ(gone->m_imageIndex, 0.0f);
}

// Path 0 for the motion stage's walkers: (0, 0) to (100, 0) at full speed.
PathQueries StraightPath()
{
    PathQueries queries;
    queries.exists = [](int32_t path) { return path == 0; };
    queries.length = [](int32_t) { return 100.0f; };
    queries.speedAt = [](int32_t, float) { return 100.0f; };
    queries.pointAt = [](int32_t, float f, float* x, float* y) {
        *x = 100.0f * f;
        *y = 0.0f;
    };
    return queries;
}

// The motion stage passes over instances that stand still and finds every one that moves,
// whatever made it move (its own speed, friction, gravity, a path) and through every change of
// its place in the world: entering between steps, leaving, changing object in its Step event,
// deactivation and activation, a path started in an event and a path's end; the events come in
// the order of the lists.
TEST_F(GameStep, TheMotionStageFindsEveryInstanceThatMovesThroughItsChanges)
{
    PathQuery_Set(StraightPath());
    CObject& walker = AddObject(0);
    AddObject(1);
    std::vector<std::string> log;
    CInstance* starter = nullptr;
    CInstance* changer = nullptr;
    bool started = false;
    AddEvent(walker, EVENT_STEP, 0, [&](PTObjectBase* self, PTObjectBase*) {
        auto* instance = static_cast<CInstance*>(self);
        log.push_back("step " + std::to_string(instance->m_id));
        // In the Step event of the first step: a path starts, an instance changes object.
        if (instance == starter && !started) {
            instance->StartPath(0, 50.0f, 1.0f, 0.0f, false, 0);
            started = true;
        }
        if (instance == changer) instance->ChangeObject(1);
    });
    AddEvent(walker, EVENT_OTHER, 8, [&](PTObjectBase* self, PTObjectBase*) {
        log.push_back("path end " + std::to_string(static_cast<CInstance*>(self)->m_id));
    });
    BuildObjectEventLists();

    CInstance* standing = MakeInstance(0, 1, 5.0f, 5.0f);
    CInstance* sliding = MakeInstance(0, 2, 0.0f, 0.0f);
    sliding->SetHspeed(2.0f);
    sliding->m_friction = 1.0f; // 2, then 1, then stands
    CInstance* falling = MakeInstance(0, 3, 0.0f, 0.0f);
    falling->m_gravity = 1.0f;
    starter = MakeInstance(0, 4, 0.0f, 0.0f);
    changer = MakeInstance(0, 5, 0.0f, 0.0f);
    changer->SetVspeed(3.0f);
    CInstance* sleeper = MakeInstance(0, 6, 0.0f, 0.0f);
    sleeper->SetHspeed(1.0f);
    CInstance* follower = MakeInstance(0, 7, 0.0f, 0.0f);
    follower->StartPath(0, 50.0f, 1.0f, 0.0f, false, 0);

    DoStep();
    EXPECT_EQ(log, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 5", "step 6", "step 7"}));
    EXPECT_FLOAT_EQ(standing->m_x, 5.0f);
    EXPECT_FLOAT_EQ(standing->m_y, 5.0f);
    EXPECT_FLOAT_EQ(sliding->m_x, 1.0f) << "friction first, then the speed left";
    EXPECT_FLOAT_EQ(falling->m_y, 1.0f);
    EXPECT_FLOAT_EQ(starter->m_x, 50.0f) << "a path started in the Step event is followed in the same step";
    EXPECT_FLOAT_EQ(changer->m_y, 3.0f) << "a change of object keeps the motion";
    EXPECT_EQ(changer->m_objectIndex, 1);
    EXPECT_FLOAT_EQ(follower->m_x, 50.0f);

    sleeper->Deactivate();
    CInstance* newcomer = MakeInstance(0, 8, 0.0f, 0.0f);
    newcomer->SetHspeed(4.0f);
    ProcessInstanceListChanges();
    log.clear();
    DoStep();
    // The changed instance runs its new object's (no) Step event; both paths end this step, in
    // the order of the list.
    EXPECT_EQ(log, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 7", "step 8", "path end 4",
                                             "path end 7"}));
    EXPECT_FLOAT_EQ(sliding->m_x, 1.0f) << "stood once friction took the last of its speed";
    EXPECT_FLOAT_EQ(falling->m_y, 3.0f);
    EXPECT_FLOAT_EQ(changer->m_y, 6.0f);
    EXPECT_FLOAT_EQ(sleeper->m_x, 1.0f) << "deactivated: stands";
    EXPECT_FLOAT_EQ(newcomer->m_x, 4.0f);
    EXPECT_FLOAT_EQ(follower->m_x, 100.0f);
    EXPECT_EQ(follower->PathRecordIfAny()->pathIndex, -1) << "the end action stops the path";

    sleeper->Activate();
    ProcessInstanceListChanges();
    log.clear();
    DoStep();
    // Activated, an instance joins its object's list again, at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 7", "step 8", "step 6"}));
    EXPECT_FLOAT_EQ(sleeper->m_x, 2.0f) << "active again: moves again";
    EXPECT_FLOAT_EQ(follower->m_x, 100.0f) << "no path left: stands where it ended";
    EXPECT_FLOAT_EQ(starter->m_x, 100.0f);
    EXPECT_FLOAT_EQ(newcomer->m_x, 8.0f);
    PathQuery_Set(PathQueries{});
}

TEST_F(GameStep, AResizeRaisesTheDrawResizeEventOnceAndTidiesTheRoom)
{
    CObject& object = AddObject(0);
    int resizes = 0;
    AddEvent(object, EVENT_DRAW, 65, [&](PTObjectBase*, PTObjectBase*) { ++resizes; });
    MakeInstance(0, 1);
    g_FrameClock.windowResized = true;
    DoStep();
    DoStep();
    EXPECT_FALSE(g_FrameClock.windowResized);
    EXPECT_EQ(resizes, 1);
}

// Destroyed instances leave the room before the frame is drawn, so the draw never sees them.
TEST_F(GameStep, TheFrameBodyDrawsWithoutDestroyedInstances)
{
    AddObject(0);
    MakeInstance(0, 1);
    Room_MarkDestroyed(MakeInstance(0, 2));
    MakeInstance(0, 3);
    static std::vector<int32_t> s_drawn;
    s_drawn.clear();
    MainLoop_Services().drawFrame = [] {
        for (const CInstance* at = Run_Room->m_activeFirst; at != nullptr; at = at->m_roomNext)
            s_drawn.push_back(at->m_id);
    };
    // The test world's instances are not the collector's roots: no collection in this frame.
    const bool collecting = GC_Enabled();
    GC_SetEnabled(false);
    FrameBody();
    GC_SetEnabled(collecting);
    MainLoop_Services().drawFrame = nullptr;
    EXPECT_EQ(s_drawn, (std::vector<int32_t>{1, 3}));
}

// A state a Draw event set is sent to the device again at the start of the next frame body, so a
// device that lost it meanwhile (a reset, a pass that wrote the device's state directly) draws
// with it again before anything else does.
TEST_F(GameStep, AStateSetInADrawEventIsSentAgainNextFrame)
{
    AddObject(0);
    MakeInstance(0, 1);
    g_RenderStateManager.SetDefaults();
    g_RenderStateManager.Flush();
    static uint32_t s_cullAtDraw;
    static int s_frames;
    s_frames = 0;
    MainLoop_Services().drawFrame = [] {
        s_cullAtDraw = g_StateBlock.cullMode;
        if (s_frames++ == 0) {
            g_RenderStateManager.SetRenderState(eRS_CullMode, 3);
            g_RenderStateManager.Flush();
        }
    };
    const bool collecting = GC_Enabled();
    GC_SetEnabled(false);
    FrameBody();
    ASSERT_EQ(g_StateBlock.cullMode, 3u);
    GR_D3D_SetRenderState(eRS_CullMode, 1);
    FrameBody();
    GC_SetEnabled(collecting);
    MainLoop_Services().drawFrame = nullptr;
    EXPECT_EQ(s_frames, 2);
    EXPECT_EQ(s_cullAtDraw, 3u);
    g_RenderStateManager.SetDefaults();
    g_RenderStateManager.Flush();
}

// A room request from a step stage stops the step there: the hooks of later stages never run.
std::vector<std::string> s_stages;

TEST_F(GameStep, ARoomRequestStopsTheStepAfterItsStage)
{
    GameStepServices& services = GameStep_Services();
    services.sequencesBeginStep = [] { s_stages.push_back("sequences begin"); };
    services.networkPoll = [] { s_stages.push_back("network"); };
    services.keyboardEvents = [] {
        s_stages.push_back("keyboard");
        g_PendingRoomRequest = 1;
    };
    services.mouseEvents = [] { s_stages.push_back("mouse"); };
    services.sequencesEndStep = [] { s_stages.push_back("sequences end"); };
    services.particlesUpdate = [] { s_stages.push_back("particles"); };
    AddObject(0);
    CInstance* instance = MakeInstance(0, 1);
    instance->SetHspeed(1.0f);
    g_GeneralInfo.majorVersion = 1;
    s_stages.clear();
    DoStep();
    EXPECT_EQ(s_stages, (std::vector<std::string>{"sequences begin", "network", "keyboard"}));
    EXPECT_FLOAT_EQ(instance->m_x, 0.0f); // no motion in the old room

    // Queued list changes are still applied before the step returns.
    s_stages.clear();
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    services.keyboardEvents = [] {
        s_stages.push_back("keyboard");
        Run_Room->m_activeFirst->m_depth = 5.0f;
        Instance_QueueDepthChange(Run_Room->m_activeFirst);
        g_PendingRoomRequest = ROOM_REQUEST_GAME_END;
    };
    DoStep();
    EXPECT_TRUE(Instance_DepthChanges().empty());
    EXPECT_EQ(instance->m_sortDepth, 5.0f);
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    s_stages.clear();
    services.keyboardEvents = [] {};
    DoStep();
    EXPECT_EQ(s_stages,
              (std::vector<std::string>{"sequences begin", "network", "mouse", "sequences end", "particles"}));
    EXPECT_FLOAT_EQ(instance->m_x, 1.0f);
}

} // namespace

namespace {

struct StepEvent {
    const char* name;
    int32_t type;
    int32_t subtype;
};

constexpr StepEvent kStepperEvents[] = {
    {"Create", EVENT_CREATE, 0},      {"BeginStep", EVENT_STEP, 1},  {"Step", EVENT_STEP, 0},
    {"EndStep", EVENT_STEP, 2},       {"Alarm0", EVENT_ALARM, 0},    {"OutsideRoom", EVENT_OTHER, 0},
    {"AnimationEnd", EVENT_OTHER, 7}, {"RoomStart", EVENT_OTHER, 4}, {"RoomEnd", EVENT_OTHER, 5},
};
constexpr StepEvent kSpawnEvents[] = {
    {"Create", EVENT_CREATE, 0},
    {"BeginStep", EVENT_STEP, 1},
    {"Step", EVENT_STEP, 0},
    {"EndStep", EVENT_STEP, 2},
};

bool FourFrameSprite(int32_t sprite, SpriteFacts* out)
{
    if (sprite != 0) return false;
    out->frameCount = 4;
    return true;
}

// A packed two-room game run frame by frame as the main loop runs it: the step, then the room
// request.
class GameStepGolden : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        g_stepLog.clear();
        g_stepFrame = 0;
        SpriteQuery_Set(FourFrameSprite);
        // The events' test built-in comes after every group's, so no built-in id moves.
        RegisterAllFunctions();
        StepScripts_AddBuiltins();
    }

    void TearDown() override
    {
        SpriteQuery_Set(nullptr);
        LoaderTest::TearDown();
    }

    uint32_t CodeOf(const std::string& name)
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return uint32_t(entry.index);
        ADD_FAILURE() << "no compiled code " << name;
        return 0;
    }

    template <size_t N>
    PackObject Recorder(const char* name, const StepEvent (&events)[N])
    {
        PackObject object;
        object.name = name;
        for (const StepEvent& event : events)
            object.events.push_back(
                {event.type, event.subtype, CodeOf(std::string("twl_Object_") + name + "_" + event.name + "_0")});
        return object;
    }

    // rm_a, 100 x 100, has an obj_stepper at x = 90 that leaves it on the third step; rm_b one
    // at x = 10. The timeline has one moment, at step 1.
    PackGame Game()
    {
        PackGame game;
        game.general.name = "steps";
        game.general.roomOrder = {0, 1};
        game.general.lastInstanceId = 100002; // a new instance is #3
        game.objects = {Recorder("obj_stepper", kStepperEvents), Recorder("obj_spawn", kSpawnEvents)};
        PackRoom first;
        first.name = "rm_a";
        first.width = 100;
        first.height = 100;
        first.instances = {{90, 50, 0, 100001}};
        PackRoom second;
        second.name = "rm_b";
        second.instances = {{10, 50, 0, 100002}};
        game.rooms = {first, second};
        PackTimeline timeline;
        timeline.name = "tl_once";
        timeline.moments = {{1, CodeOf("twl_Object_obj_stepper_Moment_0")}};
        game.timelines = {timeline};
        return game;
    }

    std::vector<CodeManifestEntry> m_manifest;
};

// One line per frame: the frame, the room it began in and the events in the order they came.
TEST_F(GameStepGolden, TwentyFramesOfStagesInTheirOrder)
{
    ASSERT_TRUE(Load(Pack_Build(Game(), m_manifest)) && PrepareGame());
    Game_Start();
    std::string all = "start:";
    for (const std::string& event : g_stepLog) all += " " + event;
    all += "\n";
    for (g_stepFrame = 1; g_stepFrame <= 20; ++g_stepFrame) {
        g_stepLog.clear();
        const std::string room = Room_GetName(Run_RoomIndex);
        DoStep();
        ASSERT_FALSE(ApplyPendingRoomRequest());
        all += std::to_string(g_stepFrame) + " " + room + ":";
        for (const std::string& event : g_stepLog) all += " " + event;
        all += "\n";
    }
    Game_End();

    // Frame 2: the timeline's moment at step 1, between Begin Step and the alarms. Frame 3: the
    // alarm set to 3 in Create fires in the third alarm stage; the instance, now at x = 102,
    // gets Outside Room once. Frame 4: the four-frame sprite wraps before Begin Step. Frame 5:
    // the new obj_spawn misses that Step but gets End Step. Frame 10: the room change asked in
    // Begin Step ends the step; rm_a's other instance and every later stage see nothing.
    const char* expected = R"(start: create#1 room-start#1
1 rm_a: begin#1 step#1 end#1
2 rm_a: begin#1 moment#1 step#1 end#1
3 rm_a: begin#1 alarm0#1 step#1 outside#1 end#1
4 rm_a: animation-end#1 begin#1 step#1 end#1
5 rm_a: begin#1 step#1 create#3 end#1 end#3
6 rm_a: begin#1 begin#3 step#1 step#3 end#1 end#3
7 rm_a: begin#1 begin#3 step#1 step#3 end#1 end#3
8 rm_a: animation-end#1 begin#1 begin#3 step#1 step#3 end#1 end#3
9 rm_a: begin#1 begin#3 step#1 step#3 end#1 end#3
10 rm_a: begin#1 room-end#1 create#2 room-start#2
11 rm_b: begin#2 step#2 end#2
12 rm_b: begin#2 moment#2 step#2 end#2
13 rm_b: begin#2 alarm0#2 step#2 end#2
14 rm_b: animation-end#2 begin#2 step#2 end#2
15 rm_b: begin#2 step#2 end#2
16 rm_b: begin#2 step#2 end#2
17 rm_b: begin#2 step#2 end#2
18 rm_b: animation-end#2 begin#2 step#2 end#2
19 rm_b: begin#2 step#2 end#2
20 rm_b: begin#2 step#2 end#2
)";
    EXPECT_EQ(all, expected);
}

// With the option on, a game whose window lost the focus takes no steps until it has it again;
// the focus reaches the frame through the window's own messages.
TEST_F(GameStepGolden, FreezeWhenInactiveStopsTheStepsUntilTheFocusReturns)
{
    PackGame game = Game();
    game.options.freezeWhenInactive = true;
    ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
    Game_Start();
    auto steps = [] {
        int count = 0;
        for (const std::string& event : g_stepLog) count += event.rfind("step#", 0) == 0;
        return count;
    };
    g_stepFrame = 1;
    g_stepLog.clear();
    FrameBody();
    EXPECT_EQ(steps(), 1);

    WindowMessage message;
    message.kind = WindowMessageKind::FocusLost;
    WndProc(message);
    g_stepLog.clear();
    for (int frame = 0; frame < 3; ++frame) FrameBody();
    EXPECT_EQ(steps(), 0);

    message.kind = WindowMessageKind::FocusGained;
    WndProc(message);
    FrameBody();
    EXPECT_EQ(steps(), 1);
    Game_End();
}

} // namespace
