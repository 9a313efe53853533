// The track evaluation: the keyframe covering a head, keyframe spans, the integral of an image
// speed, the parameter sub-tracks with the claim flag's holds, the node matrix, a node combined
// with its parent, and the node list kept from step to step.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SequenceTestSupport.h"
#include "sequence/ParameterTrack.h"
#include "sequence/SequenceInstance.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"

namespace {

// Values for m_subType, which says what parameter a sub-track drives. kBlendMultiply is put on a
// real track as well as on a colour track below.
constexpr int32_t kPosition = 14;
constexpr int32_t kScale = 15;
constexpr int32_t kRotation = 8;
constexpr int32_t kOrigin = 16;
constexpr int32_t kBlendMultiply = 10;
constexpr int32_t kImageSpeed = 17;

// Holds one sequence and one instance for a test. The evaluated nodes hang from the instance, so
// they carry over from one Evaluate call to the next, which the hold and reuse tests depend on.
class TrackEvaluation : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        m_sequence = Sequence_Create();
        m_sequence->m_length = 30.0f;
        m_instance = SequenceInstance_Create();
    }
    // Undoes SetUp in reverse: the instances, whose nodes point at tracks, go before the base
    // fixture is torn down.
    void TearDown() override
    {
        SequenceInstance_FreeAll();
        SequenceFixture::TearDown();
    }

    // A real sub-track of the parameter with constant keys (frame, value) on channel 0 (and the
    // same value on channel 1), put at the front of the owner's sub-tracks.
    static CSequenceRealTrack* Parameter(CSequenceBaseTrack* owner, int32_t subType,
                                         std::vector<std::pair<float, float>> keys, bool claims = false,
                                         int32_t interpolation = 0)
    {
        auto* track = static_cast<CSequenceRealTrack*>(SequenceTrack_Create(TRACK_REAL));
        track->m_subType = subType;
        track->m_claimsParameter = claims;
        // 0 keeps a key's value until the next key, 1 moves linearly towards it; the integral
        // cases show the difference.
        track->m_interpolation = interpolation;
        for (const auto& [frame, value] : keys) {
            auto map = KeyChannelMap_Create();
            // Two channels, so that one value serves for both x and y: a position key of 3 means
            // (3, 3).
            for (int32_t channel = 0; channel < 2; ++channel) {
                auto* key = new CRealTrackKey();
                key->m_value = value;
                key->m_channel = channel;
                map->Insert(channel, key);
            }
            EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, 1.0f, false, false, map));
        }
        // Without an owner the track stays loose, for a test that evaluates it directly or adds it
        // as a top-level track.
        if (owner) owner->AddSubTrack(track);
        return track;
    }
    static CSequenceBaseTrack* Graphic() { return SequenceTrack_Create(TRACK_GRAPHIC); }

    // Runs one evaluation step at the head. The previous head is the same, so the step crosses no
    // frames, and the identity transform means a node's matrix comes from the tracks alone.
    void Evaluate(float head, bool force = false)
    {
        SequenceEvaluation e;
        e.sequence = m_sequence;
        e.instance = m_instance;
        // The address of the instance's list head, not a copy of it: the evaluation can hang the
        // first node there and find it again at the next step.
        e.nodeSlot = &m_instance->m_firstNode;
        e.parent = m_instance;
        e.transform = Matrix_Identity();
        e.firstTrack = m_sequence->m_firstTrack;
        e.head = head;
        e.previousHead = head;
        e.force = force;
        Sequence_EvaluateTracks(e);
    }
    // The first top-level node, or null while the instance has none.
    TrackEvalNode* Top() const { return m_instance->m_firstNode; }

    CSequence* m_sequence = nullptr;
    CSequenceInstance* m_instance = nullptr;
};

