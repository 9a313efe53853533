// Keyframe stores: adding keyframes in order, the crossed-keyframe search in the three loop
// modes, the change stamps gathered from keyframes and key data, and the link chains through
// which a track finds the store it reads.

#include <gtest/gtest.h>

#include <string>

#include "SequenceTestSupport.h"

namespace {

using KeyframeStores = SequenceFixture;

// Gives the start frames in the order the store holds them, so comparing the result checks the
// sorting as well as the content.
std::vector<float> Frames(const CKeyframeStore& store)
{
    std::vector<float> frames;
    for (const CKeyframe* keyframe : store.Keyframes()) frames.push_back(keyframe->m_frame);
    return frames;
}

TEST_F(KeyframeStores, KeyframesStayInFrameOrderAndAFrameIsTakenOnce)
{
    // The list opens with the capacity of a store that has had no keyframe yet, which is the 0 at
    // the head of the expected list further down.
    auto* store = new CKeyframeStore(KeyDataKind::Real);
    std::vector<int32_t> capacities{store->Capacity()};
    // Added out of order on purpose: the store has to sort 10, 0, 5 into 0, 5, 10 itself.
    AddEmptyKeyframes(store, {10, 0, 5});
    EXPECT_EQ(Frames(*store), (std::vector<float>{0, 5, 10}));

    // Frame 5 is already taken, so the store must refuse this map and leave it, key included, in
    // the caller's variable.
    auto refused = OneKey(new CRealTrackKey());
    EXPECT_FALSE(store->AddKeyframe(5, 1, false, false, refused));
    EXPECT_EQ(store->GetNumKeyframes(), 3);
    ASSERT_NE(refused, nullptr) << "a refused map stays the caller's";
    EXPECT_EQ(refused->Count(), 1);

    auto* counted = new CKeyframeStore(KeyDataKind::Real);
    // One keyframe at a time, to catch the capacity at each step: it doubles when full, so five
    // adds give 1, 2, 4, 4, 8.
    for (int i = 0; i < 5; ++i) {
        AddEmptyKeyframes(counted, {float(i)});
        capacities.push_back(counted->Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{0, 1, 2, 4, 4, 8}));

    // A map with no key data is still accepted. Frame 20 lies after the frames 0 to 4 added above,
    // so back() is this keyframe.
    auto disabled = KeyChannelMap_Create();
    ASSERT_TRUE(counted->AddKeyframe(20, 1, true, true, disabled));
    EXPECT_TRUE(counted->Keyframes().back()->m_disabled);
    EXPECT_TRUE(counted->Keyframes().back()->m_stretch);
}

// One step of the head and what the search should give for it. The ranges hold indices into the
// keyframes in frame order, not frames: first[r] and last[r] bound range r in the order met, so
// first is above last when the head moves backward. An index of -1 marks a range with nothing in
// it.
struct RangeCase {
    const char* name;
    std::vector<std::pair<float, float>> keyframes; // frame, length
    int32_t loopMode;
    float stepInverse;
    float length, from, to, direction;
    bool includeEnds, wrapped;
    bool found;
    KeyframeRanges ranges;
};

// A step counts the frame it starts from but not the one it ends on, so two steps in a row meet a
// keyframe once: 1 to 2 misses frame 2, and 2 to 3 finds it. With includeEnds, the sequence's own
// end is counted too.
TEST_F(KeyframeStores, TheSearchFindsWhatTheHeadCrossedInOneStep)
{
    // A wrap or bounce splits the step in two. In "ping-pong: bounced at the start" the head goes
    // from 3 down to 0 and up to 1: range 0 runs from index 3 to 1 (frames 3, 2, 0.5), range 1
    // from 0 to 1 (frames 0, 0.5). Range 0 can be empty while range 1 is filled, so a reader must
    // not stop at a first -1.
    const RangeCase cases[] = {
        {"once: the start counts", {{0, 0}}, 0, 1, 10, 0, 1, 1, false, false, true, {{0, -1}, {0, -1}}},
        {"once: the end does not", {{2, 0}}, 0, 1, 10, 1, 2, 1, false, false, false, {}},
        {"once: the next step finds it", {{2, 0}}, 0, 1, 10, 2, 3, 1, false, false, true, {{0, -1}, {0, -1}}},
        {"once: the sequence's end with includeEnds",
         {{10, 0}},
         0,
         1,
         10,
         9,
         10,
         1,
         true,
         false,
         true,
         {{0, -1}, {0, -1}}},
        {"once: the sequence's end without", {{10, 0}}, 0, 1, 10, 9, 10, 1, false, false, false, {}},
        {"once: backward, in the order met",
         {{2, 0}, {3, 0}, {5, 0}},
         0,
         1,
         10,
         5,
         2,
         -1,
         false,
         false,
         true,
         {{2, -1}, {1, -1}}},
        {"once: a long keyframe is not tested from after its start",
         {{0, 10}, {5, 1}},
         0,
         1,
         10,
         7,
         8,
         1,
         false,
         false,
         false,
         {}},
        {"loop: past the end", {{1, 0}, {9, 0}}, 1, 1, 10, 8, 2, 1, false, false, true, {{1, 0}, {1, 0}}},
        {"loop: wrapped whole, from = to",
         {{0, 0}, {2, 0}, {5, 0}, {7, 0}, {9.5f, 0}},
         1,
         0.1f,
         10,
         5,
         5,
         1,
         false,
         true,
         true,
         {{2, 0}, {4, 1}}},
        {"loop: backward past the start", {{1, 0}, {9, 0}}, 1, 1, 10, 2, 8, -1, false, true, true, {{0, 1}, {0, 1}}},
        {"loop: backward from the start itself with includeEnds",
         {{0, 0}, {9, 0}},
         1,
         1,
         10,
         0,
         8,
         -1,
         true,
         true,
         true,
         {{-1, 1}, {-1, 1}}},
        {"ping-pong: bounced at the start",
         {{0, 0}, {0.5f, 0}, {2, 0}, {3, 0}},
         2,
         0.25f,
         10,
         3,
         1,
         1,
         false,
         true,
         true,
         {{3, 0}, {1, 1}}},
        {"ping-pong: a short forward leg counts as a bounce",
         {{0, 0}, {4, 0}},
         2,
         0.25f,
         10,
         3,
         3.5f,
         1,
         false,
         false,
         true,
         {{-1, 0}, {-1, 0}}},
        {"ping-pong: bounced at the end, met going up and coming back",
         {{8, 0}, {9.5f, 0}},
         2,
         1,
         10,
         9,
         8.5f,
         -1,
         false,
         true,
         true,
         {{1, 1}, {1, 1}}},
        {"another loop mode finds nothing", {{0, 0}}, 3, 1, 10, 0, 1, 1, false, false, false, {}},
        {"an empty store finds nothing", {}, 1, 1, 10, 0, 5, 1, true, true, false, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* store = new CKeyframeStore(KeyDataKind::MessageEvent);
        // Added one by one because the lengths differ between keyframes of one case.
        for (const auto& [frame, length] : c.keyframes) AddEmptyKeyframes(store, {frame}, length);
        // Made anew for each case, so no indices are left from the case before. Cases that find
        // nothing expect it to stay as it was made.
        KeyframeRanges ranges;
        EXPECT_EQ(store->FindKeyframeRange(c.loopMode, c.stepInverse, c.length, c.from, c.to, c.direction, &ranges,
                                           c.includeEnds, c.wrapped),
                  c.found);
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(ranges.first[r], c.ranges.first[r]);
            EXPECT_EQ(ranges.last[r], c.ranges.last[r]);
        }
    }
}

TEST_F(KeyframeStores, AChangeBelowAStoreRaisesItsStamp)
{
    auto* store = new CKeyframeStore(KeyDataKind::Graphic);
    auto* key = new CGraphicTrackKey();
    auto map = OneKey(key);
    ASSERT_TRUE(store->AddKeyframe(0, 1, false, false, map));
    // Taken after the add, so that the add itself does not count as a change below.
    const int64_t stamp = store->m_version;
    // Only a later stamp is a change: a store asked about its own current stamp answers no.
    EXPECT_FALSE(store->HasChangedSince(stamp));
    key->MarkChanged();
    // Keep this question ahead of the m_version check: the test does not show that the store's own
    // stamp moves without it.
    EXPECT_TRUE(store->HasChangedSince(stamp));
    EXPECT_EQ(store->m_version, key->m_version);

    // A real keyframe hears of its table curves, not of its key data.
    auto* reals = new CKeyframeStore(KeyDataKind::Real);
    CAnimCurve* curve = MakeCurve({{{0, 0}, {1, 1}}}, true);
    auto* real = new CRealTrackKey();
    // The key names its curve by slot index, and through that index the store has to find the
    // curve whose changes it reports.
    real->m_curveIndex = curve->m_slotIndex;
    auto realMap = OneKey(real);
    ASSERT_TRUE(reals->AddKeyframe(0, 1, false, false, realMap));
    const int64_t realStamp = reals->m_version;
    // Marking the key alone is not enough for a real store, so code that edits a stored real key
    // cannot count on this call to announce it.
    real->MarkChanged();
    EXPECT_FALSE(reals->HasChangedSince(realStamp));
    curve->MarkChanged();
    EXPECT_TRUE(reals->HasChangedSince(realStamp));
}

TEST_F(KeyframeStores, ALinkIsResolvedOnceItsTrackExists)
{
    CSequenceBaseTrack* reader = SequenceTrack_Create(TRACK_GRAPHIC);
    // Counts on track ids being handed out one after another. No other track may be created before
    // the target; the ASSERT on its id guards this.
    const int32_t nextId = reader->m_id + 1;
    reader->SetTag(std::make_unique<TrackLinkTag>(nextId));
    // A link to an unknown id falls back to the track's own store, and the failed try must not be
    // remembered, since the same link has to work below.
    EXPECT_EQ(reader->ResolveKeyframeStore(), reader->GetKeyframeStore()) << "no track has the id yet";
    EXPECT_EQ(reader->GetLinkedTrack(), nullptr);

    CSequenceBaseTrack* target = SequenceTrack_Create(TRACK_GRAPHIC);
    ASSERT_EQ(target->m_id, nextId);
    AddEmptyKeyframes(target->GetKeyframeStore(), {0, 4});
    EXPECT_EQ(reader->ResolveKeyframeStore(), target->GetKeyframeStore());
    // The reader's own store is empty, so a count of 2 shows that the track counts through its
    // link.
    EXPECT_EQ(reader->GetNumKeyframes(), 2);
    // The tag keeps the track it found.
    EXPECT_EQ(static_cast<const TrackLinkTag*>(TrackTagMap_Find(reader->Tags(), TagLink))->m_linked, target);

    // Further links are followed to the chain's end.
    CSequenceBaseTrack* end = SequenceTrack_Create(TRACK_GRAPHIC);
    // Only the target gets a new link. The reader still names the target and reaches the end
    // through it.
    target->SetTag(std::make_unique<TrackLinkTag>(end->m_id));
    EXPECT_EQ(reader->ResolveKeyframeStore(), end->GetKeyframeStore());
}

// A chain of links that comes back to a track on it once looped for ever.
TEST_F(KeyframeStores, ALinkCycleCountsAsNoLink)
{
    // Two shapes of cycle: a and b link to each other, and c links to itself. Each must fall back
    // to its own store, not to whichever track the walk stopped at.
    CSequenceBaseTrack* a = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* c = SequenceTrack_Create(TRACK_GRAPHIC);
    a->SetTag(std::make_unique<TrackLinkTag>(b->m_id));
    b->SetTag(std::make_unique<TrackLinkTag>(a->m_id));
    c->SetTag(std::make_unique<TrackLinkTag>(c->m_id));
    // One keyframe in a alone makes the two stores differ, so the counts 1 and 0 below show whose
    // store was read.
    AddEmptyKeyframes(a->GetKeyframeStore(), {1});
    EXPECT_EQ(a->ResolveKeyframeStore(), a->GetKeyframeStore());
    EXPECT_EQ(b->ResolveKeyframeStore(), b->GetKeyframeStore());
    EXPECT_EQ(c->ResolveKeyframeStore(), c->GetKeyframeStore());
    EXPECT_EQ(a->GetNumKeyframes(), 1);
    EXPECT_EQ(b->GetNumKeyframes(), 0);
}

// Channel numbers whose hashes are equal (k and k with the top bit flipped) are two channels;
// the maps once matched by hash alone and gave one the other's key data.
TEST_F(KeyframeStores, ChannelsWithEqualHashesStayApart)
{
    auto map = KeyChannelMap_Create();
    auto* low = new CRealTrackKey();
    auto* high = new CRealTrackKey();
    // The flip is done unsigned, then cast back: 5 becomes 0x80000005, a negative channel number.
    const int32_t flipped = int32_t(uint32_t(5) ^ 0x80000000u);
    // Guards the premise: if the hash changed so that these two differ, the rest would pass
    // without testing a collision.
    ASSERT_EQ(KeyChannelMap::Hash(5), KeyChannelMap::Hash(flipped));
    map->Insert(5, low);
    map->Insert(flipped, high);
    EXPECT_EQ(map->Count(), 2);
    EXPECT_EQ(map->Find(5), low);
    EXPECT_EQ(map->Find(flipped), high);
    EXPECT_EQ(map->Find(6), nullptr);
}

} // namespace
