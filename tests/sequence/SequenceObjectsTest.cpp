// The sequence object model and the sequence table: change stamps, script classes, track lists
// and tags, the table's growth, reuse, lookups and destruction, the objects a sequence's
// instance tracks create, and what the collector keeps of a graph.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../core/GCTestSupport.h"
#include "SequenceTestSupport.h"
#include "core/Members.h"

namespace {

using SequenceObjects = SequenceFixture;

// Gives a printable name to an object whose m_className is null, so a string comparison fails with
// "(none)" in its message.
const char* ClassOf(PTObjectBase* object)
{
    return object->m_className ? object->m_className : "(none)";
}

// The counter is read before the key is built, so the key's own m_version must lie above that
// value. The comparison is strict: a key has not changed since its own stamp until MarkChanged
// moves m_version past it.
TEST_F(SequenceObjects, ANewObjectIsNewerThanEveryStampTakenBeforeIt)
{
    const int64_t before = Sequence_VersionCounter();
    auto* key = new CRealTrackKey();
    EXPECT_TRUE(key->HasChangedSince(before));
    EXPECT_FALSE(key->HasChangedSince(key->m_version));
    const int64_t stamp = key->m_version;
    key->MarkChanged();
    EXPECT_TRUE(key->HasChangedSince(stamp));
}

TEST_F(SequenceObjects, EachClassCarriesItsScriptClass)
{
    // Graphic, group and text tracks share the class name "SequenceTrack", so a script class alone
    // does not tell the track type; m_type does.
    const std::pair<int32_t, const char*> tracks[] = {
        {TRACK_GRAPHIC, "SequenceTrack"},      {TRACK_REAL, "SequenceRealTrack"},
        {TRACK_COLOUR, "SequenceColourTrack"}, {TRACK_CLIPMASK, "SequenceClipMaskTrack"},
        {TRACK_GROUP, "SequenceTrack"},        {TRACK_TEXT, "SequenceTrack"},
    };
    for (const auto& [type, name] : tracks) {
        SCOPED_TRACE(type);
        CSequenceBaseTrack* track = SequenceTrack_Create(type);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->m_kind, OBJECT_KIND_SEQUENCE_TRACK);
        EXPECT_EQ(track->m_type, type);
        EXPECT_STREQ(ClassOf(track), name);
        // Clip-mask and group tracks hold other tracks instead of keys. GetKeyframeStore gives
        // null for them, so a caller that takes any track has to check the result.
        const bool keyed = type != TRACK_CLIPMASK && type != TRACK_GROUP;
        EXPECT_EQ(track->GetKeyframeStore() != nullptr, keyed);
    }
    // Numbers that stand for no track type give null and not a plain default track, so a type read
    // from data needs the same null check as in the loop above.
    for (int32_t type : {0, 12, 15, 16, 18}) EXPECT_EQ(SequenceTrack_Create(type), nullptr) << type;

    CSequence* sequence = Sequence_Create();
    EXPECT_EQ(sequence->m_kind, OBJECT_KIND_SEQUENCE);
    EXPECT_STREQ(ClassOf(sequence), "Sequence");
    // The event members exist from the moment the sequence is made and hold the real -1 until a
    // function is bound, so looking one up finds a value even when the event is unused.
    for (const char* member : kSequenceEventMembers) {
        SCOPED_TRACE(member);
        const RValue* value = sequence->FindValueByName(member);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->AsReal(), -1.0);
    }
    // Nothing was added to the sequence, yet its moment store is already there: the store is made
    // with the sequence, not on first use.
    CKeyframeStore* store = sequence->m_momentEvents;
    EXPECT_EQ(store->m_kind, OBJECT_KIND_KEYFRAME_STORE);
    EXPECT_STREQ(ClassOf(store), "SequenceKeyframeStore");
    ASSERT_NE(store->m_prototype, nullptr);
    EXPECT_STREQ(ClassOf(store->m_prototype), "[[Object]]");

    // A new moment key starts on channel -1 with its "event" member at -1, so the channel has to
    // be given before the key means anything in a keyframe.
    auto* moment = new CMomentEventKey();
    EXPECT_EQ(moment->m_kind, OBJECT_KIND_KEY_DATA);
    EXPECT_EQ(moment->m_channel, -1);
    EXPECT_STREQ(ClassOf(moment), "SequenceKeyframeData");
    ASSERT_NE(moment->FindValueByName("event"), nullptr);
    EXPECT_EQ(moment->FindValueByName("event")->AsReal(), -1.0);
    EXPECT_STREQ(ClassOf(new CColorTrackKey()), "SequenceColourKeyframeData");
    // All four bytes are 255, so a new colour key is opaque white.
    EXPECT_EQ(static_cast<CColorTrackKey*>(KeyData_Create(KeyDataKind::Colour))->m_colour, 0xFFFFFFFFu);
}

