// The step's update of sequence elements: the head's advance and loop rule, who is updated, the
// element transform, the instance table and the element's life on its layer.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SequenceTestSupport.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"
#include "sequence/SequenceElement.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceUpdate.h"
#include "sequence/SpriteFrames.h"

namespace {

// Drives the real update of sequence elements while the stages it calls are replaced by stubs that
// count and record. Place builds a sequence, room, layer and element; adding the element creates
// its instance through the layer's hooks. A test then sets the instance's fields, calls Step and
// compares the head, the flags and what the stubs noted in g_calls. That record is a global since
// the stubs capture nothing, and SetUp clears it. Hooks, stages and game speed are shared as well,
// so TearDown puts them back.
struct Calls {
    int starts = 0;
    int evaluations = 0;
    int queued = 0;
    int detached = 0;
    std::vector<int32_t> events;
    SequenceEvaluation last;
};
Calls g_calls;

class SequenceUpdate : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        Layers_Reset();
        g_calls = Calls{};
        m_savedSpeed = g_GameSpeed.GetFPS();
        // At 60 steps a second a playback speed of 30 moves the head by 30 / 60 = 0.5 a step.
        g_GameSpeed.Set(60.0);
        // These have to be set before Place, which relies on adding an element to create its
        // instance.
        Layer_SequenceHooks().initElement = SequenceElement_Init;
        Layer_SequenceHooks().cleanupElement = SequenceElement_Cleanup;
        SequenceUpdateStages& stages = SequenceUpdate_Stages();
        stages.startInstance = [](CSequenceInstance*, CSequence*, int32_t) { ++g_calls.starts; };
        stages.evaluateTracks = [](const SequenceEvaluation& e) {
            ++g_calls.evaluations;
            g_calls.last = e;
        };
        stages.queueEvents = [](CSequenceInstance*, CSequence*, int32_t, float) { ++g_calls.queued; };
        stages.detachControlledInstances = [](CSequenceInstance*) { ++g_calls.detached; };
        stages.runEvent = [](CSequenceInstance*, int32_t event) { g_calls.events.push_back(event); };
    }
    void TearDown() override
    {
        // Cleaning up an element frees its instance and runs an event, so it comes while the room,
        // the hooks and the stages are still in place.
        if (m_room) Room_CleanupLayerElements(m_room.get());
        m_room.reset();
        SequenceUpdate_Stages() = SequenceUpdateStages{};
        Layer_SequenceHooks() = LayerSequenceHooks{};
        g_GameSpeed.Set(m_savedSpeed);
        Layers_Reset();
        SequenceFixture::TearDown();
    }

    // A sequence of the given loop mode and length at speed 30 frames a second, on an element
    // of a layer of a new room; the element's instance.
    CSequenceInstance* Place(int32_t loopMode, float length, float speed = 30.0f, int32_t speedType = 0)
    {
        CSequence* sequence = Sequence_Create();
        sequence->m_loopMode = loopMode;
        sequence->m_length = length;
        sequence->m_playbackSpeed = speed;
        sequence->m_playbackSpeedType = speedType;
        // Assigning the new room drops the one before it, so a test that calls Place in a loop
        // cleans up the old room's elements first.
        m_room = std::make_unique<CRoom>();
        m_layer = Room_CreateLayer(m_room.get(), 0, "Sequences");
        std::unique_ptr<CLayerElement> element = LayerElement_Make(kLayerElementSequence);
        element->sequence.sequence = sequence->m_index;
        m_element = element.get();
        Room_AddElementToLayer(m_room.get(), m_layer, element.release(), true);
        return SequenceInstance_Get(m_element->sequence.sequenceInstance);
    }
    void Step() { Sequence_UpdateAll(m_room.get()); }

    std::unique_ptr<CRoom> m_room;
    CLayer* m_layer = nullptr;
    CLayerElement* m_element = nullptr;
    double m_savedSpeed = 0.0;
};

