// The verb state, tick by tick on a fake library clock: presses and releases with their times,
// double and long presses, the first press before tick 11, the momentary-to-toggle and cooldown
// options (alone, together, not for chords and combos), consumption and verb groups, the quick
// press from the raw history and the history's clearing.

#include "PlayerTestSupport.h"

#include <algorithm>

using namespace twl;
using namespace inputlib;

namespace {

// The library's current time, kept far from the tick numbers so that a last input time can't be
// mistaken for a tick.
constexpr double kCurrentTime = 5000;

TWL_NAME(verb_state_test_owner);
TWL_FUNCTION(game_set_speed);

// Each test drives a state directly, without a player's own loop. All states made here share one
// owner, whose __last_input_time shows whether a tick counted as input.
class VerbState : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The owner has to exist before NewState runs, which stores it in the state's __player.
        m_owner = Struct({});
        SetGlobal(n_verb_state_test_owner, m_owner); // held where the collector sees it
        m_state = NewState(0);
        SetGlobal(n___input_current_time, Real(kCurrentTime));
    }
    // Type 0 is the plain verb; 1 and 2 are the types that ignore the toggle and cooldown options.
    // The name is "select" for each, the key under which Toggle and Cooldown enter their options.
    Value NewState(int64_t type)
    {
        const Value state = New(twl_Script___input_class_verb_state, Caller(), nullptr);
        Set(state, n___player, m_owner);
        Set(state, n_name, "select"_s);
        Set(state, n_type, Int64(type));
        SetByName(GetGlobal(n___input_all_verb_dict), "states"_s, state);
        return state;
    }
    // One library tick at time t, as the player runs it: cleared, given this tick's reading as the
    // source step writes it (a digital value, raw the same), ticked; the flags true afterwards.
    std::string Tick(const Value& state, double t, double value)
    {
        // The order matters: the clock is set first because the tick stamps its times from it, the
        // last tick's flags are cleared next, and the reading is written before the tick that
        // turns it into flags.
        SetGlobal(n___input_frame, Real(t));
        Do(state, n___clear);
        Set(state, n_value, Real(value));
        Set(state, n_raw, Real(value));
        Set(state, n_analogue, Bool(false));
        Set(state, n_raw_analogue, Bool(false));
        Do(state, n_tick);
        return Flags(state);
    }
    std::string Tick(double t, double value) { return Tick(m_state, t, value); }
    // An analogue tick: raw as read, value rescaled between the thresholds 0.3 and 0.95.
    std::string AnalogueTick(double t, double raw)
    {
        SetGlobal(n___input_frame, Real(t));
        Do(m_state, n___clear);
        // Raw 0.5 becomes 0.2 / 0.65, about 0.31. Raw 0.1 would be negative and is clamped to 0,
        // and raw 1.0 would be about 1.08 and is clamped to 1.
        const double value = std::clamp((raw - 0.3) / (0.95 - 0.3), 0.0, 1.0);
        Set(m_state, n_value, Real(value));
        Set(m_state, n_raw, Real(raw));
        Set(m_state, n_analogue, Bool(true));
        Set(m_state, n_raw_analogue, Bool(true));
        Set(m_state, n_min_threshold, Real(0.3));
        Set(m_state, n_max_threshold, Real(0.95));
        Do(m_state, n_tick);
        return Flags(m_state);
    }
    // The names come out in the order of this table, not in the order they were set, so expected
    // texts must keep it: "release" before "long_release", and "__inactive" last. "-" stands for
    // no flag at all.
    static std::string Flags(const Value& state)
    {
        static const Name* const kFlags[] = {&n_press,        &n_held,           &n_release,    &n_double_press,
                                             &n_double_held,  &n_double_release, &n_long_press, &n_long_held,
                                             &n_long_release, &n___quick_press,  &n___inactive};
        std::string flags;
        for (const Name* flag : kFlags) {
            if (!bool(Get(state, *flag))) continue;
            if (!flags.empty()) flags += " ";
            flags += flag->Text();
        }
        return flags.empty() ? "-" : flags;
    }
    // Reads m_state only; a state that a test keeps in a local variable needs its own Get.
    double Time(const Name& member) const { return Get(m_state, member).ToReal(); }
    std::string History() const
    {
        // The newest reading comes first: after raw 0.5 and then 0.7 the text is "0.70 0.50 0 0".
        const Value history = Get(m_state, n___raw_history_array);
        std::string text;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, history).ToInt32(); ++i)
            text += (i ? " " : "") + history.At(i).ToText();
        return text;
    }
    // The accessibility options on for "select".
    static void Toggle()
    {
        // An option takes effect through two entries, the global switch and the verb's own entry
        // in the dictionary, so both are set.
        SetGlobal(n___input_toggle_momentary_state, Bool(true));
        SetByName(GetGlobal(n___input_toggle_momentary_dict), "select"_s, Bool(true));
    }
    static void Cooldown()
    {
        SetGlobal(n___input_cooldown_state, Bool(true));
        SetByName(GetGlobal(n___input_cooldown_dict), "select"_s, Bool(true));
    }
    // What input_consume leaves on a verb state.
    void Consume()
    {
        Set(m_state, n___consumed, Bool(true));
        Set(m_state, n_previous_held, Bool(true));
        Set(m_state, n___inactive, Bool(true));
        Set(m_state, n___toggle_state, Bool(false));
    }

    struct Step {
        double t;
        double value;
        const char* flags;
    };
    // The steps run on one state, so each builds on those before it. Ticks missing from the list
    // are not played: from 103 to 120 the clock simply jumps.
    void Play(const Value& state, std::initializer_list<Step> steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(int(step.t)) + " <- " + std::to_string(step.value));
            EXPECT_EQ(Tick(state, step.t, step.value), step.flags);
        }
    }
    void Play(std::initializer_list<Step> steps) { Play(m_state, steps); }

    Value m_owner;
    Value m_state;
};