// AddTrack puts the new track at the head, so adding 0, 1, 2 leaves the list as 2, 1, 0. Code that
// needs the order of adding must walk it backwards.
TEST_F(SequenceObjects, TracksJoinTheFrontOfTheirList)
{
    CSequence* sequence = Sequence_Create();
    CSequenceBaseTrack* parent = SequenceTrack_Create(TRACK_GROUP);
    std::vector<CSequenceBaseTrack*> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(SequenceTrack_Create(TRACK_GRAPHIC));
        sequence->AddTrack(made.back());
        parent->AddSubTrack(SequenceTrack_Create(TRACK_BOOL));
    }
    std::vector<CSequenceBaseTrack*> order;
    for (CSequenceBaseTrack* t = sequence->m_firstTrack; t; t = t->m_next) order.push_back(t);
    EXPECT_EQ(order, (std::vector<CSequenceBaseTrack*>{made[2], made[1], made[0]}));
    // The track added first ends up last, because the later ones went in before it. m_previous
    // leads towards the head, which is why the newest track has none.
    EXPECT_EQ(sequence->m_lastTrack, made[0]);
    EXPECT_EQ(made[0]->m_previous, made[1]);
    EXPECT_EQ(made[2]->m_previous, nullptr);
    // AddSubTrack also sets m_parent on the track it takes.
    int subs = 0;
    for (CSequenceBaseTrack* t = parent->FirstSubTrack(); t; t = t->m_next, ++subs) EXPECT_EQ(t->m_parent, parent);
    EXPECT_EQ(subs, 3);
}

// The map holds one tag per kind: two TagDisable and one TagInvisible make a count of 2. Visible
// and enabled mean that the matching tag is absent, so a track with no map at all is both.
TEST_F(SequenceObjects, ATagOfAKindReplacesTheOneBefore)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_GRAPHIC);
    EXPECT_TRUE(track->IsVisible());
    EXPECT_TRUE(track->IsEnabled());
    EXPECT_EQ(track->Tags(), nullptr) << "made on first use";
    track->SetTag(std::make_unique<TrackTag>(TagDisable));
    track->SetTag(std::make_unique<TrackTag>(TagDisable));
    track->SetTag(std::make_unique<TrackTag>(TagInvisible));
    EXPECT_EQ(track->Tags()->Count(), 2);
    EXPECT_FALSE(track->IsVisible());
    EXPECT_FALSE(track->IsEnabled());
    EXPECT_FALSE(track->IsLinked());
    // Tags() hands out a const map, so the cast is needed to remove from it. Removing a kind that
    // is already gone does nothing.
    TrackTagMap_Remove(const_cast<TrackTagMap*>(track->Tags()), TagInvisible);
    TrackTagMap_Remove(const_cast<TrackTagMap*>(track->Tags()), TagInvisible);
    EXPECT_TRUE(track->IsVisible());
    TrackTagMap_Remove(const_cast<TrackTagMap*>(track->Tags()), TagDisable);
    // Removing the last tag leaves an empty map behind; Tags() does not go back to null.
    EXPECT_EQ(track->Tags()->Count(), 0);
    // A null map is a valid argument, because a track that was never tagged has no map.
    EXPECT_EQ(TrackTagMap_Find(nullptr, TagInvisible), nullptr);
}

// The table grows when a new sequence finds no free slot. The third needs a slot beyond 2 and gets
// 4, the fourth still fits, and the fifth takes the capacity to 8.
TEST_F(SequenceObjects, TheTableGrowsByDoublingAndReusesTheLowestSlot)
{
    std::vector<CSequence*> made;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i) {
        made.push_back(Sequence_Create());
        capacities.push_back(Sequence_Capacity());
        EXPECT_EQ(made.back()->m_index, i);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(Sequence_Get(5), nullptr) << "an empty slot below the capacity";
    EXPECT_EQ(Sequence_Get(8), nullptr);
    EXPECT_EQ(Sequence_Get(-1), nullptr);
    // Slot 1 becomes free while 5, 6 and 7 are still empty. The next sequence must take 1, the
    // lowest, and the capacity stays at 8.
    Sequence_Destroy(made[1]);
    EXPECT_EQ(Sequence_Count(), 4);
    EXPECT_FALSE(Sequence_IsValidObject(made[1]));
    CSequence* again = Sequence_Create();
    EXPECT_EQ(again->m_index, 1);
    EXPECT_EQ(Sequence_Get(1), again);
    EXPECT_EQ(Sequence_Capacity(), 8);
}

