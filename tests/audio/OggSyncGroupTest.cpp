/*
 * Plays several Ogg sounds as one sync group and checks the mixed samples that its single source
 * receives. A group is created, given members, played and then ticked, since the polled worker
 * handles the request and does the mixing. Pumping the device uses up buffers, and the next tick
 * refills them or stops the group. The tests cover separate loop points, clipping, refused members
 * and requests, and the reuse of a destroyed group's slot.
 */
#include "audio/OggSyncGroup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "AudioSystemTestSupport.h"
#include "OggClips.h"
#include "audio/AudioBufferSound.h"
#include "audio/OggAudio.h"

namespace {

// Two bytes make one sample in the machine's own byte order; an odd last byte is dropped. The copy
// avoids reading the byte array through a pointer of another type.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

class SyncGroups : public PolledOggTest {
protected:
    // A group of the given sound assets, played and given its first turn.
    int32_t PlayedGroup(bool looping, std::initializer_list<int32_t> sounds)
    {
        const int32_t group = Audio_OggPlayer().CreateSyncGroup(looping);
        int32_t member = 0;
        // Members are numbered from 0 in the order they are added.
        for (int32_t sound : sounds) EXPECT_EQ(Audio_PlayInSyncGroup(group, sound), member++);
        Audio_OggPlayer().PlaySyncGroup(group);
        Tick(16000);
        return group;
    }
};

TEST_F(SyncGroups, LoopingMembersOfDifferentLengthsKeepTheirOwnLoopPoints)
{
    // The clips are 6,615 and 11,025 frames long, so they reach their ends at different times and
    // line up again only after 33,075 frames.
    const auto shortClip = SineOgg(1, 22050, 0.3, 300.0);
    const auto longClip = SineOgg(1, 22050, 0.5, 500.0);
    LoadSounds({OggAsset("snd_short", shortClip), OggAsset("snd_long", longClip)});
    const int32_t group = PlayedGroup(true, {0, 1});
    EXPECT_TRUE(Audio_OggPlayer().IsSyncGroupPlaying(group));
    const auto a = Samples(ReferenceDecode(shortClip));
    const auto b = Samples(ReferenceDecode(longClip));
    std::vector<int16_t> played;
    const ALuint source = Audio_OggPlayer().SyncGroup(group)->Source();
    for (int round = 0; round < 3; ++round) {
        {
            // The inner block gives the lock back before the pump and the tick, which work on the
            // same context.
            ALContextLock lock;
            const ALsource* record = AL_FindSource(lock.Get(), source);
            ASSERT_EQ(record->buffersQueued, 2u);
            for (const ALbuffer* buffer = record->queueHead; buffer != nullptr; buffer = buffer->queueNext) {
                const auto block = Samples(std::vector<uint8_t>(buffer->data, buffer->data + buffer->size));
                played.insert(played.end(), block.begin(), block.end());
            }
        }
        // Has to use up both queued buffers; one left over would be collected twice and shift
        // everything after it.
        al.device.PumpFloat(48000);
        Tick(16000);
    }
    // Three rounds of two buffers with 8,192 mono samples each, 49,152 in all, which is more than
    // seven turns of the short clip and four of the long one.
    ASSERT_EQ(played.size(), 6u * 8192u);
    int worst = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        // Each member is indexed by its own length: sample 7,000 is the sum of short sample 385
        // and long sample 7,000. The lower limit is -32767, not -32768.
        const int expected = std::clamp(int(a[i % a.size()]) + int(b[i % b.size()]), -32767, 32767);
        worst = std::max(worst, std::abs(expected - int(played[i])));
    }
    // The reference rounds each member to 16 bits before adding, so small differences from the
    // group's mix are allowed.
    EXPECT_LE(worst, 2) << "each member wraps at its own length";
    EXPECT_GT(Audio_OggPlayer().GetSyncGroupPosition(group), 0.0);
}

TEST_F(SyncGroups, FullScaleMembersClipAtTheSixteenBitLimits)
{
    // A square wave that changes sign every 50 frames at full scale. Two of them in step add up to
    // about twice the range, so both limits must be reached.
    const auto square = EncodeOgg(1, 22050, 4410, [](long frame, int) { return (frame / 50) % 2 ? 1.0f : -1.0f; });
    LoadSounds({OggAsset("snd_a", square), OggAsset("snd_b", square)});
    const int32_t group = PlayedGroup(false, {0, 1});
    const ALuint source = Audio_OggPlayer().SyncGroup(group)->Source();
    ALContextLock lock;
    const ALbuffer* first = AL_FindSource(lock.Get(), source)->queueHead;
    ASSERT_NE(first, nullptr);
    const auto block = Samples(std::vector<uint8_t>(first->data, first->data + first->size));
    EXPECT_EQ(*std::max_element(block.begin(), block.end()), 32767);
    EXPECT_EQ(*std::min_element(block.begin(), block.end()), -32767);
}