TEST_F(TrackEvaluation, TheKeyframeCoveringAHead)
{
    // Three keyframes of length 1 whose stretch flag overrides that length: the first covers up to
    // 10, the second up to 20, and the last has no end.
    CKeyframeStore stretched(KeyDataKind::Graphic);
    for (float frame : {0.0f, 10.0f, 20.0f}) {
        auto map = KeyChannelMap_Create();
        ASSERT_TRUE(stretched.AddKeyframe(frame, 1.0f, true, false, map));
    }
    // Two keyframes that keep their own lengths, 0 to 5 and 20 to 30, with a gap between them.
    CKeyframeStore plain(KeyDataKind::Graphic);
    for (const auto& [frame, length] : {std::pair{0.0f, 5.0f}, std::pair{20.0f, 10.0f}}) {
        auto map = KeyChannelMap_Create();
        ASSERT_TRUE(plain.AddKeyframe(frame, length, false, false, map));
    }
    CKeyframeStore empty(KeyDataKind::Graphic);
    // The expected value is the index of the covering keyframe, or -1 for none. Head 30 is where
    // the second plain keyframe ends, but it is also the sequence length passed in, and there the
    // keyframe still counts; at 30.5 it does not.
    const struct {
        const char* name;
        const CKeyframeStore* store;
        float p;
        int32_t expected;
    } cases[] = {
        {"stretched, 25", &stretched, 25, 2},
        {"stretched, 10", &stretched, 10, 1},
        {"stretched, 9.5", &stretched, 9.5f, 0},
        {"stretched, far past the end", &stretched, 1e9f, 2},
        {"a gap", &plain, 7, -1},
        {"the end of the sequence", &plain, 30, 1},
        {"past the end", &plain, 30.5f, -1},
        {"before the first", &plain, -1, -1},
        {"no keyframes", &empty, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyframeStore_FindKeyframeAt(c.store, c.p, 30.0f), c.expected);
    }
    // A plain keyframe spans its own length. A stretched one stops one frame short of the next
    // start, 10 - 0 - 1 = 9, and the last is measured against the sequence length, 30 - 20 - 1 =
    // 9.
    EXPECT_EQ(KeyframeStore_GetKeyframeSpan(&plain, 0, 30.0f), 5.0f);
    EXPECT_EQ(KeyframeStore_GetKeyframeSpan(&stretched, 0, 30.0f), 9.0f);
    EXPECT_EQ(KeyframeStore_GetKeyframeSpan(&stretched, 2, 30.0f), 9.0f) << "the last runs to the end";
    // An index outside the store, on either side, gives a span of 0.
    EXPECT_EQ(KeyframeStore_GetKeyframeSpan(&stretched, 3, 30.0f), 0.0f);
    EXPECT_EQ(KeyframeStore_GetKeyframeSpan(&stretched, -1, 30.0f), 0.0f);
}

TEST_F(TrackEvaluation, TheIntegralOfAnImageSpeed)
{
    // The integral is the area under the speed curve from a to b. From 1 to 3 over 10 frames the
    // mean is 2, so 20; from 5 to 10 it runs from 2 to 3, so 2.5 * 5 = 12.5. Outside the keys the
    // end values go on: from -2 to 12 is 2 * 1 + 20 + 2 * 3 = 28.
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        int32_t interpolation;
        float a, b, expected;
    } cases[] = {
        {"linear from 1 to 3 over 10", {{0, 1}, {10, 3}}, 1, 0, 10, 20},
        {"stepped", {{0, 1}, {10, 3}}, 0, 0, 10, 10},
        {"past both ends", {{0, 1}, {10, 3}}, 1, -2, 12, 28},
        {"inside one segment", {{0, 1}, {10, 3}}, 1, 5, 10, 12.5f},
        {"an empty span", {{0, 1}, {10, 3}}, 1, 4, 4, 0},
        {"one point", {{3, 2}}, 1, 0, 4.5f, 9},
        {"below zero is held at zero", {{0, -1}, {10, -1}}, 1, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSequenceRealTrack* track = Parameter(nullptr, kImageSpeed, c.keys, false, c.interpolation);
        // Receives a value that is not compared; what matters is that the channel has been
        // evaluated before it is integrated.
        float built = 0.0f;
        ASSERT_TRUE(track->Evaluate(0, 0.0f, 30.0f, &built));
        // No case expects -1, so a result that was never written shows up.
        float out = -1.0f;
        ASSERT_TRUE(SequenceParameterTrack_IntegrateChannel(track, 0, c.a, c.b, &out));
        EXPECT_FLOAT_EQ(out, c.expected);
    }
    // Without keys the call returns false and must leave the caller's variable as it was.
    float untouched = -7.0f;
    CSequenceRealTrack* bare = Parameter(nullptr, kImageSpeed, {});
    EXPECT_FALSE(SequenceParameterTrack_IntegrateChannel(bare, 0, 0, 1, &untouched));
    EXPECT_EQ(untouched, -7.0f);
    // On a graphic track whose covering keyframe starts at 10, a speed of 2 at head 14.5 has
    // advanced 9 images.
    CSequenceBaseTrack* graphic = Graphic();
    auto map = OneKey(new CGraphicTrackKey());
    ASSERT_TRUE(graphic->GetKeyframeStore()->AddKeyframe(10.0f, 10.0f, false, false, map));
    // The speed key lies at 0, before the graphic keyframe. Integrating from the key instead of
    // from the keyframe's start would give 2 * 14.5 = 29.
    Parameter(graphic, kImageSpeed, {{0, 2}});
    m_sequence->AddTrack(graphic);
    Evaluate(14.5f);
    ASSERT_NE(Top(), nullptr);
    EXPECT_FLOAT_EQ(Top()->m_integratedImageIndex, 9.0f);
    EXPECT_EQ(Top()->m_imageSpeed, 2.0f);
    EXPECT_NE(Top()->m_flags & kNodeImageSpeedGiven, 0);
    // The same node is evaluated again, so the 9 from the step before has to be replaced.
    Evaluate(5.0f);
    EXPECT_EQ(Top()->m_integratedImageIndex, -1.0f) << "no keyframe covers 5";
}