// Destroying a sequence that is not in the table once lowered the used count all the same.
TEST_F(SequenceObjects, DestroyingASequenceNotInTheTableChangesNothing)
{
    Sequence_Create();
    // Built with new and not with Sequence_Create, so it holds no slot in the table.
    auto* loose = new CSequence();
    Sequence_Destroy(loose);
    Sequence_Destroy(nullptr);
    EXPECT_EQ(Sequence_Count(), 1);
    CSequence* stored = Sequence_Create();
    // The first call takes the sequence out of its slot. The second finds no slot holding that
    // pointer, so the count must stay at 1 and not drop to 0.
    Sequence_Destroy(stored);
    Sequence_Destroy(stored);
    EXPECT_EQ(Sequence_Count(), 1);
}

// Two sequences may share a name; the search goes up from slot 0, so slot 0 wins over slot 2. Case
// matters, and a failed search gives -1.
TEST_F(SequenceObjects, NamesAreFoundExactlyInSlotOrder)
{
    CSequence* first = Sequence_Create();
    Sequence_Create(); // no name
    CSequence* second = Sequence_Create();
    // m_hasName is set along with the text. The sequence in slot 1 has neither, so its name reads
    // as null, not as an empty string.
    for (CSequence* s : {first, second}) {
        s->m_name = "seqIntro";
        s->m_hasName = true;
    }
    EXPECT_EQ(Sequence_FindObjectByName("seqIntro"), first);
    EXPECT_EQ(Sequence_FindByName("seqIntro"), 0);
    EXPECT_EQ(Sequence_FindByName("seqintro"), -1);
    EXPECT_EQ(Sequence_FindByName(""), -1) << "a sequence without a name matches nothing";
    EXPECT_STREQ(Sequence_GetName(2), "seqIntro");
    EXPECT_EQ(Sequence_GetName(1), nullptr);
}

// Puts one key per object on successive frames, so {5, 3} gives object 5 at frame 0 and object 3
// at frame 1. EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a
// value.
CSequenceBaseTrack* InstanceTrack(std::initializer_list<int32_t> objects)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_INSTANCE);
    float frame = 0;
    for (int32_t object : objects)
        EXPECT_TRUE(AddKey(track->GetKeyframeStore(), frame++, 1, false, [object] {
            auto* key = new CInstanceTrackKey();
            key->m_objectIndex = object;
            return key;
        }));
    return track;
}

// The key names the nested sequence by its table index, not by pointer. The sequence must
// therefore be in the table before the track is built, and a sequence can name itself.
CSequenceBaseTrack* NestingTrack(int32_t sequenceIndex)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_SEQUENCE);
    EXPECT_TRUE(AddKey(track->GetKeyframeStore(), 0, 1, false, [sequenceIndex] {
        auto* key = new CSequenceTrackKey();
        key->m_sequenceIndex = sequenceIndex;
        return key;
    }));
    return track;
}

// The outer list is walked from its head: 3 is taken, -1 names no object, and the second 3 is a
// repeat. The nested sequence then adds 5, and its own 3 is skipped, which leaves {3, 5}.
TEST_F(SequenceObjects, TheObjectsOfInstanceTracksAreGatheredOnceEach)
{
    CSequence* nested = Sequence_Create();
    nested->AddTrack(InstanceTrack({5, 3}));
    CSequence* outer = Sequence_Create();
    outer->AddTrack(NestingTrack(nested->m_index));
    outer->AddTrack(InstanceTrack({3, -1, 3})); // first in the list
    EXPECT_EQ(Sequence_GetObjects(outer), (std::vector<int32_t>{3, 5}));

    // Through sub-tracks and clip masks too.
    CSequence* masked = Sequence_Create();
    // The mask hangs on its own field, outside the sub-track list, so a walk of the sub-tracks
    // alone would miss object 9. The mask's objects come first.
    auto* clip = static_cast<CSequenceClipMaskTrack*>(SequenceTrack_Create(TRACK_CLIPMASK));
    clip->m_mask = InstanceTrack({9});
    clip->AddSubTrack(InstanceTrack({8}));
    masked->AddTrack(clip);
    EXPECT_EQ(Sequence_GetObjects(masked), (std::vector<int32_t>{9, 8}));
    EXPECT_TRUE(Sequence_GetObjects(nullptr).empty());
}

