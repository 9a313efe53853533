// The typist's sound and uniforms: per-character sounds once per whole position crossed; one
// sound after the other, the next when the last is about to end; one sound and equal pitches;
// external sound names; the uniforms before a direction, typing in and out, the character maximum
// only backwards (and a page past the model's), the window array as it stands, the MSDF setter
// on its own handles.

#include "TypistTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

// Sounds and uniforms are checked through what the test support records. The Take functions hand
// over the records and empty them, so a test takes what its preparation produced before the step
// it is about.
class TypistOutput : public TypistTest {
protected:
    // Calls the typist's sound step directly with a chosen head position, so a test can jump to a
    // position without drawing frames or waiting for the typing to get there.
    static Value PlaySound(const Value& typist, double head)
    {
        return Method(typist, n___play_sound, Real(head), Real(0));
    }
    // The recorded lines name a sound by its asset index, which depends on the game's assets, so
    // it is looked up rather than written as a number.
    static std::string Blip() { return std::to_string(int(Run(f_asset_get_index, "snd_blip"_s).ToReal())); }
};

TEST_F(TypistOutput, PerCharacterASoundPlaysOncePerWholePositionCrossed)
{
    const Value typist = NewTypist();
    Method(typist, n_sound_per_char, "snd_blip"_s, Real(1), Real(1));
    // A sound given as a string is looked up among the external sounds, not the assets, so the
    // asset's own name has to be registered as an alias before it can play.
    Run(twl_Script_typeset_external_sound_add, Run(f_asset_get_index, "snd_blip"_s), "snd_blip"_s);
    struct Case {
        double last, head;
        int plays;
    };
    // A call plays one sound at most: going from 1.2 to 4.7 passes 2, 3 and 4 but plays once. A
    // head a hair below a whole number counts as having reached it, so 0.9999 plays where 0.9 does
    // not.
    const Case cases[] = {{0.5, 0.9, 0}, {0.5, 1.0, 1}, {0.5, 0.9999, 1}, {1.2, 4.7, 1}, {1.2, 1.9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        Set(typist, n___last_audio_character, Real(c.last));
        PlaySound(typist, c.head);
        // One play leaves two recorded lines, the play itself and its pitch, hence the factor of
        // 2.
        EXPECT_EQ(TakeSounds().size(), size_t(2 * c.plays));
        // The last position moves to the head only when a sound is due. Otherwise it stays, so
        // small steps add up until a whole number is crossed.
        EXPECT_EQ(Get(typist, n___last_audio_character).ToReal(), c.plays ? c.head : c.last);
    }
}

TEST_F(TypistOutput, OneAfterTheOtherTheNextSoundWaitsForTheLastLessTheOverlap)
{
    const Value typist = NewTypist();
    const Value blip = Run(f_asset_get_index, "snd_blip"_s);
    Method(typist, n_sound, blip, Real(100), Real(1.25), Real(1.25));
    SoundLength() = 0.5;
    PlaySound(typist, 1);
    EXPECT_EQ(TakeSounds(), (Lines{"play " + Blip() + " priority 0", "pitch 1.25"}));
    const double start = GetGlobal(n_current_time).ToReal();
    // The sound lasts 0.5 seconds, or 500 ms, and the overlap is 100 ms, so the next one may start
    // 500 - 100 = 400 ms after this one began.
    EXPECT_EQ(Get(typist, n___sound_finish_time).ToReal(), start + 400);
    struct Step {
        int64_t advance;
        bool plays;
    };
    // After 399 ms it is still too early, and 1 ms more makes 400, so a sound plays. That play
    // sets a new finish time 400 ms on, which is why the last 399 ms are silent again.
    const Step steps[] = {{399, false}, {1, true}, {399, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advance);
        // The steps are in milliseconds and the clock counts microseconds.
        m_clock.Advance(step.advance * 1000);
        PlaySound(typist, 2);
        EXPECT_EQ(TakeSounds().size(), step.plays ? 2u : 0u);
    }
}

TEST_F(TypistOutput, OneSoundIsAlwaysChosenAndNamesGoThroughTheExternalSounds)
{
    const Value typist = NewTypist();
    const Value blip = Run(f_asset_get_index, "snd_blip"_s);
    Run(twl_Script_typeset_external_sound_add, blip, "alias"_s);
    Method(typist, n_sound_per_char, "alias"_s, Real(0.75), Real(0.75));
    // Each head is a new whole position, so every round plays. With one sound and equal pitch
    // limits nothing is left to chance, and the lines can be compared exactly.
    for (int head = 1; head <= 4; ++head) {
        SCOPED_TRACE(head);
        PlaySound(typist, head);
        EXPECT_EQ(TakeSounds(), (Lines{"play " + Blip() + " priority 0", "pitch 0.75"}));
    }
    // A name that is no alias plays nothing, and the position still counts as considered.
    Method(typist, n_sound_per_char, "unknown"_s, Real(1), Real(1));
    // Kept for comparison: a name that finds no sound must not push the finish time on, as a real
    // play would.
    const Value finish = Get(typist, n___sound_finish_time);
    PlaySound(typist, 6);
    EXPECT_EQ(TakeSounds(), Lines{});
    EXPECT_EQ(Get(typist, n___last_audio_character).ToReal(), 6);
    EXPECT_TRUE(Get(typist, n___sound_finish_time) == finish);
    // No sounds at all: nothing is considered.
    Method(typist, n_sound_per_char, Run(f_array_create, Real(0)), Real(1), Real(1));
    PlaySound(typist, 8);
    // The head went to 8 but the position is still 6: an empty sound list ends the step before the
    // position is recorded.
    EXPECT_EQ(Get(typist, n___last_audio_character).ToReal(), 6);
}

TEST_F(TypistOutput, TheUniformsCarryTheDirectionTheEaseAndTheWindows)
{
    const Value element = Typeset("abcd");
    const double n = CharacterCount(element);
    const Value typist = NewTypist();
    Method(typist, n_ease, Real(2), Real(3), Real(4), Real(0.5), Real(0.25), Real(30), Real(2));
    struct Case {
        const char* what;
        std::function<void()> set;
        Lines uniforms;
    };
    // The eight uniforms in the order they are written. Only the method, the character maximum and
    // the windows vary between the cases; the rest repeat the ease call's arguments, apart from
    // the smoothness of 2, which comes from in or out.
    const auto full = [](const std::string& method, double charMax, const std::string& windows) {
        return Lines{"u_iTypewriterMethod " + method,    "u_iTypewriterCharMax " + std::to_string(int(charMax)),
                     "u_fTypewriterSmoothness 2",        "u_vTypewriterStartPos 3 4",
                     "u_vTypewriterStartScale 0.5 0.25", "u_fTypewriterStartRotation 30",
                     "u_fTypewriterAlphaDuration 2",     "u_fTypewriterWindowArray " + windows};
    };
    // The cases run in order on one typist, each starting from the state the last one left. Speed
    // 0 keeps drawing from moving the windows. Typing out adds 15 to the ease method, so 2 becomes
    // 17.
    const Case cases[] = {
        {"no direction", [] {}, {"u_iTypewriterMethod 0"}},
        {"typing in", [&] { Method(typist, n_in, Real(0), Real(2)); }, full("2", 0, "0 -2 -2 -2 -2 -2")},
        {"the windows as they stand",
         [&] {
             for (int k = 0; k < 3; ++k) {
                 Set(typist, n___window_array, Real(2 * k), Real(10 + k));
                 Set(typist, n___window_array, Real(2 * k + 1), Real(k + 0.5));
             }
         },
         full("2", 0, "10 0.5 11 1.5 12 2.5")},
        {"typing out", [&] { Method(typist, n_out, Real(0), Real(2)); }, full("17", 0, "0 -2 -2 -2 -2 -2")},
        {"typing out backwards", [&] { Method(typist, n_out, Real(0), Real(2), Bool(true)); },
         full("17", n, "0 -2 -2 -2 -2 -2")},
        {"out of the ease's range", [&] { Method(typist, n_ease, Real(16)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        // The last case only makes its call, an ease method with no further arguments, and draws
        // nothing.
        if (c.uniforms.empty()) continue;
        DrawFrames(element, typist);
        Lines typewriter;
        for (const std::string& write : TakeUniforms())
            if (write.rfind("u_iTypewriter", 0) == 0 || write.rfind("u_fTypewriter", 0) == 0 ||
                write.rfind("u_vTypewriter", 0) == 0)
                typewriter.push_back(write);
        EXPECT_EQ(typewriter, c.uniforms);
    }
    // The method goes on unchanged: 16 typing out is 31.
    Method(typist, n_ease, Real(16), Real(0), Real(0), Real(1), Real(1), Real(0), Real(1));
    // The typist is still typing out from the cases above, so the same 15 is added: 16 + 15 = 31.
    Method(typist, n___set_shader_uniforms);
    EXPECT_EQ(TakeUniforms().front(), "u_iTypewriterMethod 31");
}

TEST_F(TypistOutput, BackwardsPastTheModelsPagesTheMaximumIsZeroWithAWarning)
{
    const Value element = Typeset("abcd");
    const Value typist = NewTypist();
    Method(typist, n_out, Real(0), Real(0), Bool(true));
    // Drawing ties the typist to the element, whose page count the setter needs. The uniforms and
    // lines this leaves are then thrown away.
    DrawFrames(element, typist);
    TakeUniforms();
    TakeLines();
    // The element has one page, so page 3 does not exist. The setter must still write all eight
    // uniforms, with 0 as the maximum, rather than raise an error.
    Set(typist, n___last_page, Real(3));
    Method(typist, n___set_shader_uniforms);
    const Lines uniforms = TakeUniforms();
    ASSERT_EQ(uniforms.size(), 8u);
    EXPECT_EQ(uniforms[1], "u_iTypewriterCharMax 0");
    EXPECT_EQ(TakeLines(),
              Lines{TypesetTrace("Warning! Typist page (3.0000) exceeds text element page count (1.0000)")});
}

TEST_F(TypistOutput, TheMsdfSetterLooksItsHandlesUpOnTheMsdfShader)
{
    const Value typist = NewTypist();
    TakeCalls();
    Method(typist, n___set_msdf_shader_uniforms);
    Method(typist, n___set_msdf_shader_uniforms);
    EXPECT_EQ(TakeUniforms(), (Lines{"u_iTypewriterMethod 0", "u_iTypewriterMethod 0"}));
    // The handles are static variables of the setter, shared by all typists. All eight are looked
    // up even though a typist without a direction writes only the method.
    const Value statics = Statics(twl_Script___typeset_class_typist___set_msdf_shader_uniforms);
    for (const Name* handle :
         {&n__msdf_u_iTypewriterMethod, &n__msdf_u_iTypewriterCharMax, &n__msdf_u_fTypewriterWindowArray,
          &n__msdf_u_fTypewriterSmoothness, &n__msdf_u_vTypewriterStartPos, &n__msdf_u_vTypewriterStartScale,
          &n__msdf_u_fTypewriterStartRotation, &n__msdf_u_fTypewriterAlphaDuration}) {
        SCOPED_TRACE(handle->Text());
        EXPECT_TRUE(Get(statics, *handle).IsReal());
    }
}

} // namespace
