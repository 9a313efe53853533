// The track kinds' steps of the evaluation: an instance's placement from a world transform, the
// colour byte of a multiply a script set, nested sequences' heads, and a sequence nested in
// itself, which plays and is walked to the bound.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SequenceTestSupport.h"
#include "audio/AudioMain.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Options.h"
#include "sequence/EvalPath.h"
#include "sequence/SequenceControl.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceTrackSteps.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"

namespace {

// Runs the evaluation of tracks on hand-built sequences and reads the result from the tree of
// nodes under one instance. SetUp plugs the two real steps for nested sequences into the shared
// step table, and Evaluate starts a walk at the instance's first node slot with the heads the test
// gives. The tests of the placement and the colour byte call those functions directly. After a
// walk the path of sequences being evaluated must be empty again.
class SequenceTrackSteps : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        // The step table outlives the test, so what is set here lasts until TearDown puts an empty
        // one back.
        TrackEvaluationSteps& steps = TrackEvaluation_Steps();
        steps.nestedOrigin = Sequence_EvaluateSequenceTrackOrigin;
        steps.nestedPlay = Sequence_EvaluateSequenceTrackPlay;
        m_instance = SequenceInstance_Create();
    }
    void TearDown() override
    {
        TrackEvaluation_Steps() = TrackEvaluationSteps{};
        SequenceInstance_FreeAll();
        SequenceFixture::TearDown();
    }

    // A sequence track with one keyframe naming the nested sequence.
    static CSequenceBaseTrack* Nesting(int32_t nested, float frame, float length)
    {
        CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_SEQUENCE);
        auto* key = new CSequenceTrackKey();
        key->m_sequenceIndex = nested;
        auto map = OneKey(key);
        EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, length, false, false, map));
        return track;
    }
    void Evaluate(CSequence* sequence, float head, float previous)
    {
        SequenceEvaluation e;
        e.sequence = sequence;
        e.instance = m_instance;
        // A second call finds the tree the first one left here, so a test can compare nodes across
        // two heads.
        e.nodeSlot = &m_instance->m_firstNode;
        e.parent = m_instance;
        e.transform = Matrix_Identity();
        e.firstTrack = sequence->m_firstTrack;
        e.head = head;
        e.previousHead = previous;
        Sequence_EvaluateTracks(e);
    }

    CSequenceInstance* m_instance = nullptr;
};

