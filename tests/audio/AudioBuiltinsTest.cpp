/*
 * Calls the audio built-ins by their registered names, as a script does, and checks both what they
 * return and what they change in voices, switches and console output. The fixture registers the
 * function table and loads one sound, snd_theme, as index 0, so a leading 0 in most argument lists
 * means that sound. Play calls return a voice id, which the tests use to look up the voice and
 * read the settings that the arguments led to.
 */
#include "audio/AudioBuiltins.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "AudioSystemTestSupport.h"
#include "core/FunctionTable.h"

namespace {

class AudioBuiltins : public AudioSystemTest {
protected:
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        RegisterAudioFunctions();
        LoadSounds({SecondOfSound("snd_theme")});
    }
    void TearDown() override
    {
        // Teardown runs in reverse: the function table is released before the audio system that
        // its entries call into.
        Code_Function_Free();
        AudioSystemTest::TearDown();
    }

    static TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }
    static std::vector<TestValue> Reals(std::initializer_list<double> values)
    {
        std::vector<TestValue> args;
        for (double value : values) args.push_back(TestValue::Real(value));
        return args;
    }
};

TEST_F(AudioBuiltins, AllNinetySixRegisterInTheirOrder)
{
    // Ids follow the order of registration from 0, so the last of 96 is 95. Checking the first,
    // the last and two between catches an entry inserted or dropped along the way, which would
    // shift all the ids after it.
    ASSERT_EQ(Function_Count(), 96);
    const char* expected[][2] = {
        {"MCI_command", "0"}, {"audio_play_sound", "9"}, {"audio_get_name", "56"}, {"audio_debug", "95"}};
    for (const auto& [name, id] : expected) EXPECT_EQ(Function_FindBuiltin(name), std::stoi(id)) << name;
}

TEST_F(AudioBuiltins, ThePlayBuiltInsReadOptionalArgumentsOnlyWhenOneToFourAreGiven)
{
    const int32_t emitter = Audio_CreateEmitter();
    // A mask other than the default 1, so the emitter case can show where the voice's mask came
    // from.
    Audio_EmitterSetListenerMask(emitter, 4);
    Audio_GetSound(0)->trackPosition = 0.25f;
    // An offset of -1 means none was given. Optional arguments are those beyond the required 3, 4
    // or 9. Eight arguments to audio_play_sound leave five, one too many, so all of them are
    // ignored and the defaults stay: gain 1, pitch 1, mask 1. Seven leave four, and all four are
    // read.
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<TestValue> args;
        float gain, offset, pitch;
        uint32_t mask;
    } cases[] = {
        {"three arguments", "audio_play_sound", Reals({0, 1, 0}), 1, -1, 1, 1},
        {"eight arguments keep every default", "audio_play_sound", Reals({0, 1, 0, 0.5, 0.1, 2, 3, 9}), 1, -1, 1, 1},
        {"seven arguments read them all", "audio_play_sound", Reals({0, 1, 0, 0.5, 0.1, 2, 3}), 0.5f, 0.1f, 2, 3},
        {"an undefined offset stays unset", "audio_play_sound",
         [] {
             std::vector<TestValue> args = Reals({0, 1, 0, 0.5});
             args.push_back(TestValue::Undefined());
             args.push_back(TestValue::Real(2));
             return args;
         }(),
         0.5f, -1, 2, 1},
        {"on an emitter, its mask", "audio_play_sound_on", Reals({double(emitter), 0, 0, 1, 0.25}), 0.25f, -1, 1, 4},
        {"at a position, all four", "audio_play_sound_at", Reals({0, 1, 2, 3, 10, 100, 1, 0, 1, 0.75, 0.5, 1.5, 2}),
         0.75f, 0.5f, 1.5f, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestValue> args = c.args;
        const TestValue id = CallBuiltinByName(c.builtin, args);
        ASSERT_EQ(id.get()->Kind(), VALUE_REAL);
        const CNoise* voice = Audio_FindVoice(int32_t(id.get()->val));
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->gain, c.gain);
        EXPECT_EQ(voice->startOffset, c.offset);
        EXPECT_EQ(voice->pitch, c.pitch);
        EXPECT_EQ(voice->listenerMask, c.mask);
    }
    // The sound's track position was set to 0.25 above. It is applied to the source, while the
    // voice's own startOffset stays at -1, so the position has to be read back from the source.
    const TestValue id = Call("audio_play_sound", Reals({0, 1, 0}));
    float seconds = 0.0f;
    alGetSourcef(VoiceSource(int32_t(id.get()->val)), AL_SEC_OFFSET, &seconds);
    EXPECT_EQ(seconds, 0.25f) << "a voice without an offset starts at its sound's track position";
}