TEST_F(TrackEvaluation, TheClaimFlagHoldsAParameter)
{
    // Sub-tracks are put at the front: the second made is evaluated first.
    CSequenceBaseTrack* twoPositions = Graphic();
    Parameter(twoPositions, kPosition, {{0, 7}, {10, 8}});       // second: does not claim
    Parameter(twoPositions, kPosition, {{0, 3}, {10, 4}}, true); // first: claims
    CSequenceBaseTrack* claimedRotation = Graphic();
    Parameter(claimedRotation, kRotation, {{0, 10}, {10, 20}, {20, 30}}, true);
    // Top-level tracks go to the front too: twoPositions, added last, gets the first node and
    // claimedRotation the one after it.
    m_sequence->AddTrack(claimedRotation);
    m_sequence->AddTrack(twoPositions);
    Evaluate(0.0f);
    // Both pointers are read again after the second Evaluate, which works because nodes are reused
    // while the tracks stay the same.
    TrackEvalNode* positions = Top();
    TrackEvalNode* rotation = positions->m_next;
    ASSERT_NE(rotation, nullptr);
    // The claiming track writes 3 and sets the hold; the one after it does not claim, writes 7 and
    // clears the hold bit.
    EXPECT_EQ(positions->m_positionX, 7.0f) << "the second overwrites the first";
    EXPECT_EQ(positions->m_holdMask & kParameterPosition, 0u) << "and ends its hold";
    EXPECT_EQ(rotation->m_rotation, 10.0f);
    EXPECT_NE(rotation->m_holdMask & kParameterRotation, 0u);
    // At 10 the rotation track has a key of 20, but the hold from the first step blocks it and the
    // parameter does not count as set. The position's hold was cleared, so its key of 8 gets
    // through.
    Evaluate(10.0f);
    EXPECT_EQ(positions->m_positionX, 8.0f);
    EXPECT_EQ(rotation->m_rotation, 10.0f) << "held: the first value stays";
    EXPECT_EQ(rotation->m_setMask & kParameterRotation, 0u);
}

