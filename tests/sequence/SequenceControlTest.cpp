// What a sequence instance owns outside its sequence: track paths and the maps keyed by them,
// the audio emitters of its audio tracks' channels, and the overrides and release of the
// instances its instance tracks drive.

#include <gtest/gtest.h>

#include <cstdint>

#include "SequenceTestSupport.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioMain.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Options.h"
#include "sequence/EvalPath.h"
#include "sequence/SequenceControl.h"
#include "sequence/SequenceInstance.h"
#include "sequence/TrackPath.h"

namespace {

PTObjectBase* Fake(uintptr_t word)
{
    return reinterpret_cast<PTObjectBase*>(word);
}

class SequenceControl : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        g_Options.audioGroups = true;
        g_Switches.audio = true;
        Audio_Init();
        m_sequence = Sequence_Create();
        m_instance = SequenceInstance_Create();
    }
    void TearDown() override
    {
        SequenceInstance_FreeAll();
        Audio_Reset();
        g_Options = GameOptions{};
        SequenceFixture::TearDown();
    }

    // A track of the type with one keyframe per list entry, each of one key made by make(value).
    template <class Key>
    static CSequenceBaseTrack* Keyed(int32_t type, std::initializer_list<int32_t> values, int32_t Key::*field)
    {
        CSequenceBaseTrack* track = SequenceTrack_Create(type);
        float frame = 0.0f;
        for (int32_t value : values) {
            auto* key = new Key();
            key->*field = value;
            auto map = OneKey(key);
            EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, 1.0f, false, false, map));
            frame += 1.0f;
        }
        return track;
    }
    int32_t Emitters() const
    {
        int32_t count = 0;
        m_instance->ForEachSound([&](const SequenceSoundEntry& entry) { count += entry.emitter >= 0 ? 1 : 0; });
        return count;
    }

    CSequence* m_sequence = nullptr;
    CSequenceInstance* m_instance = nullptr;
};

TEST_F(SequenceControl, PathsOfOneHashKeepTwoEntries)
{
    EXPECT_EQ(TrackPath_Hash({}), 0u);
    EXPECT_EQ(TrackPath_Hash({Fake(1)}), 0x01000000u);
    EXPECT_EQ(TrackPath_Hash({Fake(1), Fake(2)}), 0x01000000u ^ (0x2u << 23 | 0x2u >> 8));
    // (w << 24) | (w >> 7) loses the top bit: these two paths share a hash.
    const TrackPath a{Fake(0x1)};
    const TrackPath b{Fake(0x80000001u)};
    ASSERT_EQ(TrackPath_Hash(a), TrackPath_Hash(b));
    EXPECT_FALSE(TrackPath_Equals(a, b));
    TrackPathMap<int32_t> map;
    map.Insert(a, 1);
    map.Insert(b, 2);
    EXPECT_EQ(map.Count(), 2);
    ASSERT_NE(map.Find(a), nullptr);
    ASSERT_NE(map.Find(b), nullptr);
    EXPECT_EQ(*map.Find(a), 1);
    EXPECT_EQ(*map.Find(b), 2);
    map.Insert(a, 3);
    EXPECT_EQ(map.Count(), 2) << "the same path replaces its entry";
    map.Remove(a);
    EXPECT_EQ(map.Find(a), nullptr);
    ASSERT_NE(map.Find(b), nullptr);
    EXPECT_EQ(*map.Find(b), 2);
    EXPECT_EQ(map.Find({Fake(0x1), Fake(0x1)}), nullptr);
}

TEST_F(SequenceControl, EveryAudioChannelOccurrenceGetsOneEmitter)
{
    // A nested sequence with one audio channel, reached through two keyframes of a sequence
    // track, beside an audio track of its own with a sound and one without.
    CSequence* nested = Sequence_Create();
    nested->AddTrack(Keyed<CAudioTrackKey>(TRACK_AUDIO, {4}, &CAudioTrackKey::m_soundIndex));
    m_sequence->AddTrack(Keyed<CSequenceTrackKey>(TRACK_SEQUENCE, {nested->m_index, nested->m_index},
                                                  &CSequenceTrackKey::m_sequenceIndex));
    m_sequence->AddTrack(Keyed<CAudioTrackKey>(TRACK_AUDIO, {2, -1}, &CAudioTrackKey::m_soundIndex));
    ASSERT_TRUE(Audio_IsEnabled());
    EvalPath_Push(m_sequence);
    SequenceInstance_CreateAudioEmitters(m_instance, m_sequence->m_firstTrack);
    EXPECT_EQ(Emitters(), 3);
    SequenceInstance_CreateAudioEmitters(m_instance, m_sequence->m_firstTrack);
    EXPECT_EQ(Emitters(), 3) << "a second walk makes none";
    EvalPath_Pop();
    EXPECT_EQ(EvalPath_Count(), 0) << "the walk leaves the stack as it found it";
    std::vector<int32_t> emitters;
    m_instance->ForEachSound([&](const SequenceSoundEntry& entry) {
        EXPECT_EQ(entry.voice, -1);
        EXPECT_EQ(entry.startDirection, 1);
        emitters.push_back(entry.emitter);
    });
    SequenceInstance_ReleaseAudio(m_instance);
    for (int32_t emitter : emitters) EXPECT_FALSE(Audio_EmitterExists(emitter));
    EXPECT_EQ(m_instance->m_sounds.Count(), 0) << "released, the sound map is empty";
    EvalPath_Push(m_sequence);
    SequenceInstance_CreateAudioEmitters(m_instance, m_sequence->m_firstTrack);
    EvalPath_Pop();
    EXPECT_EQ(m_instance->m_sounds.Count(), 3) << "a later walk makes them again";
    SequenceInstance_Destroy(m_instance);
    EXPECT_EQ(m_instance->m_sounds.Count(), 0) << "destroying releases them too";
}