TEST_F(SequenceTrackSteps, AnInstanceIsPlacedFromTheWorldTransform)
{
    const auto scaled = [](float x, float y) {
        Matrix m = Matrix_Identity();
        m.m[0] = x;
        m.m[5] = y;
        m.m[12] = 4.0f;
        m.m[13] = 6.0f;
        return m;
    };
    Matrix turned;
    Matrix_BuildRotationZ(&turned, 30.0f);
    // The angle is compared as it stands and not reduced to one turn: the mirror in x gives a
    // scale of -1 with an angle of -360, not 0. The turned matrix comes with the node's own
    // rotation of 30.
    const struct {
        const char* name;
        Matrix m;
        float nodeRotation, angle, xscale, yscale;
    } cases[] = {
        {"mirrored in y", scaled(1, -1), 0, 0, 1, -1},
        {"mirrored in x", scaled(-1, 1), 0, -360, -1, 1},
        {"scaled", scaled(2, 3), 0, 0, 2, 3},
        {"turned", turned, 30, 30, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SequenceInstancePlacement p = Sequence_PlacementOf(c.m, c.nodeRotation);
        EXPECT_NEAR(p.angle, c.angle, 1e-4);
        EXPECT_NEAR(p.xscale, c.xscale, 1e-6);
        EXPECT_NEAR(p.yscale, c.yscale, 1e-6);
        EXPECT_EQ(p.x, c.m.m[12]);
        EXPECT_EQ(p.y, c.m.m[13]);
    }
}

TEST_F(SequenceTrackSteps, AColourMultiplyOfAnyValueGivesAByte)
{
    // The component times 255 is cut to a whole number and its low byte kept, not clamped: 0.5
    // gives 127.5 and so 127, 2.0 gives 510 - 256 = 254, and -1.0 gives -255 + 256 = 1. The huge
    // values fit a product first held to the 32-bit limits, whose low bytes are 255 at the top and
    // 0 at the bottom.
    const struct {
        float component;
        uint32_t byte;
    } cases[] = {
        {1.0f, 255},
        {0.5f, 127},
        {2.0f, 254},
        {-1.0f, 1},
        {1e30f, 255},
        {-1e30f, 0},
        {std::numeric_limits<float>::infinity(), 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(Sequence_ColourByte(c.component), c.byte);
    }
}

TEST_F(SequenceTrackSteps, ANestedSequencePlaysOnAHeadOfItsOwn)
{
    CSequence* nested = Sequence_Create();
    nested->m_length = 100.0f;
    nested->m_playbackSpeed = 60.0f;
    nested->m_loopMode = SEQUENCE_LOOP;
    nested->m_xorigin = 3.0f;
    nested->AddTrack(SequenceTrack_Create(TRACK_GROUP));
    CSequence* parent = Sequence_Create();
    parent->m_length = 60.0f;
    parent->m_playbackSpeed = 30.0f;
    parent->AddTrack(Nesting(nested->m_index, 20.0f, 30.0f));
    // The keyframe runs from 20 to 50, so 30 lies inside it and the later 55 outside.
    Evaluate(parent, 30.0f, 29.0f);
    TrackEvalNode* node = m_instance->m_firstNode;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_kind.sequence, nested);
    EXPECT_EQ(node->m_kind.sequenceIndex, nested->m_index);
    EXPECT_EQ(node->m_originX, 3.0f);
    ASSERT_NE(node->m_firstChild, nullptr);
    EXPECT_EQ(node->m_firstChild->m_evaluatedHead, 20.0f) << "(30 - 20) x 60 / 30";
    // Outside the keyframe nothing is played.
    Evaluate(parent, 55.0f, 54.0f);
    // The node stays but forgets its sequence, while the child keeps the head of its last
    // evaluation.
    EXPECT_EQ(node->m_kind.sequence, nullptr);
    EXPECT_EQ(node->m_firstChild->m_evaluatedHead, 20.0f);
    EXPECT_EQ(EvalPath_Count(), 0);
}

int32_t g_nestedPlays = 0;

TEST_F(SequenceTrackSteps, AStepAcrossALoopsEndPlaysTheNestedSequenceOnce)
{
    // Replaces the step set in SetUp with one that counts and then calls the real one, so the
    // nesting goes on as usual. The counter is a global because the lambda captures nothing.
    TrackEvaluation_Steps().nestedPlay = [](const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                            const Matrix& world) {
        ++g_nestedPlays;
        Sequence_EvaluateSequenceTrackPlay(e, node, track, world);
    };
    CSequence* leaf = Sequence_Create();
    leaf->m_length = 10.0f;
    leaf->AddTrack(Nesting(-1, 0.0f, 10.0f)); // names no sequence: counts the leaf's evaluations
    CSequence* parent = Sequence_Create();
    parent->m_length = 10.0f;
    parent->m_playbackSpeed = 1.0f;
    parent->m_playbackSpeedType = 1;
    parent->m_loopMode = SEQUENCE_LOOP;
    parent->AddTrack(Nesting(leaf->m_index, 0.0f, 10.0f));
    // With a length of 10, going from 9 to 1 is a step over the end. Playing the part up to 10 and
    // the part from 0 separately would push the count above 2.
    const struct {
        const char* name;
        float previous, head;
    } cases[] = {{"within the loop", 3.0f, 4.0f}, {"across its end", 9.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_nestedPlays = 0;
        Evaluate(parent, c.head, c.previous);
        EXPECT_EQ(g_nestedPlays, 2) << "the parent's track, then the leaf's once";
        EXPECT_EQ(EvalPath_Count(), 0);
    }
}

TEST_F(SequenceTrackSteps, ASequenceNestedInItselfPlaysAndIsWalkedToTheBound)
{
    CSequence* self = Sequence_Create();
    self->m_name = "seq_self";
    self->m_hasName = true;
    self->m_length = 10.0f;
    self->m_playbackSpeed = 1.0f;
    self->m_playbackSpeedType = 1;
    self->AddTrack(Nesting(self->m_index, 0.0f, 10.0f));
    Evaluate(self, 1.0f, 0.0f);
    int32_t depth = 0;
    // One track per sequence makes the tree a single chain, so following the first children counts
    // the levels.
    for (TrackEvalNode* node = m_instance->m_firstNode; node; node = node->m_firstChild) ++depth;
    EXPECT_EQ(depth, kSequenceMaxNesting + 1) << "the top level and 32 nested ones";
    EXPECT_EQ(EvalPath_Count(), 0);
    // The set-up walk stops at the same bound.
    auto* audio = SequenceTrack_Create(TRACK_AUDIO);
    auto* key = new CAudioTrackKey();
    key->m_soundIndex = 0;
    auto map = OneKey(key);
    ASSERT_TRUE(audio->GetKeyframeStore()->AddKeyframe(0.0f, 1.0f, false, false, map));
    self->AddTrack(audio);
    g_Options.audioGroups = true;
    g_Switches.audio = true;
    Audio_Init();
    // The set-up walk is called directly, so the outer sequence is put on the path by hand and
    // taken off again.
    EvalPath_Push(self);
    SequenceInstance_CreateAudioEmitters(m_instance, self->m_firstTrack);
    EvalPath_Pop();
    int32_t emitters = 0;
    m_instance->ForEachSound([&](const SequenceSoundEntry&) { ++emitters; });
    EXPECT_EQ(emitters, kSequenceMaxNesting + 1);
    // The instance still holds its sound entries, so it goes before the audio is reset and not
    // later in TearDown.
    SequenceInstance_Destroy(m_instance);
    Audio_Reset();
    g_Options = GameOptions{};
}

} // namespace