TEST_F(SequenceUpdate, TheHeadAdvancesBySpeedAndKeepsToTheLoopMode)
{
    // Speed type 0 counts per second and type 1 per game frame, so -10 + 30 = 20 in one step. Play
    // once stops at the end it runs towards: 29.5 + 1 is held at 30 and finishes, but a head at 0
    // going forward does not. A loop keeps the head below the length, with -2 becoming 28 and 30
    // becoming 0. Ping-pong folds back: 35 gives 30 - 5 = 25 and turns round, -5 gives 5, and 65
    // folds twice to 5 and keeps its direction.
    const struct {
        const char* name;
        int32_t loopMode;
        float speed;
        int32_t speedType;
        float scale;
        float direction;
        float head;
        float expectedHead;
        float expectedDirection;
        bool finished;
        bool wrapped;
    } cases[] = {
        {"30 a second at 60 steps a second", SEQUENCE_LOOP, 30, 0, 1, 1, 0, 0.5f, 1, false, false},
        {"30 a game frame", SEQUENCE_LOOP, 30, 1, 1, 1, -10, 20, 1, false, false},
        {"speed scale 0", SEQUENCE_LOOP, 60, 0, 0, 1, 3, 3, 1, false, false},
        {"direction 0", SEQUENCE_LOOP, 60, 0, 1, 0, 3, 3, 0, false, false},
        {"play once runs onto the end", SEQUENCE_PLAY_ONCE, 60, 0, 1, 1, 29.5f, 30, 1, true, true},
        {"play once backward onto 0", SEQUENCE_PLAY_ONCE, 60, 0, 1, -1, 0.5f, 0, -1, true, true},
        {"play once at 0 going forward", SEQUENCE_PLAY_ONCE, 0, 1, 1, 1, 0, 0, 1, false, false},
        {"loop below 0", SEQUENCE_LOOP, 60, 0, 1, -1, -1, 28, -1, false, true},
        {"loop onto the length", SEQUENCE_LOOP, 60, 0, 1, 1, 29, 0, 1, false, true},
        {"ping-pong past the end", SEQUENCE_PING_PONG, 60, 0, 1, 1, 34, 25, -1, false, true},
        {"ping-pong below 0", SEQUENCE_PING_PONG, 60, 0, 1, -1, -4, 5, 1, false, true},
        {"ping-pong two lengths on", SEQUENCE_PING_PONG, 60, 0, 1, 1, 64, 5, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSequenceInstance* instance = Place(c.loopMode, 30, c.speed, c.speedType);
        ASSERT_NE(instance, nullptr);
        instance->m_speedScale = c.scale;
        instance->m_headDirection = c.direction;
        instance->m_headPosition = c.head;
        g_calls = Calls{};
        Step();
        EXPECT_FLOAT_EQ(instance->m_headPosition, c.expectedHead);
        EXPECT_EQ(instance->m_headDirection, c.expectedDirection);
        // The previous head is the one before the step, not brought into range by the loop rule:
        // 34 stays 34 with a length of 30.
        EXPECT_EQ(instance->m_previousHeadPosition, c.head);
        EXPECT_EQ(instance->m_finished, c.finished);
        EXPECT_EQ(instance->m_wrapped, c.wrapped);
        // Evaluated every step, a still head too; events queued from the flags before the step.
        EXPECT_EQ(g_calls.evaluations, 1);
        EXPECT_EQ(g_calls.queued, 1);
        EXPECT_EQ(g_calls.detached, c.finished ? 1 : 0);
        EXPECT_EQ(g_calls.last.head, instance->m_headPosition);
        Room_CleanupLayerElements(m_room.get());
    }
}

TEST_F(SequenceUpdate, WhoIsUpdated)
{
    CSequenceInstance* instance = Place(SEQUENCE_LOOP, 30);
    // A paused instance that never ran is started and evaluated once, its head still.
    instance->m_paused = true;
    // The pause holds back the head and the queued events, but not the start or the first
    // evaluation.
    Step();
    EXPECT_EQ(g_calls.starts, 1);
    EXPECT_EQ(g_calls.evaluations, 1);
    EXPECT_EQ(g_calls.queued, 0);
    EXPECT_TRUE(instance->m_started);
    EXPECT_EQ(instance->m_headPosition, 0.0f);
    Step();
    EXPECT_EQ(g_calls.evaluations, 1) << "then left alone";
    // Until its element changes: evaluated at the same head, the change taken.
    m_element->sequence.transformFlags = 0x4000;
    Step();
    EXPECT_EQ(g_calls.evaluations, 2);
    EXPECT_EQ(instance->m_headPosition, 0.0f);
    EXPECT_EQ(m_element->sequence.transformFlags, 0u);
    // Playing again: started once only, the head moving.
    SequenceInstance_Play(instance);
    Step();
    EXPECT_EQ(g_calls.starts, 1);
    EXPECT_EQ(instance->m_headPosition, 0.5f);
    // A finished instance is updated only when its element changed; a head moved back inside
    // plays again.
    CSequence* sequence = Sequence_Get(instance->m_sequence);
    sequence->m_loopMode = SEQUENCE_PLAY_ONCE;
    // 29.75 + 0.5 passes the length of 30, so this step finishes the instance.
    instance->m_headPosition = 29.75f;
    Step();
    EXPECT_TRUE(instance->m_finished);
    const int evaluations = g_calls.evaluations;
    Step();
    EXPECT_EQ(g_calls.evaluations, evaluations);
    // The moved head would go unseen without the flag set beside it, as a finished instance is
    // otherwise skipped.
    instance->m_headPosition = 10.0f;
    m_element->sequence.transformFlags = 0x4000;
    Step();
    EXPECT_FALSE(instance->m_finished);
    EXPECT_EQ(instance->m_headPosition, 10.0f) << "not advanced on the step that found it finished";
    Step();
    EXPECT_EQ(instance->m_headPosition, 10.5f);
}

TEST_F(SequenceUpdate, ANonFiniteHeadStartsAgainFromZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero is expected in all three modes, even play once, where holding an infinite head at the
    // end would give 30. NaN needs a check of its own, since it compares false with both ends of
    // the range.
    const struct {
        const char* name;
        int32_t loopMode;
        float head;
        float scale;
        float speed;
    } cases[] = {
        {"a NaN head, loop", SEQUENCE_LOOP, nan, 1, 30},
        {"an infinite head, ping-pong", SEQUENCE_PING_PONG, inf, 1, 30},
        {"an infinite speed scale, play once", SEQUENCE_PLAY_ONCE, 3, inf, 30},
        {"a NaN speed scale, loop", SEQUENCE_LOOP, 3, nan, 30},
        {"an infinite playback speed, loop", SEQUENCE_LOOP, 3, 1, inf},
        {"a negative infinite head, play once", SEQUENCE_PLAY_ONCE, -inf, 1, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSequenceInstance* instance = Place(c.loopMode, 30, c.speed);
        instance->m_headPosition = c.head;
        instance->m_speedScale = c.scale;
        Step();
        EXPECT_EQ(instance->m_headPosition, 0.0f);
        // The previous head is reset too, so that no non-finite value is left for the next
        // evaluation to start from.
        EXPECT_EQ(instance->m_previousHeadPosition, 0.0f);
        EXPECT_TRUE(std::isfinite(g_calls.last.head));
        Room_CleanupLayerElements(m_room.get());
    }
}

TEST_F(SequenceUpdate, TheElementTransform)
{
    CSequenceInstance* instance = Place(SEQUENCE_LOOP, 30);
    ASSERT_NE(instance, nullptr);
    CSequence* sequence = Sequence_Get(instance->m_sequence);
    const auto apply = [](const Matrix& m, float x, float y) {
        return std::pair{x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13]};
    };
    const Matrix identity = Matrix_Identity();
    Matrix m = Sequence_ElementTransform(sequence, m_element, m_layer);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], identity.m[i]) << i;
    // Origin (2, 1) off, scale (2, 3), a quarter turn, then the element at (10, 20) on a layer
    // offset by (5, 0): the point (3, 1) goes (1, 0), (2, 0), a quarter turn, (15, 20).
    sequence->m_xorigin = 2.0f;
    sequence->m_yorigin = 1.0f;
    LayerSequenceData& d = m_element->sequence;
    d.xscale = 2.0f;
    d.yscale = 3.0f;
    d.angle = 90.0f;
    d.x = 10.0f;
    d.y = 20.0f;
    m_layer->x = 5.0f;
    m = Sequence_ElementTransform(sequence, m_element, m_layer);
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, 90.0f);
    // The turned point comes from the same rotation builder, so the test does not depend on which
    // way a positive angle turns. What is left to add is 10 + 5 = 15 in x and 20 in y.
    const auto [rx, ry] = apply(rotation, 2.0f, 0.0f);
    const auto [x, y] = apply(m, 3.0f, 1.0f);
    EXPECT_NEAR(x, rx + 15.0f, 1e-5);
    EXPECT_NEAR(y, ry + 20.0f, 1e-5);
    Step();
    EXPECT_EQ(g_calls.last.transform.m[12], m.m[12]);
    EXPECT_EQ(g_calls.last.nodeSlot, &instance->m_firstNode);
    EXPECT_EQ(g_calls.last.parent, instance);
    EXPECT_EQ(g_calls.last.firstTrack, sequence->m_firstTrack);
}