TEST_F(TrackEvaluation, TheNodeMatrixAndTheParentsShare)
{
    CSequenceBaseTrack* parent = Graphic();
    CSequenceBaseTrack* child = Graphic();
    CSequenceBaseTrack* lone = Graphic();
    Parameter(child, kPosition, {{0, 3}});
    Parameter(child, kScale, {{0, 2}});
    Parameter(child, kBlendMultiply, {{0, 0}});
    Parameter(parent, kOrigin, {{0, 5}});
    auto* colour = static_cast<CSequenceColorTrack*>(SequenceTrack_Create(TRACK_COLOUR));
    colour->m_subType = kBlendMultiply;
    auto* key = new CColorTrackKey();
    // The lowest byte is red; green and blue are 0xFF, which multiplies by 1.
    key->m_colour = 0xFFFFFF80u; // red 0x80
    auto map = OneKey(key);
    ASSERT_TRUE(colour->GetKeyframeStore()->AddKeyframe(0.0f, 1.0f, false, false, map));
    parent->AddSubTrack(colour);
    // Added before the child so that the child ends up in front of it: the child becomes the first
    // child node and the lone track the next.
    parent->AddSubTrack(lone);
    parent->AddSubTrack(child);
    m_sequence->AddTrack(parent);
    Evaluate(0.0f);
    TrackEvalNode* p = Top();
    ASSERT_NE(p, nullptr);
    TrackEvalNode* c = p->m_firstChild;
    ASSERT_NE(c, nullptr);
    TrackEvalNode* l = c->m_next;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(c->m_parent, p);
    // A top-level node has no parent node, even though the evaluation was given the instance as
    // its parent.
    EXPECT_EQ(p->m_parent, nullptr);
    // The child: scale 2 then position 3, then the parent's origin 5: (1, 1) goes to (10, 10).
    const Matrix& m = c->m_matrix;
    // The point is multiplied as a row vector, so the translation sits in elements 12 and 13: x is
    // 1 * 2 + 3 + 5 = 10.
    EXPECT_FLOAT_EQ(1 * m.m[0] + 1 * m.m[4] + m.m[12], 10.0f);
    EXPECT_FLOAT_EQ(1 * m.m[1] + 1 * m.m[5] + m.m[13], 10.0f);
    // Colour multiply: the parent's red 0x80 / 255; the lone child takes it, the child that gave
    // its own (a word of 0) multiplies with it.
    const float red = float(0x80) / 255.0f;
    EXPECT_FLOAT_EQ(p->m_colourMultiply[0], red);
    EXPECT_FLOAT_EQ(l->m_colourMultiply[0], red);
    EXPECT_FLOAT_EQ(l->m_colourMultiply[1], 1.0f);
    EXPECT_FLOAT_EQ(c->m_colourMultiply[0], 0.0f);
    // A value taken over from the parent counts as set on the child as well.
    EXPECT_NE(l->m_setMask & kParameterColourMultiply, 0u);
    // Trait 0 on the parent: its children are not offset by its origin.
    parent->m_traits = 1;
    // The head is 0 again and only a trait has changed, so the step is forced.
    Evaluate(0.0f, true);
    // Without the origin x is 1 * 2 + 3 = 5. The y term is left out, as nothing here rotates the
    // child.
    EXPECT_FLOAT_EQ(1 * c->m_matrix.m[0] + c->m_matrix.m[12], 5.0f);
}

TEST_F(TrackEvaluation, NodesAreKeptAndADisabledTrackTakesNone)
{
    // The tracks are added so that the list reads first, the loose parameter track, second.
    CSequenceBaseTrack* first = Graphic();
    CSequenceBaseTrack* second = Graphic();
    Parameter(first, kPosition, {{0, 1}});
    m_sequence->AddTrack(second);
    // A parameter track among the top-level tracks takes no node.
    m_sequence->AddTrack(Parameter(nullptr, kPosition, {{0, 9}}));
    m_sequence->AddTrack(first);
    Evaluate(0.0f);
    TrackEvalNode* a = Top();
    ASSERT_NE(a, nullptr);
    TrackEvalNode* b = a->m_next;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_track, first);
    EXPECT_EQ(b->m_track, second);
    // Three tracks but two nodes: the parameter track in the middle left no gap in the list.
    EXPECT_EQ(b->m_next, nullptr);
    Evaluate(1.0f);
    EXPECT_EQ(Top(), a) << "reused";
    first->SetTag(std::make_unique<TrackTag>(TagDisable));
    Evaluate(2.0f);
    // Nodes belong to a place in the list and not to a track: with the first track disabled, the
    // second is evaluated into a, so a pointer to a node does not keep naming the same track.
    EXPECT_EQ(a->m_track, second) << "the next track takes the slot";
    EXPECT_EQ(b->m_track, second) << "the last node keeps its stale contents";
    // Head 2 never reached b, which is neither cleared nor unlinked. Its evaluated head is what
    // tells that its contents are from an earlier step.
    EXPECT_EQ(b->m_evaluatedHead, 1.0f);
}

} // namespace