TEST_F(VerbState, ANewStateHoldsTheInitialMembersInOrder)
{
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, m_state);
    ASSERT_EQ(Call(f_array_length, nullptr, nullptr, names).ToInt32(), 41) << "the methods are shared, not members";
    // Straight from the constructor, without the owner, name and type that NewState writes, so
    // those members still read undefined.
    const Value fresh = New(twl_Script___input_class_verb_state, Caller(), nullptr);
    Lines members;
    for (const char* name : {"name", "type", "__player", "__inactive", "force_value", "previous_held", "press_time",
                             "max_threshold", "min_threshold", "__toggle_state", "__raw_history_array"})
        members.push_back(std::string(name) + "=" + GetByName(fresh, String(name)).ToText());
    EXPECT_EQ(members, (Lines{"name=undefined", "type=undefined", "__player=undefined", "__inactive=0",
                              "force_value=undefined", "previous_held=0", "press_time=-1", "max_threshold=1",
                              "min_threshold=0", "__toggle_state=0", "__raw_history_array=[ 0,0,0,0 ]"}));
    // Both histories hold four zeros at this point, so the comparison tells the arrays apart by
    // identity and not by content.
    EXPECT_FALSE(Get(fresh, n___raw_history_array) == Get(m_state, n___raw_history_array))
        << "each state its own history";
}

TEST_F(VerbState, APressAndAReleaseOnConsecutiveTicks)
{
    // The held time stays at 100 afterwards because the release tick no longer counts as held.
    Play({{99, 0, "-"}, {100, 1, "press held"}, {101, 0, "release"}, {102, 0, "-"}});
    EXPECT_EQ(Time(n_press_time), 100);
    EXPECT_EQ(Time(n_release_time), 101);
    EXPECT_EQ(Time(n_held_time), 100);
    EXPECT_TRUE(Get(m_owner, n___last_input_time) == Real(kCurrentTime)) << "held, the player had input";
    Play({{103, 0.00001, "-"}}); // within the epsilon of 0: not above it
}

TEST_F(VerbState, ADoublePressIsASecondPressLessThanTwelveTicksAfterTheFirst)
{
    struct Case {
        double second;
        const char* flags;
    };
    // The gap is counted from press to press, not from the release: 111 - 100 = 11 is below 12,
    // while 112 - 100 = 12 is not. Each case gets a new state so that no press time carries over.
    for (const Case& c : {Case{111, "press held double_press double_held"}, Case{112, "press held"}}) {
        SCOPED_TRACE(c.second);
        const Value state = NewState(0);
        Play(state, {{100, 1, "press held"}, {101, 0, "release"}});
        EXPECT_EQ(Tick(state, c.second, 1), c.flags);
    }
}

TEST_F(VerbState, AFirstPressBeforeTickElevenIsNoDoublePress)
{
    // The press time starts at -1, and 5 - (-1) = 6 would be below 12, so without a special case
    // the very first press would count as a double one. The press at 7 has a real one before it, 7
    // - 5 = 2, and does count.
    Play({{5, 1, "press held"}, {6, 0, "release"}, {7, 1, "press held double_press double_held"}});
    EXPECT_EQ(Time(n_double_press_time), 7);
}

