/*
 * Checks how emitters are numbered and reset, how their voices follow them, and how the falloff
 * model and the listener reach OpenAL. The tests call the audio functions and then read the fields
 * of the device's own sources and context, so they see what was really sent. Time moves in two
 * ways: pumping the device plays samples, and a tick lets the audio system notice what happened
 * and send positions.
 */
#include "audio/AudioEmitter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "AudioSystemTestSupport.h"
#include "audio/AudioGain.h"
#include "lib/DsMap.h"

namespace {

class Emitters : public AudioSystemTest {
protected:
    // Sound 0 lasts a second and keeps playing through a test, while sound 1 has four samples and
    // ends within one short pump.
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        LoadSounds({SecondOfSound("snd_long"), WaveSound("snd_short", {1, 2, 3, 4})});
    }

    // The request carries both the number and the record of the emitter and of the sound, so both
    // must exist before this is called.
    static int32_t PlayOn(int32_t emitter, int32_t sound)
    {
        SoundPlayRequest request;
        request.kind = PlayKind::OnEmitter;
        request.emitter = emitter;
        request.emitterRecord = Audio_GetEmitter(emitter);
        request.sound = sound;
        request.soundRecord = Audio_GetSound(sound);
        return Audio_PlaySound(request);
    }

    // Copies the three floats out of the source's record, so the result can be compared after the
    // record changes.
    static std::vector<float> Position(ALuint source)
    {
        return FromSource(
            source, [](const ALsource& record) { return std::vector<float>(record.position, record.position + 3); });
    }
};

TEST_F(Emitters, AFreedNumberComesBackResetAndNineEmittersTakeSixteenSlots)
{
    const int32_t first = Audio_CreateEmitter();
    // The values set here differ from the defaults checked below, so a reused number that kept an
    // old value would fail.
    Audio_EmitterPosition(first, 5, 6, 7);
    Audio_EmitterFalloff(first, 1, 2, 3);
    Audio_EmitterGain(first, 0.5);
    Audio_EmitterSetListenerMask(first, 6);
    Audio_FreeEmitter(first);
    EXPECT_FALSE(Audio_EmitterExists(first));
    ASSERT_EQ(Audio_CreateEmitter(), first);
    const CEmitter& again = *Audio_GetEmitter(first);
    EXPECT_EQ(again.x, 0.0f);
    EXPECT_EQ(again.falloffReference, 100.0f);
    EXPECT_EQ(again.falloffMax, 100000.0f);
    EXPECT_EQ(again.falloffFactor, 1.0f);
    EXPECT_EQ(again.gain, 1.0f);
    EXPECT_EQ(again.listenerMask, 1u);

    // Emitter 0 is live again, so eight more give the numbers 1 to 8 and nine in all. The slot
    // count below is the room taken, not the number of live emitters.
    for (int32_t expected = 1; expected < 9; ++expected) EXPECT_EQ(Audio_CreateEmitter(), expected);
    int32_t last = 0, slots = 0;
    EXPECT_EQ(Audio_CountEmitters(&last, &slots), 9);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(slots, 16);
}