TEST_F(AudioBuiltins, TooFewArgumentsRaiseAndPlayNothing)
{
    struct Case {
        const char* builtin;
        size_t count;
        const char* message;
    } cases[] = {
        {"audio_play_sound", 2, "audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_on", 3, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", 8, "audio_play_sound_at requires at least 9 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        // One argument fewer than the minimum in each row, the closest count that must still be
        // refused.
        std::vector<TestValue> args(c.count, TestValue::Real(0));
        EXPECT_EQ(RaisedText([&] { CallBuiltinByName(c.builtin, args); }), c.message);
    }
    // The count is checked before a voice is made, so a refused call leaves no half-started voice
    // behind.
    EXPECT_EQ(Audio_Voices().m_length, 0u);
}

TEST_F(AudioBuiltins, WithNoAudioOnlyFourAnswer)
{
    g_Switches.audio = false;
    // With audio switched off most calls return undefined. audio_system_is_available still answers
    // true, a playable check gives 0 and stopping a recording gives -1, so scripts that test these
    // values keep getting the type they expect.
    struct Case {
        const char* builtin;
        std::vector<TestValue> args;
        TestValue expected;
    } cases[] = {
        {"audio_exists", Reals({0}), TestValue::Undefined()},
        {"audio_play_sound", Reals({0, 1, 0}), TestValue::Undefined()},
        {"audio_system", {}, TestValue::Undefined()},
        {"audio_system_is_available", {}, TestValue::Bool(1)},
        {"audio_sound_is_playable", Reals({0}), TestValue::Real(0)},
        {"audio_stop_recording", Reals({0}), TestValue::Real(-1)},
        {"MCI_command", {TestValue::String("open x")}, TestValue::String("")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        const TestValue result = CallBuiltinByName(c.builtin, c.args);
        EXPECT_SAME_VALUE(result.get(), c.expected.get());
    }
}

TEST_F(AudioBuiltins, SmallBuiltInsAnswerAsTheirRowsSay)
{
    g_Switches.debugOverlayFlags = 2;
    Call("audio_debug", {TestValue::Bool(1)});
    // Turning on the audio overlay replaces the sync group's flag: 2 is cleared and 16 set, so the
    // two are not shown together. The -1 below turns the remaining one off.
    EXPECT_EQ(g_Switches.debugOverlayFlags, 16u);
    Call("audio_sync_group_debug", Reals({-1}));
    EXPECT_EQ(g_Switches.debugOverlayFlags, 0u);

    // A voice id, not a sound index: audio_get_name must trace it back to the sound it plays.
    // 99999 matches neither and gives the placeholder name.
    const TestValue id = Call("audio_play_sound", Reals({0, 1, 0}));
    struct Case {
        const char* builtin;
        std::vector<TestValue> args;
        TestValue expected;
        const char* console;
    } cases[] = {
        {"audio_music_is_playing", {}, TestValue::Real(0), "audio_music_is_playing :: deprecated function\n"},
        {"audio_stop_music", {}, TestValue::Undefined(), "audio_stop_music :: deprecated function\n"},
        {"audio_get_name", {id}, TestValue::String("snd_theme"), ""},
        {"audio_get_name", Reals({99999}), TestValue::String("<undefined>"), ""},
        {"audio_get_type", Reals({0}), TestValue::Real(0), ""},
        {"audio_system", {}, TestValue::Real(1), ""},
        {"audio_get_listener_count", {}, TestValue::Real(1), ""},
        {"audio_sound_length", Reals({0}), TestValue::Real(1), ""},
        {"audio_group_is_loaded", Reals({0}), TestValue::Real(1), ""},
        {"audio_group_load_progress", Reals({0}), TestValue::Real(100), ""},
        {"audio_group_load", Reals({1}), TestValue::Real(0), ""},
        {"audio_sound_get_listener_mask", Reals({0}), TestValue::Real(1), ""},
        {"audio_emitter_get_pitch", Reals({5}), TestValue::Real(1), ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        // The text is compared whole, so output from the row before has to go. An empty
        // expectation also proves that the call prints nothing.
        console.Clear();
        const TestValue result = CallBuiltinByName(c.builtin, c.args);
        EXPECT_SAME_VALUE(result.get(), c.expected.get());
        EXPECT_EQ(console.GetText(), c.console);
    }
}

} // namespace