TEST_F(VerbState, ALongPressComesElevenTicksAfterThePress)
{
    // The press at 100 leaves 110 - 100 = 10 ticks at the end of the loop, still too few; at 111
    // the difference is 11 and the long press begins.
    Tick(100, 1);
    for (double t = 101; t <= 110; ++t) EXPECT_EQ(Tick(t, 1), "held") << t;
    EXPECT_EQ(Tick(111, 1), "held long_press long_held");
    EXPECT_EQ(Time(n_long_press_time), 111);
    EXPECT_EQ(Tick(112, 1), "held long_held");
    EXPECT_EQ(Time(n_long_held_time), 112) << "it follows every held tick";
    EXPECT_EQ(Time(n_long_press_time), 111);
    EXPECT_EQ(Tick(113, 0), "release long_release");
    EXPECT_EQ(Time(n_long_release_time), 113);
    EXPECT_EQ(Tick(114, 1), "press held") << "a new press counts again";
}

TEST_F(VerbState, ADoublePressHeldLongEndsBothOnOneRelease)
{
    // The long press counts from the second press: nothing happens at 111, eleven ticks after the
    // first, and it comes at 116 = 105 + 11.
    Play({{100, 1, "press held"}, {101, 0, "release"}, {105, 1, "press held double_press double_held"}});
    for (double t = 106; t <= 115; ++t) EXPECT_EQ(Tick(t, 1), "held double_held") << t;
    EXPECT_EQ(Tick(116, 1), "held double_held long_press long_held");
    EXPECT_EQ(Time(n_double_held_time), 116);
    EXPECT_EQ(Tick(117, 0), "release double_release long_release");
    EXPECT_EQ(Time(n_double_release_time), 117);
}

TEST_F(VerbState, MomentaryToToggleFlipsOnARiseAboveOneTenth)
{
    Toggle();
    // The rise at 11 switches the toggle on, and holding at 12 is no new rise, so the verb is
    // still held at 13 with the input let go. The rise at 14 switches it off. At 16 the reading is
    // 0.1, which is not above the limit; 0.2 at 18 is, and 18 - 11 = 7 makes it a double press.
    Play({{10, 0, "-"},
          {11, 1, "press held"},
          {12, 1, "held"},
          {13, 0, "held"},
          {14, 1, "release"},
          {15, 0, "-"},
          {16, 0.1, "-"},
          {17, 0, "-"},
          {18, 0.2, "press held double_press double_held"}});
    // The reading was 0.2, but while toggled on the state shows a full 1.
    EXPECT_TRUE(Get(m_state, n_raw) == Real(1));
    // The clock moves on and the next reading is 0, so the owner's time can only follow because
    // the toggle keeps the verb held.
    SetGlobal(n___input_current_time, Real(kCurrentTime + 7));
    Tick(19, 0);
    EXPECT_TRUE(Get(m_owner, n___last_input_time) == Real(kCurrentTime + 7)) << "toggled on, input every tick";
}

TEST_F(VerbState, ACooldownBlocksHalfASecondAfterARealRelease)
{
    // Half a second is counted in ticks of the game speed: at 60 it is 30 ticks, so a release at 6
    // blocks presses up to 35 and lets 36 through. The speed is set here so that these numbers
    // hold.
    Call(f_game_set_speed, nullptr, nullptr, Real(60), Real(0));
    ASSERT_TRUE(Call(f_game_get_speed, nullptr, nullptr, Real(0)) == Real(60));
    Cooldown();
    Play({{5, 1, "press held"}, {6, 0, "release"}});
    EXPECT_EQ(Tick(35, 1), "-") << "r + 29";
    // A blocked press also takes the reading away from the value, so scripts that read the value
    // see no input either.
    EXPECT_TRUE(Get(m_state, n_value) == Real(0));
    EXPECT_EQ(Tick(36, 1), "press held") << "r + 30";
}

TEST_F(VerbState, ToggleAndCooldownTogetherTheCooldownWins)
{
    Call(f_game_set_speed, nullptr, nullptr, Real(60), Real(0));
    Toggle();
    Cooldown();
    // The rise at 102 switches the toggle off and gives the release that the cooldown counts from.
    // The rise at 104 switches it on again unseen, until 102 + 30 = 132, where the press appears
    // although the input reads 0.
    Play({{100, 1, "press held"}, {101, 0, "held"}, {102, 1, "release"}, {103, 0, "-"}});
    EXPECT_EQ(Tick(104, 1), "-") << "toggled on, yet cooled down";
    EXPECT_TRUE(Get(m_state, n___toggle_state) == Bool(true));
    EXPECT_EQ(Tick(132, 0), "press held") << "r + 30: the toggle shows again";
}

TEST_F(VerbState, ChordsAndCombosIgnoreBothOptions)
{
    Toggle();
    Cooldown();
    for (int64_t type : {1, 2}) {
        SCOPED_TRACE(type);
        // The state is named "select" and both options are on for that name, so only its type can
        // make it ignore them.
        const Value state = NewState(type);
        // Released while toggled would hold it; pressed right after a release would be cooled down.
        Play(state, {{100, 1, "press held"},
                     {101, 0, "release"},
                     {102, 1, "press held double_press double_held"},
                     {103, 0, "release double_release"}});
    }
}

