/*
 * Plays, steals, stops and recounts voices and checks the slot, id and device source that result.
 * Two sounds are loaded before the fixture's tests run, and the device mixes only when a test
 * pumps it, so a started voice stays unfinished until then. Voices are reached either by the id a
 * play returned or by the asset's index, and slots are read back from the voice record. The switch
 * test stands outside the fixture because it needs the system to start disabled.
 */
#include "audio/AudioVoice.h"

#include <gtest/gtest.h>

#include "AudioSystemTestSupport.h"

namespace {

class Voices : public AudioSystemTest {
protected:
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        // Load order fixes the asset indices used below: 0 is the 48000-sample sound, 1 the one
        // that ends after four samples.
        LoadSounds({SecondOfSound("snd_long"), WaveSound("snd_short", {1, 2, 3, 4})});
    }

    // Gives -1 when the id names no voice, the same value the step table uses for a refused play.
    static int32_t SlotOf(int32_t voiceId)
    {
        const CNoise* voice = Audio_FindVoice(voiceId);
        return voice != nullptr ? voice->sourceIndex : -1;
    }
};

TEST_F(Voices, PrioritiesDecideWhichVoiceAFullTableGivesUp)
{
    ASSERT_EQ(Audio_SourceCount(), 128);
    std::vector<int32_t> ids;
    // Fills the table in order, so ids[i] sits in slot i.
    for (int i = 0; i < 128; ++i) ids.push_back(Play(0, 5.0f, true));
    EXPECT_EQ(ids.front(), 400001);
    EXPECT_EQ(ids.back(), 400128);

    struct Step {
        const char* name;
        float priority;
        int32_t slot; // -1: refused
    } steps[] = {
        {"an equal priority takes nothing", 5.0f, -1},
        {"a higher one takes the earliest voice", 6.0f, 0},
        {"the next higher one the earliest left at 5", 6.0f, 1},
        {"a lower one takes nothing", 4.0f, -1},
    };
    // The steps build on one another: once slot 0 holds a 6, the earliest voice left at 5 is in
    // slot 1.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t id = Play(0, step.priority, true);
        EXPECT_EQ(id == -1 ? -1 : SlotOf(id), step.slot);
    }
    EXPECT_EQ(Audio_FindVoice(ids[0]), nullptr) << "the stolen voice's id names nothing";

    // A soft-stopped voice goes first, whatever the priority.
    Audio_StopSound(ids[40]);
    // Priority 0 is below everything in the table, so only the stopping voice in slot 40 can give
    // way.
    EXPECT_EQ(SlotOf(Play(0, 0.0f)), 40);
}

TEST_F(Voices, ASoftStopSilencesAtOnceAndFreesTheSourceTwoTicksLater)
{
    const int32_t id = Play(0);
    const ALuint source = VoiceSource(id);
    // Taken from the table before the stop, so the record can still be examined once its id no
    // longer counts as playing.
    CNoise* voice = Audio_Voices().m_pArray[0];
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceField(source, &ALsource::gain), 0.0f);

    // Tick() leaves the clock where it is, so the release is counted in ticks and not in elapsed
    // time.
    Tick();
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_TRUE(voice->active);
    Tick();
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_FALSE(voice->active);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
}

