/*
 * Checks how gains and pitches set on voices, sounds, emitters and the master combine, fade and
 * get clamped before they reach the device. A number such as 1 names a sound and affects its
 * voices, while the number returned by a play names that one voice. The tests compare the stored
 * values from the getters with the gain and pitch of the OpenAL source. Fades advance with the
 * microseconds given to a tick.
 */
#include "audio/AudioGain.h"

#include <gtest/gtest.h>

#include <limits>

#include "AudioSystemTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class Gains : public AudioSystemTest {
protected:
    // Sound 0 is packed at half gain and sound 1 at full gain, so tests on sound 1 start from a
    // factor of 1.
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        LoadSounds({SecondOfSound("snd_half", 0.5f), SecondOfSound("snd_full")});
    }

    // Reads the source on the device, which holds the combined product and not the voice's own
    // gain.
    static float GainOf(int32_t voiceId) { return SourceField(VoiceSource(voiceId), &ALsource::gain); }
    static float PitchOf(int32_t voiceId) { return SourceField(VoiceSource(voiceId), &ALsource::pitch); }
};

TEST_F(Gains, ASourcesGainIsVoiceTimesSoundTimesEmitter)
{
    const int32_t emitter = Audio_CreateEmitter();
    Audio_EmitterGain(emitter, 0.25);
    SoundPlayRequest request;
    request.kind = PlayKind::OnEmitter;
    request.emitter = emitter;
    request.emitterRecord = Audio_GetEmitter(emitter);
    request.sound = 0;
    request.soundRecord = Audio_GetSound(0);
    request.gain = 0.5f;
    const int32_t id = Audio_PlaySound(request);
    // Voice 0.5 x sound 0.5 x emitter 0.25 = 0.0625. The factors are powers of two, so the float
    // comparison can be exact.
    EXPECT_EQ(GainOf(id), 0.0625f);
    Audio_EmitterGain(emitter, 1.0);
    EXPECT_EQ(GainOf(id), 0.25f) << "an emitter's change reaches its voices at once";
    // Replaces the packed 0.5 of the sound, which leaves the voice's 0.5 as the one factor below
    // 1.
    Audio_SoundGain(0, 1.0, 0);
    EXPECT_EQ(GainOf(id), 0.5f);
}