TEST_F(SequenceUpdate, AnElementsInstanceLivesWithTheElement)
{
    CSequenceInstance* instance = Place(SEQUENCE_LOOP, 30);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(m_element->initialised);
    EXPECT_EQ(instance->m_sequence, m_element->sequence.sequence);
    EXPECT_EQ(instance->m_elementId, m_element->id);
    EXPECT_EQ(m_room->SequenceElements(), std::vector<int32_t>{m_element->id});
    // Event 0 runs as the element is placed, and event 12 follows when it is cleaned up.
    EXPECT_EQ(g_calls.events, std::vector<int32_t>{0});
    EXPECT_EQ(SequenceInstance_Count(), 1);
    Room_CleanupLayerElements(m_room.get());
    EXPECT_EQ(g_calls.events, (std::vector<int32_t>{0, 12}));
    EXPECT_TRUE(m_room->SequenceElements().empty());
    // Cleaning up leaves the element itself in place, without an instance; the index -1 marks
    // that.
    EXPECT_EQ(m_element->sequence.sequenceInstance, -1);
    EXPECT_EQ(SequenceInstance_Count(), 0);
    // An element whose sequence does not exist keeps its instance's speed scale at 1.
    std::unique_ptr<CLayerElement> missing = LayerElement_Make(kLayerElementSequence);
    // One sequence was made, so 40 names none. The instance is made all the same and takes the
    // head position of 7, but not the speed scale of 3.
    missing->sequence.sequence = 40;
    missing->sequence.speedScale = 3.0f;
    missing->sequence.headPosition = 7.0f;
    CLayerElement* element = missing.get();
    Room_AddElementToLayer(m_room.get(), m_layer, missing.release(), true);
    CSequenceInstance* lone = SequenceInstance_Get(element->sequence.sequenceInstance);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->m_speedScale, 1.0f);
    EXPECT_EQ(lone->m_headPosition, 7.0f);
    Step();
    EXPECT_EQ(g_calls.evaluations, 0) << "no sequence, nothing evaluated";
    EXPECT_TRUE(lone->m_started);
}

