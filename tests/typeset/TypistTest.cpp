// The typist's state and controls: a new typist's fields and getters; in and out restarting the
// progress on a change of direction and keeping it otherwise; the defaults of skip, ignore_delay
// and out's direction; the sound settings; unpause's windows; reset's tails; get_state from a new
// typist to a collected element; the per-character settings that need glyph data.

#include "TypistTestSupport.h"

#include <cmath>
#include <functional>

#include "core/GC.h"

using namespace twl;
using namespace typeset;

namespace {

using Typist = TypistTest;

// The values a typist has before in, out or any drawing, which the other tests take as their
// starting point.
TEST_F(Typist, ANewTypistAnswersItsFirstValues)
{
    const Value typist = NewTypist();
    EXPECT_EQ(Method(typist, n_get_state).ToReal(), 0);
    EXPECT_EQ(Method(typist, n_get_position).ToReal(), 0);
    for (const Name* getter : {&n_get_paused, &n_get_skip, &n_get_ignore_delay}) {
        SCOPED_TRACE(getter->Text());
        // The kind is compared as well as the value, since a getter that answered a real 0 would
        // pass a plain number test.
        EXPECT_EQ(KindAndText(Method(typist, *getter)), "bool 0");
    }
    EXPECT_TRUE(Method(typist, n_get_text_element).IsUndefined());
    EXPECT_TRUE(Method(typist, n_get_execution_scope).IsUndefined());
    EXPECT_EQ(KindAndText(Get(typist, n___ease_method)), "int64 1");
    // The tails are 0 here too; they move below the heads only once in, out or reset applies a
    // smoothness.
    EXPECT_EQ(Windows(typist), (std::vector<double>{0, 0, 0, 0, 0, 0}));
    // Minus infinity is earlier than any frame number, so no frame can be mistaken for one that
    // was already ticked.
    EXPECT_EQ(Get(typist, n___last_tick_frame).ToReal(), -INFINITY);
    // The finish time starts at the present moment, so the first sound has nothing to wait for.
    EXPECT_EQ(Get(typist, n___sound_finish_time).ToReal(), GetGlobal(n_current_time).ToReal());
    EXPECT_EQ(Length(Get(typist, n___event_stack)), 0);
}

TEST_F(Typist, InAndOutRestartOnAChangeOfDirectionAndKeepTheProgressOtherwise)
{
    const Value typist = NewTypist();
    struct Step {
        const char* call;
        bool restarts, backwards;
    };
    // Only a switch between in and out restarts. The last step goes from backwards to forwards
    // while still typing out: the backwards flag changes but the progress is kept.
    const Step steps[] = {
        {"in", true, false}, {"in", false, false},          {"out", true, false},  {"out", false, false},
        {"in", true, false}, {"out backwards", true, true}, {"out", false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.call);
        // Both fields get values the call should change, so a 0 afterwards proves a restart, a 5
        // proves that the progress was kept, and a false skip proves that it was cleared.
        Set(typist, n___last_character, Real(5));
        Set(typist, n___skip, Bool(true));
        const std::string call = step.call;
        if (call == "in")
            Method(typist, n_in, Real(1), Real(0));
        else if (call == "out")
            Method(typist, n_out, Real(1), Real(0));
        else
            Method(typist, n_out, Real(1), Real(0), Bool(true));
        EXPECT_EQ(Get(typist, n___last_character).ToReal(), step.restarts ? 0 : 5);
        EXPECT_EQ(bool(Get(typist, n___backwards)), step.backwards);
        EXPECT_EQ(bool(Get(typist, n___in)), call == "in");
        EXPECT_FALSE(bool(Get(typist, n___skip)));
    }
}

TEST_F(Typist, SkipAndIgnoreDelayTakeTrueForNoArgument)
{
    const Value typist = NewTypist();
    struct Case {
        const char* what;
        std::function<Value()> call;
        const Name& field;
        bool expected;
    };
    // An explicit undefined counts as no argument and so means true; only a real false switches
    // the setting off.
    const Case cases[] = {
        {"skip()", [&] { return Method(typist, n_skip); }, n___skip, true},
        {"skip(false)", [&] { return Method(typist, n_skip, Bool(false)); }, n___skip, false},
        {"skip(undefined)", [&] { return Method(typist, n_skip, Undefined()); }, n___skip, true},
        {"ignore_delay()", [&] { return Method(typist, n_ignore_delay); }, n___ignore_delay, true},
        {"ignore_delay(false)", [&] { return Method(typist, n_ignore_delay, Bool(false)); }, n___ignore_delay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(typist, n___drawn_since_skip, Bool(true));
        // The setters return the typist itself, so calls can be chained.
        EXPECT_TRUE(c.call() == typist);
        EXPECT_EQ(bool(Get(typist, c.field)), c.expected);
        // Only skip clears the drawn flag.
        EXPECT_EQ(bool(Get(typist, n___drawn_since_skip)), &c.field != &n___skip);
    }
}

TEST_F(Typist, SoundSettingsWrapOneSoundAndSwitchTheMode)
{
    const Value typist = NewTypist();
    Method(typist, n_sound, Real(3), Real(30), Real(0.9), Real(1.1));
    // A single sound is stored as an array of one, so the playing code has only one form to deal
    // with.
    EXPECT_EQ(Texts(Get(typist, n___sound_array)), Lines{"3"});
    EXPECT_EQ(Get(typist, n___sound_overlap).ToReal(), 30);
    EXPECT_EQ(Get(typist, n___sound_pitch_min).ToReal(), 0.9);
    EXPECT_EQ(Get(typist, n___sound_pitch_max).ToReal(), 1.1);
    EXPECT_FALSE(bool(Get(typist, n___sound_per_char)));

    // A dictionary and a raised flag are planted as if exceptions were in use, to see which of the
    // two the next call resets.
    const Value exceptions = Struct({});
    Set(typist, n___sound_per_char_exception_dict, exceptions);
    Set(typist, n___sound_per_char_exception, Bool(true));
    // The fourth argument is a number, not a string of characters, and is taken as no exceptions:
    // no error is raised, the flag goes off and the old dictionary stays where it is.
    Method(typist, n_sound_per_char, Array(Real(1), "snd_alias"_s), Real(0.8), Real(1.2), Real(5));
    EXPECT_EQ(Texts(Get(typist, n___sound_array)), (Lines{"1", "snd_alias"}));
    // sound_per_char takes no overlap, so the 30 set by the earlier sound call remains.
    EXPECT_EQ(Get(typist, n___sound_overlap).ToReal(), 30);
    EXPECT_EQ(Get(typist, n___sound_pitch_min).ToReal(), 0.8);
    EXPECT_TRUE(bool(Get(typist, n___sound_per_char)));
    EXPECT_FALSE(bool(Get(typist, n___sound_per_char_exception)));
    EXPECT_TRUE(Get(typist, n___sound_per_char_exception_dict) == exceptions);

    // Exceptions need the pages' glyph data: the error comes after the sounds are set.
    EXPECT_EQ(
        ErrorOf([&] { Method(typist, n_sound_per_char, Real(2), Real(1), Real(2), "ab"_s); }),
        TypesetError("TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use sound-per-character exceptions"));
    // The call raised an error, yet its sound and pitches are in place, so code that catches the
    // error goes on with the new sounds.
    EXPECT_EQ(Texts(Get(typist, n___sound_array)), Lines{"2"});
    EXPECT_EQ(Get(typist, n___sound_pitch_max).ToReal(), 2);
}

TEST_F(Typist, PerCharacterDelaysNeedGlyphDataAndAreRemovedByTheirKey)
{
    const Value typist = NewTypist();
    EXPECT_EQ(ErrorOf([&] { Method(typist, n_character_delay_add, "a"_s, Real(100)); }),
              TypesetError("TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use per-character delay"));
    // Here the check comes first: the failed call has not switched the delays on.
    EXPECT_FALSE(bool(Get(typist, n___character_delay)));
    struct Case {
        Value character;
        const char* removed;
    };
    // 98 << 32 | 97 for "ab"; a character and its code point share a key.
    const Case cases[] = {{"ab"_s, "420906795105"}, {"a"_s, "97"}, {Real(97), "97"}, {"abc"_s, "420906795105"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        const Value dict = Get(typist, n___character_delay_dict);
        // Both keys are put back in every round, so the single member left at the end shows that
        // the right one went and the other was not touched.
        Run(f_variable_struct_set, dict, "97"_s, Real(1));
        Run(f_variable_struct_set, dict, "420906795105"_s, Real(2));
        Method(typist, n_character_delay_remove, c.character);
        EXPECT_FALSE(bool(Run(f_variable_struct_exists, dict, String(c.removed))));
        EXPECT_EQ(MemberNames(dict).size(), 1u);
    }
    Set(typist, n___character_delay, Bool(true));
    // No delay is stored for "z", and removing it passes quietly. The clear that follows empties
    // the dictionary and also switches the delays off.
    Method(typist, n_character_delay_remove, "z"_s);
    Method(typist, n_character_delay_clear);
    EXPECT_FALSE(bool(Get(typist, n___character_delay)));
    EXPECT_EQ(MemberNames(Get(typist, n___character_delay_dict)), Lines{});
}

TEST_F(Typist, UnpauseOpensTheNextWindowAtTheHead)
{
    const Value typist = NewTypist();
    // A smoothness of 2 gives windows of 0, -2, -2, -2, -2, -2: three pairs of head and tail, of
    // which the first is in use.
    Method(typist, n_in, Real(1), Real(2));
    Set(typist, n___window_array, Real(0), Real(3));
    // Without a pause only the flag is cleared.
    Method(typist, n_unpause);
    EXPECT_EQ(Get(typist, n___window_index).ToReal(), 0);
    struct Step {
        double index;
        std::vector<double> windows;
    };
    // Each unpause moves on by one pair, from index 0 to 2 to 4 and back to 0. The new window
    // takes the old head, 3, and a tail one smoothness behind it, 3 - 2 = 1. The other pairs keep
    // their values.
    const Step steps[] = {
        {2, {3, -2, 3, 1, -2, -2}},
        {4, {3, -2, 3, 1, 3, 1}},
        {0, {3, 1, 3, 1, 3, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        EXPECT_TRUE(Method(typist, n_pause) == typist);
        EXPECT_TRUE(bool(Method(typist, n_get_paused)));
        Method(typist, n_unpause);
        EXPECT_FALSE(bool(Method(typist, n_get_paused)));
        EXPECT_EQ(Get(typist, n___window_index).ToReal(), step.index);
        EXPECT_EQ(Windows(typist), step.windows);
    }
    // Changing the smoothness alone leaves the windows as they are; reset rebuilds them from the
    // current value. The first head becomes 0 and the other five entries -3.
    Set(typist, n___smoothness, Real(3));
    Method(typist, n_reset);
    EXPECT_EQ(Windows(typist), (std::vector<double>{0, -3, -3, -3, -3, -3}));
    EXPECT_EQ(Get(typist, n___window_index).ToReal(), 0);
}

TEST_F(Typist, TheStateFollowsTheWindowOverThePage)
{
    // Ten characters: the nine glyphs and the end.
    const Value element = Typeset("abcdefghi");
    const Value typist = NewTypist();
    // Drawn without a direction the text is whole.
    DrawFrames(element, typist);
    EXPECT_EQ(Method(typist, n_get_state).ToReal(), 1);
    // The expected fractions below hold only for this count, so the test stops here if it differs.
    ASSERT_EQ(CharacterCount(element), 10);
    struct Case {
        const char* what;
        bool in;
        double head, tail;
        bool eventQueued, delayed;
        double page, expected;
    };
    // The highest state while an event or a delay is still pending, 0.99998. It stays just under 1
    // so that a typist with work left does not look finished.
    const double most = 1 - 2 * 0.00001;
    // The value 0.5 agrees with a head at 6 out of 12, ten characters plus a smoothness of 2.
    // Typing out adds 1, giving 1.5. A running delay only caps the result, so half way it is still
    // 0.5.
    const Case cases[] = {
        {"typing in", true, 6, 4, false, false, 0, 0.5},
        {"typing out", false, 6, 4, false, false, 0, 1.5},
        {"past the end", true, 12, 10, false, false, 0, 1},
        {"past the end, typing out", false, 12, 10, false, false, 0, 2},
        {"an event queued", true, 12, 10, true, false, 0, most},
        {"a delay running", true, 12, 10, false, true, 0, most},
        {"a delay running, half way", true, 6, 4, false, true, 0, 0.5},
        {"a page past the last", true, 6, 4, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every field a case depends on is set each time, so the cases do not affect one another
        // and can be reordered.
        Set(typist, n___in, Bool(c.in));
        Set(typist, n___smoothness, Real(2));
        Set(typist, n___window_array, Real(0), Real(c.head));
        Set(typist, n___window_array, Real(1), Real(c.tail));
        Set(typist, n___event_stack, c.eventQueued ? Array(Struct({})) : Run(f_array_create, Real(0)));
        Set(typist, n___delay_paused, Bool(c.delayed));
        Set(typist, n___last_page, Real(c.page));
        // The tolerance is far smaller than the 0.00002 between the capped state and 1, so the two
        // cannot be confused.
        EXPECT_NEAR(Method(typist, n_get_state).ToReal(), c.expected, 1e-12);
    }
}

TEST_F(Typist, TheStateIsTwoOnceTheElementIsCollected)
{
    const Value typist = NewTypist();
    // The global keeps the typist itself alive through the collection; only the element is meant
    // to die.
    SetGlobal(typeset_tests::n_typeset_test_held, Array(typist));
    for (bool in : {true, false}) {
        SCOPED_TRACE(in);
        Set(typist, n___in, Bool(in));
        // Nothing but this weak reference knows the struct, so the collection below takes it and
        // leaves the reference dead.
        Set(typist, n___last_element, Run(f_weak_ref_create, Struct({})));
        GCCollect();
        // The answer is 2 even while typing in: a vanished element counts as fully typed out,
        // whatever the direction.
        EXPECT_EQ(Method(typist, n_get_state).ToReal(), 2);
    }
}

} // namespace