TEST_F(Voices, AVoiceThatEndedIsReusedAndPausedVoicesCountAsPlaying)
{
    const int32_t shortId = Play(1);
    const int32_t longId = Play(0);
    Audio_PauseSound(longId);
    EXPECT_TRUE(Audio_IsPlaying(longId));
    EXPECT_TRUE(Audio_IsPaused(0));
    // Sixteen frames outlast the four-sample sound, while the paused one does not move on. No tick
    // is needed for the end to be noticed.
    al.device.PumpFloat(16);
    EXPECT_FALSE(Audio_IsPlaying(shortId));
    EXPECT_FALSE(Audio_SoundExists(shortId));
    EXPECT_EQ(SlotOf(Play(0)), 0) << "the ended voice's slot comes back";
    Audio_ResumeSound(0);
    EXPECT_EQ(SourceInt(VoiceSource(longId), AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(Voices, TheChannelCountRoundsUpAndForgetsEveryVoice)
{
    const int32_t before = Play(0);
    struct Step {
        int32_t asked;
        int32_t sources;
        const char* console;
    } steps[] = {
        {5, 6, "Audio setting channel count to 6\n"},
        {5, 6, ""},
        {1, 4, "Audio setting channel count to 4\n"},
        {4, 4, ""},
        {7, 10, "Audio setting channel count to 10\n"},
        {2000000000, AUDIO_MAX_SOURCES,
         "audio_channel_num: 2000000000 channels asked for, using the most there can be (1024)\n"
         "Audio setting channel count to 1024\n"},
    };
    // Order matters: asking again for 5, or for 4 after 1 gave 4, changes nothing and prints
    // nothing. The rounding is not simply to the next even number, since 7 gives 10.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.asked);
        console.Clear();
        Audio_SetChannelCount(step.asked);
        EXPECT_EQ(Audio_SourceCount(), step.sources);
        EXPECT_EQ(Audio_VoiceLimit(), step.sources);
        EXPECT_EQ(console.GetText(), step.console);
    }
    EXPECT_EQ(Audio_FindVoice(before), nullptr);
    EXPECT_FALSE(Audio_SoundExists(before));
    const int32_t after = Play(0);
    EXPECT_EQ(after, before + 1) << "ids keep counting";
    EXPECT_EQ(SlotOf(after), 0);
}

TEST_F(Voices, RefusedPlaysAndFailedStartsGiveNoVoice)
{
    // An asset that was never prepared has no buffer: its start fails.
    std::vector<uint8_t> image = PackSounds({WaveSound("snd_unprepared", {1})});
    // Loaded without Audio_PrepareAll, this sound takes over index 0, so Play(0) below means it
    // and not snd_long.
    ASSERT_TRUE(LoadSoundImage(image));

    SoundPlayRequest onEmitter;
    onEmitter.kind = PlayKind::OnEmitter;
    onEmitter.emitter = 3;
    onEmitter.sound = 0;
    onEmitter.soundRecord = Audio_GetSound(0);
    EXPECT_EQ(Audio_PlaySound(onEmitter), -1);
    const int32_t inactive = Audio_CreateEmitter();
    // A freed emitter still has a record to fetch, so the refusal names it inactive instead of not
    // found.
    Audio_FreeEmitter(inactive);
    onEmitter.emitter = inactive;
    onEmitter.emitterRecord = Audio_GetEmitter(inactive);
    EXPECT_EQ(Audio_PlaySound(onEmitter), -1);
    EXPECT_EQ(Play(7), -1);
    EXPECT_EQ(console.GetText(), "Error: No emitter found for index 3\n"
                                 "Error: Emitter 0 is inactive\n"
                                 "Error: No sound found for asset index 7\n");

    EXPECT_EQ(Play(0), -1);
    // The refusals above added no voice; the failed start added this one and left it inactive.
    ASSERT_EQ(Audio_Voices().m_length, 1u);
    EXPECT_FALSE(Audio_Voices().m_pArray[0]->active);
    EXPECT_FALSE(Audio_SoundExists(400001));
}

TEST(AudioSwitches, WithoutTheOptionOrWithNoAudioNothingPlays)
{
    ALTestContext al;
    for (const bool noAudio : {false, true}) {
        SCOPED_TRACE(noAudio ? "-noaudio" : "options flag clear");
        // Exactly one of the two conditions is off in each turn, so either alone must keep audio
        // disabled.
        g_Options.audioGroups = noAudio;
        g_Switches.audio = !noAudio;
        Audio_Init();
        EXPECT_FALSE(Audio_IsEnabled());
        EXPECT_EQ(Audio_SourceCount(), 0);
        std::vector<uint8_t> image = PackSounds({SecondOfSound("snd")});
        ASSERT_TRUE(LoadSoundImage(image));
        Audio_PrepareAll();
        Audio_Tick();
        EXPECT_EQ(Audio_GetTickTime(), 0) << "the tick never ran";
        SoundPlayRequest request;
        request.sound = 0;
        request.soundRecord = Audio_GetSound(0);
        EXPECT_EQ(Audio_PlaySound(request), -1);
        EXPECT_EQ(Audio_CreateEmitter(), -1);
        Audio_Reset();
    }
    // No fixture restores these globals here, and later tests in the process would inherit them.
    g_Options = GameOptions{};
    g_Switches = RunnerSwitches{};
}

} // namespace