TEST_F(SyncGroups, RequestsAndMembersBeyondWhatTheGroupTakes)
{
    const auto clip = SineOgg(1, 22050, 0.2);
    LoadSounds(
        {OggAsset("snd_a", clip), WaveSound("snd_wave", {1, 2}), OggAsset("snd_stereo", SineOgg(2, 22050, 0.2))});
    const int32_t group = Audio_OggPlayer().CreateSyncGroup(false);
    OggSyncGroup* record = Audio_OggPlayer().SyncGroup(group);
    ASSERT_EQ(record->Capacity(), 32);
    // Sound 1 is uncompressed and sound 7 does not exist. Both are turned away with -1 and take no
    // member number, so the next good sound still becomes member 0.
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 1), -1);
    EXPECT_NE(console.GetText().find("Error: cannot play uncompressed sounds in a sync group\n"), std::string::npos);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 7), -1);
    EXPECT_NE(console.GetText().find("Error: no sound exists for soundid 7\n"), std::string::npos);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    // Adding does not compare layouts. The stereo member gets its number here and is left out,
    // with a message, only when the group is played.
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 2), 1) << "a member of another layout";
    for (int i = 2; i < 32; ++i) Audio_PlayInSyncGroup(group, 0);
    console.Clear();
    // A full group answers with its capacity, 32, and not with -1, so a caller cannot detect this
    // refusal by looking for a negative result.
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), 32);
    EXPECT_EQ(console.GetText(), "Too many sounds added to sync group, not adding this one.\n");

    Audio_OggPlayer().PlaySyncGroup(group);
    Tick(16000);
    EXPECT_NE(console.GetText().find("sync group 0: member 1 has 2 channels at 22050 Hz, the group 1 at 22050 Hz; "
                                     "left out\n"),
              std::string::npos)
        << console.GetText();
    // The group is still playing its first request, so this one is reported and dropped by the
    // worker and does not restart it.
    Audio_OggPlayer().PlaySyncGroup(group);
    Tick(16000);
    Tick(16000);
    EXPECT_NE(console.GetText().find("ThreadIndex:(0): OggSyncThread already playing, ignoring new play request\n"),
              std::string::npos);
    EXPECT_EQ(record->ReadStatus().playCount, 0u);
}

TEST_F(SyncGroups, AGroupWhoseMembersAllEndedStopsItself)
{
    LoadSounds({OggAsset("snd_a", SineOgg(1, 22050, 1.0)), OggAsset("snd_b", SineOgg(1, 22050, 1.5))});
    const int32_t group = PlayedGroup(false, {0, 1});
    EXPECT_TRUE(Audio_OggPlayer().IsSyncGroupPlaying(group));
    // The longer member has 33,075 frames, a little over four buffers, so a few turns are enough.
    // The limit of 12 ends the loop if the group never stops.
    for (int i = 0; i < 12 && Audio_OggPlayer().IsSyncGroupPlaying(group); ++i) {
        al.device.PumpFloat(48000);
        Tick(16000);
    }
    EXPECT_FALSE(Audio_OggPlayer().IsSyncGroupPlaying(group));
    // One more tick after the stop, by which the source's queue must be empty.
    Tick(16000);
    EXPECT_EQ(SourceInt(Audio_OggPlayer().SyncGroup(group)->Source(), AL_BUFFERS_QUEUED), 0);
    // An id that names no group is answered with false and a position of -1.0, which no real
    // position can be.
    EXPECT_FALSE(Audio_OggPlayer().IsSyncGroupPlaying(99));
    EXPECT_EQ(Audio_OggPlayer().GetSyncGroupPosition(99), -1.0);
    Audio_OggPlayer().DestroySyncGroup(group);
    EXPECT_EQ(Audio_OggPlayer().SyncGroup(group), nullptr);
    EXPECT_EQ(Audio_OggPlayer().CreateSyncGroup(true), group) << "the slot is taken again";
}

} // namespace