TEST_F(VerbState, AVerbConsumedWhileHeldIsReleasedInactiveAndPressedActive)
{
    Tick(100, 1);
    Consume();
    // The verb was held already, so consuming it gives no second press at 101. __inactive lasts as
    // long as the input stays down and through the release at 103; the press at 120 is active, and
    // at 20 ticks after the first it is not a double one.
    Play({{101, 1, "held __inactive"},
          {102, 1, "held __inactive"},
          {103, 0, "release __inactive"},
          {120, 1, "press held"}});
}

TEST_F(VerbState, AVerbConsumedWhileNotHeldIsReleasedOnTheNextTick)
{
    // Consume sets previous_held on a verb that was never pressed, so the next tick sees held turn
    // into not held and reports a release. __inactive stays through the idle tick 101 and is gone
    // with the press at 102.
    Consume();
    Play({{100, 0, "release __inactive"}, {101, 0, "__inactive"}, {102, 1, "press held"}});
}

TEST_F(VerbState, AVerbOfAGroupSwitchedOffStaysInactive)
{
    Tick(100, 1);
    // The same three flags that switching a group off leaves on its verbs. Unlike a consumed verb,
    // this one stays inactive even for a new press, at 130, because the group flag is still set.
    Set(m_state, n___group_inactive, Bool(true));
    Set(m_state, n_previous_held, Bool(true));
    Set(m_state, n___inactive, Bool(true));
    Play({{101, 0, "release __inactive"}, {130, 1, "press held __inactive"}});
    // The verb was never consumed, so once the group flag is off it becomes active on the very
    // next tick, with the input still down.
    Set(m_state, n___group_inactive, Bool(false));
    Play({{131, 1, "held"}});
}

TEST_F(VerbState, AQuickPressFromTheHistoryAndASlowPushWithout)
{
    // The quick press comes at 102, one tick after the ordinary press, since it is judged from the
    // full push and the older readings behind it, not from the press itself.
    EXPECT_EQ(AnalogueTick(100, 0.1), "-");
    EXPECT_EQ(AnalogueTick(101, 0.5), "press held");
    EXPECT_EQ(AnalogueTick(102, 1.0), "held __quick_press") << "entry 2, 0.1, lies at or below 0.3";
    EXPECT_EQ(Time(n___quick_press_time), 102);
    EXPECT_EQ(History(), "1 0.50 0.10 0");

    const Value slow = m_state;
    // AnalogueTick and History work on m_state, so the new state takes its place for the slow push
    // and the first one is put back afterwards.
    m_state = NewState(0);
    for (double t = 200; t < 203; ++t) AnalogueTick(t, 0.4 + (t - 200) * 0.1);
    EXPECT_EQ(AnalogueTick(203, 1.0), "held") << "0.6, 0.5, 0.4: every earlier entry above 0.3";
    EXPECT_EQ(History(), "1 0.60 0.50 0.40");
    m_state = slow;
}

TEST_F(VerbState, TurningDigitalClearsTheHistoryWhichThenStays)
{
    AnalogueTick(100, 0.5);
    AnalogueTick(101, 0.7);
    const Value before = Get(m_state, n___raw_history_array);
    EXPECT_EQ(History(), "0.70 0.50 0 0");
    // The first digital tick after analogue ones replaces the history with a new array of zeros.
    // Anything that kept the earlier array still has the old readings.
    Tick(102, 1);
    EXPECT_EQ(History(), "0 0 0 0");
    EXPECT_FALSE(Get(m_state, n___raw_history_array) == before) << "a new array";
    const Value cleared = Get(m_state, n___raw_history_array);
    // The reading of 1 here would show as the first entry if digital ticks were recorded; both the
    // array and its zeros stay as they are.
    Tick(103, 1);
    Tick(104, 0);
    EXPECT_TRUE(Get(m_state, n___raw_history_array) == cleared) << "not updated while digital";
    EXPECT_EQ(History(), "0 0 0 0");
}

TEST_F(VerbState, BecomingInactiveClearsTheHistory)
{
    AnalogueTick(100, 0.5);
    // Only __consumed is set, so it is the tick itself that turns the verb inactive, and that
    // change clears the history. The 0.7 read on the same tick is not kept, while 0.8 on the next
    // one is entered as usual although the verb is still consumed.
    Set(m_state, n___consumed, Bool(true));
    AnalogueTick(101, 0.7);
    EXPECT_EQ(History(), "0 0 0 0");
    AnalogueTick(102, 0.8);
    EXPECT_EQ(History(), "0.80 0 0 0") << "cleared once, on the tick it became inactive";
}

} // namespace