TEST_F(Gains, AFadeIsLinearAndEndsExactlyOnItsTarget)
{
    const int32_t id = Play(1);
    Audio_SoundGain(1, 0.0, 1000);
    // Advances are in microseconds and add up: after 250,000 of the 1,000,000 the gain is 1 - 0.25
    // = 0.75. The third step lands exactly on the end, and the last two check that the gain does
    // not run on below 0.
    struct Step {
        int64_t advance;
        float gain;
    } steps[] = {{250'000, 0.75f}, {250'000, 0.5f}, {500'000, 0.0f}, {1, 0.0f}, {1'000'000, 0.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advance);
        Tick(step.advance);
        EXPECT_EQ(Audio_SoundGetGain(1), step.gain);
        EXPECT_EQ(GainOf(id), step.gain) << "the voice follows its sound's fade";
    }
    EXPECT_EQ(Audio_FindVoice(id)->gain, 1.0f) << "the voice's own gain is untouched";
    EXPECT_FALSE(Audio_GetSound(1)->fade.Running());
}

TEST_F(Gains, FadeTimesOfAnySizeEndWhereTheySayAndNegativeOnesSetAtOnce)
{
    const int32_t id = Play(1);
    // 3,000,000 ms: past what 32 bits of microseconds hold.
    Audio_SoundGain(id, 0.0, 3'000'000);
    // Half of 3,000,000,000 microseconds gives 0.5. The next tick passes the end by one
    // microsecond and must stop at 0.
    Tick(1'500'000'000);
    EXPECT_EQ(Audio_SoundGetGain(id), 0.5);
    Tick(1'500'000'001);
    EXPECT_EQ(Audio_SoundGetGain(id), 0.0);
    Audio_SoundGain(id, 0.8, -5);
    // The gain is kept as a float, and this is 0.8f widened to double; comparing with plain 0.8
    // would fail.
    EXPECT_EQ(Audio_SoundGetGain(id), 0.800000011920929);
    EXPECT_EQ(GainOf(id), 0.8f);
}

TEST_F(Gains, TheSameGainWithoutAFadeSendsNothing)
{
    const int32_t id = Play(1);
    const ALuint source = VoiceSource(id);
    // Written straight to the device as a mark the audio system does not know of. If either call
    // below sent its unchanged gain of 1, the mark would be overwritten.
    alSourcef(source, AL_GAIN, 0.125f);
    Audio_SoundGain(1, 1.0, 0);
    EXPECT_EQ(GainOf(id), 0.125f);
    Audio_SoundGain(id, 1.0, 0);
    EXPECT_EQ(GainOf(id), 0.125f);
    // A gain that does change is sent, which replaces the mark.
    Audio_SoundGain(1, 0.5, 0);
    EXPECT_EQ(GainOf(id), 0.5f);
}

TEST_F(Gains, PitchesAreClampedAndNothingThatIsNotANumberReachesTheDevice)
{
    const int32_t id = Play(1);
    const int32_t emitter = Audio_CreateEmitter();
    // The cases run in order on one voice and one emitter, and some build on earlier ones: the
    // refused pitches -1 and infinity expect the 2 set just before them. Moving a case can change
    // what others read. The lambdas capture nothing, so they convert to plain function pointers
    // and get the two numbers as arguments.
    struct Case {
        const char* name;
        void (*set)(int32_t voice, int32_t emitter);
        double (*read)(int32_t voice, int32_t emitter);
        double expected;
    } cases[] = {
        {"sound pitch 1000", [](int32_t, int32_t) { Audio_SoundPitch(1, 1000); },
         [](int32_t, int32_t) { return Audio_SoundGetPitch(1); }, 256.0},
        {"sound pitch 0", [](int32_t, int32_t) { Audio_SoundPitch(1, 0); },
         [](int32_t, int32_t) { return Audio_SoundGetPitch(1); }, double(0.0039f)},
        {"voice pitch NaN", [](int32_t v, int32_t) { Audio_SoundPitch(v, kNaN); },
         [](int32_t v, int32_t) { return Audio_SoundGetPitch(v); }, 1.0},
        {"emitter pitch 2", [](int32_t, int32_t e) { Audio_EmitterPitch(e, 2); },
         [](int32_t, int32_t e) { return Audio_EmitterGetPitch(e); }, 2.0},
        {"emitter pitch -1 changes nothing", [](int32_t, int32_t e) { Audio_EmitterPitch(e, -1); },
         [](int32_t, int32_t e) { return Audio_EmitterGetPitch(e); }, 2.0},
        {"emitter pitch infinite changes nothing", [](int32_t, int32_t e) { Audio_EmitterPitch(e, kInfinity); },
         [](int32_t, int32_t e) { return Audio_EmitterGetPitch(e); }, 2.0},
        {"emitter gain -1 stores 0", [](int32_t, int32_t e) { Audio_EmitterGain(e, -1); },
         [](int32_t, int32_t e) { return Audio_EmitterGetGain(e); }, 0.0},
        {"emitter gain NaN stores 0", [](int32_t, int32_t e) { Audio_EmitterGain(e, kNaN); },
         [](int32_t, int32_t e) { return Audio_EmitterGetGain(e); }, 0.0},
        {"sound gain infinite is 0", [](int32_t, int32_t) { Audio_SoundGain(1, kInfinity, 0); },
         [](int32_t, int32_t) { return Audio_SoundGetGain(1); }, 0.0},
        {"master gain on listener 1 does nothing", [](int32_t, int32_t) { Audio_SetMasterGain(1, 0.5); },
         [](int32_t, int32_t) { return Audio_GetMasterGain(0); }, 1.0},
        {"listener 1 has no gain", [](int32_t, int32_t) {}, [](int32_t, int32_t) { return Audio_GetMasterGain(1); },
         0.0},
        {"master gain NaN is 0", [](int32_t, int32_t) { Audio_SetMasterGain(0, kNaN); },
         [](int32_t, int32_t) { return Audio_GetMasterGain(0); }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(id, emitter);
        EXPECT_EQ(c.read(id, emitter), c.expected);
        // Reading the error also clears it, so a failure is charged to the case that caused it.
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    // The sound's pitch is still at the lower clamp from the second case, and the voice's NaN
    // became 1, so the product is 0.0039.
    EXPECT_EQ(PitchOf(id), 0.0039f) << "voice 1 (NaN) x sound 0.0039";

    SoundPlayRequest request;
    request.sound = 1;
    request.soundRecord = Audio_GetSound(1);
    // Values that are not finite can also come in with the play request, a different way in from
    // the setters tested above.
    request.gain = float(kNaN);
    request.pitch = float(kInfinity);
    const int32_t silent = Audio_PlaySound(request);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(GainOf(silent), 0.0f);
}

TEST_F(Gains, AMixedBlockAtHalfGainIsHalfTheBlockAtFullGain)
{
    std::vector<std::vector<float>> blocks;
    // Plays the same sound twice from its start, first at gain 1 and then at 0.5, and keeps one
    // mixed block of each.
    for (const float gain : {1.0f, 0.5f}) {
        SoundPlayRequest request;
        request.sound = 1;
        request.soundRecord = Audio_GetSound(1);
        request.gain = gain;
        const int32_t id = Audio_PlaySound(request);
        Tick();
        blocks.push_back(al.device.PumpFloat(256));
        // Without this stop the first voice would still sound in the second block.
        Audio_StopVoice(Audio_FindVoice(id), true);
    }
    ASSERT_EQ(blocks[0].size(), blocks[1].size());
    // Rules out silence: two silent blocks would pass the comparison below, since 0 is half of 0.
    EXPECT_NE(blocks[0][0], 0.0f);
    // Halving a float just lowers its exponent, so the samples can be compared exactly. The
    // assertion ends the test at the first difference instead of reporting all the later samples.
    for (size_t i = 0; i < blocks[0].size(); ++i) ASSERT_EQ(blocks[1][i], blocks[0][i] * 0.5f) << "sample " << i;
}

} // namespace