TEST_F(SequenceUpdate, TheInstanceTableGrowsAndReusesSlots)
{
    std::vector<CSequenceInstance*> made;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i) {
        made.push_back(SequenceInstance_Create());
        capacities.push_back(SequenceInstance_Capacity());
    }
    // Capacity doubles when the table is full: the third instance takes it from 2 to 4, the fourth
    // still fits and the fifth takes it to 8.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(made[4]->m_index, 4);
    SequenceInstance_Destroy(made[1]);
    EXPECT_EQ(SequenceInstance_Get(1), nullptr);
    EXPECT_EQ(SequenceInstance_Count(), 4);
    SequenceInstance_Destroy(made[1]);
    EXPECT_EQ(SequenceInstance_Count(), 4) << "a second destroy changes nothing";
    // The freed slot 1 is filled before the unused slots 5 to 7, so an index can come to name
    // another instance later.
    EXPECT_EQ(SequenceInstance_Create()->m_index, 1);
    // Slot 7 lies within the capacity of 8 but is empty, 8 is the first past it, and -1 is what an
    // element without an instance holds; all three give null.
    EXPECT_EQ(SequenceInstance_Get(7), nullptr);
    EXPECT_EQ(SequenceInstance_Get(8), nullptr);
    EXPECT_EQ(SequenceInstance_Get(-1), nullptr);
    SequenceInstance_FreeAll();
    EXPECT_EQ(SequenceInstance_Capacity(), 0);
}

} // namespace