TEST_F(Emitters, VoicesFollowTheirEmitterAtTheTickAndFalloffAtOnce)
{
    const int32_t emitter = Audio_CreateEmitter();
    const int32_t id = PlayOn(emitter, 0);
    const ALuint source = VoiceSource(id);
    EXPECT_EQ(SourceField(source, &ALsource::sourceRelative), 0);

    Audio_EmitterPosition(emitter, 10, 20, 30);
    // One value that is not finite drops the whole call: after the tick y and z are still 20 and
    // 30, not 0.
    Audio_EmitterPosition(emitter, std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_EQ(Position(source), (std::vector<float>{0, 0, 0}));
    Audio_EmitterFalloff(emitter, 5, 50, 2);
    // The infinite maximum also keeps the valid 7 from being stored, so the reference distance
    // stays 5.
    Audio_EmitterFalloff(emitter, 7, std::numeric_limits<double>::infinity(), 2);
    EXPECT_EQ(SourceField(source, &ALsource::referenceDistance), 5.0f);
    EXPECT_EQ(SourceField(source, &ALsource::maxDistance), 50.0f);
    EXPECT_EQ(SourceField(source, &ALsource::rolloffFactor), 2.0f);
    Tick();
    EXPECT_EQ(Position(source), (std::vector<float>{10, 20, 30}));
}

TEST_F(Emitters, AVoiceThatEndedLeavesItsEmitterAtTheNextTick)
{
    const int32_t emitter = Audio_CreateEmitter();
    const int32_t id = PlayOn(emitter, 1);
    CEmitter& record = *Audio_GetEmitter(emitter);
    ASSERT_EQ(record.voices.m_length, 1u);
    CNoise* voice = record.voices.m_pArray[0];
    ASSERT_NE(voice, nullptr);
    // Sixteen frames run past the four samples, so the source has ended on the device while the
    // voice's record still says active.
    al.device.PumpFloat(16);
    EXPECT_TRUE(voice->active) << "ended, but nobody has looked yet";
    Tick();
    // The voice's entry in the emitter's list becomes null, so code that walks the list has to
    // expect null entries.
    EXPECT_EQ(record.voices.m_pArray[0], nullptr);
    EXPECT_FALSE(voice->active);
    EXPECT_EQ(voice->emitter, nullptr);
    EXPECT_FALSE(Audio_SoundExists(id));
}

TEST_F(Emitters, AnUnknownFalloffModelIsStoredAndEachPositionalPlaySaysSo)
{
    Audio_SetFalloffModel(3);
    EXPECT_EQ(al.context->distanceModel, uint32_t(AL_LINEAR_DISTANCE));
    Audio_SetFalloffModel(9);
    EXPECT_EQ(Audio_GetFalloffModel(), 9);
    EXPECT_EQ(al.context->distanceModel, uint32_t(AL_LINEAR_DISTANCE)) << "the context keeps its model";
    EXPECT_EQ(console.GetText(), "Attempting to set audio falloff to unknown model\n");
    // Emptied here so that the last check sees just the messages of the two plays.
    console.Clear();

    SoundPlayRequest request;
    request.kind = PlayKind::AtPosition;
    request.sound = 0;
    request.soundRecord = Audio_GetSound(0);
    request.x = 3;
    request.falloffMax = 500;
    const int32_t first = Audio_PlaySound(request);
    // A position or falloff value that is not finite is not sent: the source keeps its own.
    request.x = std::numeric_limits<float>::infinity();
    request.falloffMax = std::numeric_limits<float>::quiet_NaN();
    const int32_t second = Audio_PlaySound(request);
    // The first play's x of 3 arrives. The second play's infinite x does not, so its source stays
    // at the origin.
    for (const int32_t id : {first, second}) {
        EXPECT_EQ(SourceField(VoiceSource(id), &ALsource::distanceModel), uint32_t(-1));
        EXPECT_EQ(Position(VoiceSource(id)), (std::vector<float>{id == first ? 3.0f : 0.0f, 0, 0}));
    }
    // FLT_MAX is the maximum distance a new OpenAL source starts with, which shows that the NaN
    // was not sent.
    EXPECT_EQ(SourceField(VoiceSource(second), &ALsource::maxDistance), FLT_MAX);
    EXPECT_EQ(console.GetText(), "Audio falloff is an unknown model\nAudio falloff is an unknown model\n");
}

TEST_F(Emitters, TheListenerIsSentEachTickAndOnlyListenerZeroAnswers)
{
    Audio_ListenerPosition(0, 1, 2, 3);
    // Set after listener 0, so if this position reached the context the z read below would be 9
    // and not 3.
    Audio_ListenerPosition(1, 9, 9, 9);
    Audio_ListenerOrientation(0, 0, 0, -1, 0, 1, 0);
    Tick();
    EXPECT_EQ(al.context->listenerPosition[2], 3.0f);
    EXPECT_EQ(al.context->listenerForward[2], -1.0f);
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    const int32_t map = Audio_ListenerGetData(0);
    ASSERT_GE(map, 0);
    CDS_Map* data = GetDsMapByIndex(map);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Size(), 12);
    // The map was made for the caller, so the test destroys it.
    DsMapDestroyByIndex(map);
}

} // namespace
