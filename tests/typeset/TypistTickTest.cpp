// The typist's tick: one advance a library frame by speed and delta_time; position 0 first and
// without a callback; whole and fractional speeds at the page's end; the callback before the
// position's events; a pause from a callback; [delay] and ignore_delay and the window after a
// delay; [pause] at the page's end; skips past pauses and delays, while paused and before the
// first draw; a new page restarting; typing out; a page past the model's last; short sound events
// and sound names that name no sound.

#include "TypistTestSupport.h"

#include "runner/world/FrameClock.h"

using namespace twl;
using namespace typeset;

namespace {

class TypistTick : public TypistTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it resets the callback log and the frame time;
        // "ping" is then registered before a test builds a text that uses it.
        TypistTest::SetUp();
        Run(twl_Script_typeset_typists_add_event, "ping"_s, EventCallback());
    }
    // A typist typing in at that speed and smoothness, with the logging callback.
    static Value TypingIn(double speed, double smoothness = 0)
    {
        const Value typist = NewTypist();
        Method(typist, n_in, Real(speed), Real(smoothness));
        Method(typist, n_function_per_char, PerCharacterCallback());
        return typist;
    }
    // The callbacks 1 to last, as the per-character callback logs them.
    static Lines Characters(int first, int last)
    {
        Lines lines;
        for (int i = first; i <= last; ++i) lines.push_back("char " + std::to_string(i));
        return lines;
    }
    // The clock counts in microseconds, so 450 ms is passed on as 450,000. Delays and sound
    // lengths follow this clock, while the head's step follows deltaTime.
    void AdvanceMilliseconds(int64_t milliseconds) { m_clock.Advance(milliseconds * 1000); }
};