TEST_F(SequenceControl, OverridesBindOrWaitAndReleaseLeavesWhatTheSequenceDidNotMake)
{
    CSequence* nested = Sequence_Create();
    nested->AddTrack(Keyed<CInstanceTrackKey>(TRACK_INSTANCE, {3}, &CInstanceTrackKey::m_objectIndex));
    m_sequence->AddTrack(Keyed<CSequenceTrackKey>(TRACK_SEQUENCE, {nested->m_index, nested->m_index},
                                                  &CSequenceTrackKey::m_sequenceIndex));
    m_sequence->AddTrack(Keyed<CInstanceTrackKey>(TRACK_INSTANCE, {5, -1}, &CInstanceTrackKey::m_objectIndex));
    const auto entries = [&] {
        std::vector<std::tuple<int32_t, int32_t, bool>> out;
        m_instance->m_controlled.ForEach(
            [&](const SequenceControlledEntry& e) { out.emplace_back(e.overrideObject, e.instanceId, e.created); });
        std::sort(out.begin(), out.end());
        return out;
    };
    EvalPath_Push(m_sequence);
    // An existing instance's id (above 9999) binds every matching channel, the nested one twice.
    SequenceInstance_SyncTrackInstances(m_instance, m_sequence->m_firstTrack, 3, 100005, -1);
    using Row = std::tuple<int32_t, int32_t, bool>;
    EXPECT_EQ(entries(), (std::vector<Row>{{-1, 100005, false}, {-1, 100005, false}}));
    // An object (at most 9999) waits for the update that makes it; -3 matches every channel that
    // names an object.
    SequenceInstance_SyncTrackInstances(m_instance, m_sequence->m_firstTrack, kSyncOverrideAll, 7, -1);
    EXPECT_EQ(entries(), (std::vector<Row>{{7, -1, true}, {7, -1, true}, {7, -1, true}}));
    EvalPath_Pop();
    // Release keeps the entries; an instance that no longer exists is skipped.
    SequenceInstance_ReleaseControlledInstances(m_instance);
    EXPECT_EQ(m_instance->m_controlled.Count(), 3);
    EXPECT_EQ(EvalPath_Count(), 0);
}

// The built-in's override, after the first update made the entries: the sequence is on the path
// as it was then, so each channel's entry is the one replaced, not a second one beside it.
TEST_F(SequenceControl, AnOverrideAfterTheStartReplacesTheStartsEntries)
{
    m_sequence->AddTrack(Keyed<CInstanceTrackKey>(TRACK_INSTANCE, {5}, &CInstanceTrackKey::m_objectIndex));
    EvalPath_Push(m_sequence);
    SequenceInstance_SyncTrackInstances(m_instance, m_sequence->m_firstTrack, kSyncOverrideAll, 100005, -1);
    EvalPath_Pop();
    ASSERT_EQ(m_instance->m_controlled.Count(), 1);
    m_instance->m_sequence = m_sequence->m_index;

    SequenceInstance_OverrideObject(m_instance, kSyncOverrideAll, 100006);
    std::vector<int32_t> ids;
    m_instance->m_controlled.ForEach([&](const SequenceControlledEntry& e) { ids.push_back(e.instanceId); });
    EXPECT_EQ(ids, std::vector<int32_t>{100006});
    EXPECT_EQ(EvalPath_Count(), 0);

    m_instance->m_sequence = 40;
    SequenceInstance_OverrideObject(m_instance, kSyncOverrideAll, 100007);
    EXPECT_EQ(m_instance->m_controlled.Count(), 1) << "no sequence: nothing happens";
}

} // namespace