// A sequence that nests itself once sent the walk round for ever.
TEST_F(SequenceObjects, ASequenceNestingItselfIsWalkedOnce)
{
    // Both sequences are made before any track, since each needs the other's index. The walk takes
    // 1 from a, enters b and takes 2, then meets b and a again and must turn back at both.
    CSequence* a = Sequence_Create();
    CSequence* b = Sequence_Create();
    a->AddTrack(NestingTrack(b->m_index));
    a->AddTrack(InstanceTrack({1}));
    b->AddTrack(NestingTrack(a->m_index));
    b->AddTrack(NestingTrack(b->m_index));
    b->AddTrack(InstanceTrack({2}));
    EXPECT_EQ(Sequence_GetObjects(a), (std::vector<int32_t>{1, 2}));
}

// The collector keeps a stored sequence's whole graph, and reclaims a destroyed one, whose
// tracks then leave the track-id hash.
TEST(SequenceCollection, AStoredGraphLivesAndADestroyedOneIsReclaimed)
{
    CollectorTestScope scope;
    // This test does not use the sequence fixture, so it installs the member hooks itself and
    // shuts the sequence table down both before and after its work.
    Members_InstallHooks();
    Sequence_Shutdown();
    CSequence* kept = Sequence_Create();
    CSequenceBaseTrack* group = SequenceTrack_Create(TRACK_GROUP);
    kept->AddTrack(group);
    CSequenceBaseTrack* reader = SequenceTrack_Create(TRACK_REAL);
    CSequenceBaseTrack* target = SequenceTrack_Create(TRACK_REAL);
    group->AddSubTrack(reader);
    // The tag carries the target's id, and the target is added to no track list. It survives only
    // if marking follows the link from reader.
    reader->SetTag(std::make_unique<TrackLinkTag>(target->m_id));
    auto* key = new CRealTrackKey();
    CAnimCurve* embedded = MakeCurve({{{0, 1}, {1, 2}}}, false);
    // The curve is not put in the curve table, so the key is what keeps it alive.
    key->SetEmbeddedCurve(embedded);
    key->m_curveEmbedded = true;
    auto map = OneKey(key);
    ASSERT_TRUE(target->GetKeyframeStore()->AddKeyframe(0, 10, false, false, map));
    // A link cycle elsewhere must not hang the marking.
    CSequenceBaseTrack* loopA = SequenceTrack_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* loopB = SequenceTrack_Create(TRACK_GRAPHIC);
    // loopB is in no track list either and is reached through loopA's link. Its own link leads
    // back to loopA, which closes the cycle.
    loopA->SetTag(std::make_unique<TrackLinkTag>(loopB->m_id));
    loopB->SetTag(std::make_unique<TrackLinkTag>(loopA->m_id));
    group->AddSubTrack(loopA);

    CSequence* dropped = Sequence_Create();
    CSequenceBaseTrack* droppedTrack = SequenceTrack_Create(TRACK_GRAPHIC);
    dropped->AddTrack(droppedTrack);
    // Copied now, because the track must not be read once it has been reclaimed.
    const int32_t droppedId = droppedTrack->m_id;

    const Probe targetProbe(target), storeProbe(target->GetKeyframeStore()), keyProbe(key), curveProbe(embedded),
        loopProbe(loopB), droppedProbe(dropped), droppedTrackProbe(droppedTrack);
    Sequence_Destroy(dropped);
    // Each round asks for a collection and steps it to its end, so what is kept must survive being
    // marked three times over.
    for (int i = 0; i < 3; ++i) {
        GC_RequestCollect();
        StepUntilCollected();
    }
    EXPECT_TRUE(targetProbe.Alive()) << "the linked track";
    EXPECT_TRUE(storeProbe.Alive()) << "the store at the link chain's end";
    EXPECT_TRUE(keyProbe.Alive());
    EXPECT_TRUE(curveProbe.Alive()) << "a key's embedded curve";
    EXPECT_TRUE(loopProbe.Alive());
    EXPECT_FALSE(droppedProbe.Alive());
    EXPECT_FALSE(droppedTrackProbe.Alive());
    // Reclaiming a track takes its id out of the hash, so looking up an old id gives null and not
    // a pointer to a dead track.
    EXPECT_EQ(TrackIdHash_Get(droppedId), nullptr);
    EXPECT_EQ(TrackIdHash_Get(target->m_id), target);
    Sequence_Shutdown();
}

} // namespace