TEST_F(TypistTick, TheHeadMovesBySpeedAndFrameTimeOnceAFrame)
{
    struct Case {
        double speed, deltaTime;
        std::vector<double> heads;
    };
    // The step is speed times deltaTime / 16666: speed 1 at 8333 moves half a character. At speed
    // 2 the head goes 2, 4, 6 and then stays, since the five letters of "abcde" end at 6.
    const Case cases[] = {
        {1, 16666, {1, 2, 3, 4}},
        {0, 16666, {0, 0, 0, 0}},
        {2, 16666, {2, 4, 6, 6}},
        {1, 8333, {0.5, 1, 1.5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        g_FrameClock.deltaTime = c.deltaTime;
        const Value element = Typeset("abcde");
        const Value typist = TypingIn(c.speed);
        for (double head : c.heads) {
            DrawFrames(element, typist);
            // A second draw in the frame, or the MSDF half of the text, does not advance it.
            DrawAgain(element, typist);
            EXPECT_DOUBLE_EQ(Head(typist), head);
            // With a smoothness of 0 the tail keeps level with the head.
            EXPECT_EQ(Windows(typist)[1], head);
        }
    }
}

TEST_F(TypistTick, PositionZeroIsReachedFirstWithoutACallback)
{
    const Value element = Typeset("[ping]abc");
    const Value typist = TypingIn(1);
    DrawFrames(element, typist);
    EXPECT_EQ(TakeCallbacks(), Lines{"event at 0:"});
    // The head is at 1 after this draw, yet "char 1" is not logged: a whole-speed tick handles the
    // positions below its new head. Two more draws therefore log characters 1 and 2, not 2 and 3.
    EXPECT_EQ(Get(typist, n___last_character).ToReal(), 1);
    DrawFrames(element, typist, 2);
    EXPECT_EQ(TakeCallbacks(), Characters(1, 2));
}

TEST_F(TypistTick, OnlyAFractionalSpeedReachesTheEndOfThePage)
{
    const Value element = Typeset("abcd");
    const int32_t n = CharacterCount(element);
    struct Case {
        double speed;
        int last;
    };
    // The head ends at n in all four cases, but at whole speeds the last callback is for n - 1.
    // The slowest case needs 2n draws to get there, so 3n leaves room to spare.
    const Case cases[] = {{0.5, n}, {1.5, n}, {1, n - 1}, {2, n - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const Value typist = TypingIn(c.speed);
        DrawFrames(element, typist, 3 * n);
        EXPECT_EQ(TakeCallbacks(), Characters(1, c.last));
        EXPECT_EQ(Head(typist), n);
    }
}

TEST_F(TypistTick, TheCallbackRunsBeforeThePositionsEventsAndAPauseInItWaitsForTheNextTick)
{
    const Value element = Typeset("ab[ping,x,1]cd");
    const Value typist = TypingIn(1);
    DrawFrames(element, typist, 4);
    EXPECT_EQ(TakeCallbacks(), (Lines{"char 1", "char 2", "event at 2: x 1", "char 3"}));

    // Set only now because the first typist also passes index 1 and would have paused there.
    PauseAt() = 1;
    const Value fast = TypingIn(3);
    DrawFrames(element, fast);
    // At speed 3 one tick covers positions 0, 1 and 2. The pause asked for at 1 does not cut that
    // tick short: character 2 and its event still run and the head reaches 3. Only the next draw
    // stands still.
    EXPECT_EQ(TakeCallbacks(), (Lines{"char 1", "char 2", "event at 2: x 1"}));
    EXPECT_EQ(Head(fast), 3);
    EXPECT_TRUE(bool(Method(fast, n_get_paused)));
    DrawFrames(element, fast);
    EXPECT_EQ(Head(fast), 3);
    EXPECT_EQ(TakeCallbacks(), Lines{});
}

TEST_F(TypistTick, ADelayWaitsItsLengthThenTypingGoesOnInTheNextWindow)
{
    struct Case {
        const char* text;
        int64_t wait;
    };
    const Case cases[] = {{"ab[delay]cd", 450}, {"ab[delay,200]cd", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value element = Typeset(c.text);
        const double n = CharacterCount(element);
        const Value typist = TypingIn(1, 1);
        // The first two draws bring the head to 2; the third meets the delay at position 2 and
        // leaves the head there.
        DrawFrames(element, typist, 3);
        EXPECT_EQ(Head(typist), 2);
        EXPECT_TRUE(bool(Get(typist, n___delay_paused)));
        // The state is the head over n + 1, not over n: with n at 5 and the head at 2 it is 2/6.
        EXPECT_NEAR(Method(typist, n_get_state).ToReal(), 2 / (n + 1), 1e-12);
        // A wait of exactly the delay's length is not enough. The head stays at 2 until the clock
        // is one more millisecond on.
        AdvanceMilliseconds(c.wait);
        DrawFrames(element, typist);
        EXPECT_EQ(Head(typist), 2);
        AdvanceMilliseconds(1);
        DrawFrames(element, typist);
        EXPECT_FALSE(bool(Get(typist, n___delay_paused)));
        // The index moves by two, one head and tail pair. The old pair is left closed at 2, 2, its
        // tail having caught up with the head during the wait.
        EXPECT_EQ(Get(typist, n___window_index).ToReal(), 2);
        // The new window opened at the head with its tail a smoothness behind; the tick then moved
        // both on.
        EXPECT_EQ(Windows(typist), (std::vector<double>{2, 2, 3, 2, -1, -1}));
    }
}

TEST_F(TypistTick, IgnoringDelaysSkipsThemAndEndsOneThatRuns)
{
    const Value element = Typeset("ab[delay]cd");
    const Value ignoring = TypingIn(1);
    Method(ignoring, n_ignore_delay);
    DrawFrames(element, ignoring, 4);
    EXPECT_EQ(Head(ignoring), 4);
    // An ignored delay opens no new window, so the whole page is typed in the first pair.
    EXPECT_EQ(Get(ignoring, n___window_index).ToReal(), 0);

    const Value typist = TypingIn(1);
    DrawFrames(element, typist, 3);
    ASSERT_TRUE(bool(Get(typist, n___delay_paused)));
    Method(typist, n_ignore_delay);
    // The clock has not moved since the delay began, so it is the call to ignore_delay that ends
    // the wait, and the same draw takes the head from 2 to 3.
    DrawFrames(element, typist);
    EXPECT_FALSE(bool(Get(typist, n___delay_paused)));
    EXPECT_EQ(Head(typist), 3);
}

TEST_F(TypistTick, APauseAtThePagesEndIsIgnoredUnlessAnotherEventFollows)
{
    struct Case {
        const char* text;
        bool paused;
        Lines lines;
    };
    // The pause is dropped, with a warning, when it is the last event at the end of the page. A
    // [ping] after it at the same position is enough for it to hold, and in mid-page it holds as
    // usual.
    const Case cases[] = {
        {"abcd[pause]", false, {TypesetTrace("Warning! Ignoring [pause] command before the end of a page")}},
        {"abcd[pause][ping]", true, {}},
        {"ab[pause]cd", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value element = Typeset(c.text);
        const Value typist = TypingIn(0.5);
        // Throws away what building the element logged, so that the comparison below sees only
        // lines from the draws.
        TakeLines();
        // Twenty draws at 0.5 are worth ten characters, enough to run past the end of these texts
        // if nothing pauses them.
        DrawFrames(element, typist, 20);
        EXPECT_EQ(bool(Method(typist, n_get_paused)), c.paused);
        EXPECT_EQ(TakeLines(), c.lines);
    }
}

TEST_F(TypistTick, ASkipReachesTheRestPastPausesAndDelaysAndSetsTheTails)
{
    const Value element = Typeset("ab[pause]cd[delay]e[ping]f");
    const int32_t n = CharacterCount(element);
    const Value typist = TypingIn(1, 3);
    Method(typist, n_skip);
    DrawFrames(element, typist);
    EXPECT_EQ(Head(typist), n);
    // Without the skip the tail would trail by the smoothness of 3; a skip brings it to the end
    // together with the head.
    EXPECT_EQ(Windows(typist)[1], n);
    EXPECT_FALSE(bool(Method(typist, n_get_paused)));
    EXPECT_FALSE(bool(Get(typist, n___delay_paused)));
    // Skipping does not silence anything: the one draw still runs the callback for each character
    // in order, with the event at 5 between characters 5 and 6.
    Lines expected = Characters(1, 5);
    expected.push_back("event at 5:");
    expected.push_back("char 6");
    EXPECT_EQ(TakeCallbacks(), expected);
    EXPECT_EQ(Method(typist, n_get_state).ToReal(), 1);
}

TEST_F(TypistTick, ASkipWhilePausedOrDelayedMovesOnlyTheTailsUntilTypingGoesOn)
{
    struct Case {
        const char* text;
        bool delay;
    };
    const Case cases[] = {{"ab[pause]cdef", false}, {"ab[delay]cdef", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value element = Typeset(c.text);
        const int32_t n = CharacterCount(element);
        const Value typist = TypingIn(1, 3);
        DrawFrames(element, typist, 3);
        ASSERT_EQ(Head(typist), 2);
        Method(typist, n_skip);
        DrawFrames(element, typist);
        // Before the skip the tail was still behind the head at 2. The skip closes that pair at 2,
        // 2 but does not lift the pause or delay, and the unused entries keep minus the
        // smoothness, -3.
        EXPECT_EQ(Windows(typist), (std::vector<double>{2, 2, -3, -3, -3, -3}));
        // The two cases are released differently: a delay by the clock, one millisecond past its
        // default of 450, and a pause only by unpause. The pending skip then fills the second pair
        // with n at once.
        if (c.delay)
            AdvanceMilliseconds(451);
        else
            Method(typist, n_unpause);
        DrawFrames(element, typist);
        EXPECT_EQ(Head(typist), n);
        EXPECT_EQ(Windows(typist), (std::vector<double>{2, 2, double(n), double(n), -3, -3}));
    }
}

TEST_F(TypistTick, ASkipAskedBeforeTheFirstDrawSurvivesItsRestart)
{
    const Value element = Typeset("ab[pause]cd");
    const int32_t n = CharacterCount(element);
    const Value typist = TypingIn(1);
    Method(typist, n_skip);
    // The first draw binds the typist to the element and restarts it. The skip has to outlive that
    // restart, or the head would be at 1 here instead of n.
    DrawFrames(element, typist);
    EXPECT_EQ(Head(typist), n);
    EXPECT_TRUE(bool(Method(typist, n_get_skip)));
    EXPECT_TRUE(Get(Method(typist, n_get_text_element), n_ref) == element);

    // A skip already drawn does not carry over to another element.
    const Value another = Typeset("ef");
    DrawFrames(another, typist);
    EXPECT_FALSE(bool(Method(typist, n_get_skip)));
    EXPECT_EQ(Head(typist), 1);
}

TEST_F(TypistTick, AnotherPageStartsTheRevealAgain)
{
    const Value element = Typeset("abc[/page]defg");
    const Value typist = TypingIn(1);
    DrawFrames(element, typist, 3);
    EXPECT_EQ(Head(typist), 3);
    Method(element, n_page, Real(1));
    DrawFrames(element, typist);
    EXPECT_EQ(Head(typist), 1);
    EXPECT_EQ(Get(typist, n___last_page).ToReal(), 1);
    // Three draws on the first page log characters 1 and 2. The draw on the second page adds
    // nothing, because a restarted reveal handles position 0 first and that has no callback.
    EXPECT_EQ(TakeCallbacks(), Characters(1, 2));
}

TEST_F(TypistTick, TypingOutMovesTheHeadAloneAndASkipEndsItAtOnce)
{
    const Value element = Typeset("ab[ping]cd");
    const int32_t n = CharacterCount(element);
    const Value typist = NewTypist();
    Method(typist, n_function_per_char, PerCharacterCallback());
    Method(typist, n_sound, Real(0), Real(0), Real(1), Real(1));
    Method(typist, n_out, Real(1), Real(2));
    DrawFrames(element, typist, 2);
    // The head is at 2 after two draws and the tail the smoothness of 2 behind it, at 0.
    EXPECT_EQ(Windows(typist), (std::vector<double>{2, 0, -2, -2, -2, -2}));
    Method(typist, n_skip);
    DrawFrames(element, typist);
    EXPECT_EQ(Windows(typist), (std::vector<double>{double(n), double(n), -2, -2, -2, -2}));
    // A finished typing out gives state 2, where a finished typing in gives 1. The callback and
    // sound set above and the [ping] in the text stay silent throughout.
    EXPECT_EQ(Method(typist, n_get_state).ToReal(), 2);
    EXPECT_EQ(TakeCallbacks(), Lines{});
    EXPECT_EQ(TakeSounds(), Lines{});
}

TEST_F(TypistTick, APagePastTheModelsLastIsAModelWithoutPages)
{
    const Value element = Typeset("abc");
    const Value typist = TypingIn(1);
    DrawFrames(element, typist);
    // The model was rebuilt with fewer pages than the page the element and the typist hold.
    Set(element, n___page, Real(2));
    NextFrame();
    // The tick is called directly, without a draw. NextFrame has to come before it, since a typist
    // advances once per library frame.
    EXPECT_EQ(ErrorOf([&] { Method(typist, n___tick, element, Object(GlobalObject)); }), "(no error)");
    EXPECT_EQ(Head(typist), 0);
    // With no characters to type, the head falls back to 0 and the reveal counts as complete.
    EXPECT_EQ(Method(typist, n_get_state).ToReal(), 1);
}

TEST_F(TypistTick, SoundEventsTooShortOrNamingNoSoundAreLeftOutWithAWarning)
{
    for (const char* name :
         {"__typeset_typist_sound__", "__typeset_typist_sound_per_char__", "__typeset_audio_playback__"})
        Run(twl_Script_typeset_typists_add_event, String(name), EventCallback());
    struct Case {
        const char* text;
        std::string warning;
    };
    const Case cases[] = {
        {"a[__typeset_typist_sound__,snd_blip]b", "Warning! Event [__typeset_typist_sound__] has too few arguments"},
        {"a[__typeset_typist_sound_per_char__,snd_blip]b",
         "Warning! Event [__typeset_typist_sound_per_char__] has too few arguments"},
        {"a[typistSound,snd_none,30,1,1]b", "Warning! Sound snd_none not found"},
        {"a[typistSoundPerChar,snd_none,1,1]b", "Warning! Sound snd_none not found"},
        {"a[__typeset_audio_playback__,snd_none]b", "Warning! Sound snd_none not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Value element = Typeset(c.text);
        const Value typist = TypingIn(1);
        TakeLines();
        DrawFrames(element, typist, 3);
        // A bad event costs one warning and nothing else: no typing sound is set, nothing plays,
        // and the head still reaches 3 in three draws.
        EXPECT_EQ(TakeLines(), Lines{TypesetTrace(c.warning)});
        EXPECT_TRUE(Get(typist, n___sound_array).IsUndefined());
        EXPECT_EQ(TakeSounds(), Lines{});
        EXPECT_EQ(Head(typist), 3);
    }
}

TEST_F(TypistTick, SoundEventsSetTheTypingSoundAndPlayOnce)
{
    const Value element = Typeset("a[typistSoundPerChar,snd_blip,1.5,1.5]b[snd_blip]c[typistSound,snd_blip,30,2,2]d");
    const Value typist = TypingIn(1);
    DrawFrames(element, typist, 2);
    EXPECT_TRUE(bool(Get(typist, n___sound_per_char)));
    // The index is looked up by name, so the expected lines do not depend on where the sound
    // stands among the assets.
    const std::string blip = std::to_string(int(Run(f_asset_get_index, "snd_blip"_s).ToReal()));
    EXPECT_EQ(TakeSounds(), (Lines{"play " + blip + " priority 0", "pitch 1.5"}));
    DrawFrames(element, typist);
    // The third draw handles position 2. Its [snd_blip] event plays first, at priority 1 and with
    // no pitch call, then the typing sound at priority 0. The clock has not moved since the last
    // typing sound, so in per-character mode that one need not be over.
    EXPECT_EQ(TakeSounds(), (Lines{"play " + blip + " priority 1", "play " + blip + " priority 0", "pitch 1.5"}));
    // One sound after the other: the next starts once the last one's half second is over.
    AdvanceMilliseconds(500);
    DrawFrames(element, typist);
    EXPECT_FALSE(bool(Get(typist, n___sound_per_char)));
    EXPECT_EQ(Get(typist, n___sound_overlap).ToReal(), 30);
    EXPECT_EQ(TakeSounds(), (Lines{"play " + blip + " priority 0", "pitch 2"}));
}

} // namespace
