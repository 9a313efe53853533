// The vibration functions as a game uses them, heard through player 0's mixer and gamepad mix by
// mix: the constant, pulse, curve and envelope makers with their limits, the player-index checks,
// the pause (frozen, refused and forced events, every player at once), the strength and stop.

#include "PlayerTestSupport.h"

#include <cmath>
#include <functional>

#include "inputlib/haptics/InputHapticsInternal.h"
#include "lib/AnimCurve.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_FUNCTION(animcurve_destroy);

// Two players get a gamepad each, so a test can change one and check that the other stays as it
// was. What is heard is read from the gamepad log, not from the event objects.
class VibrationMix : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ConnectPads(2);
        SetGlobal(n___input_gamepads, Call(f_array_create, nullptr, nullptr, Real(12), Undefined()));
        for (int p = 0; p < 2; ++p) {
            PutGamepad(p);
            Do(Player(p), n___source_add, GamepadSource(p));
            Set(Player(p), n___connected, Bool(true));
        }
        // Drops what the setup itself logged; otherwise it could turn up in the first call of
        // Mixes or in the first check of the trace lines.
        TakeGamepadLog();
        NewLines();
    }
    void TearDown() override
    {
        for (const Value& curve : m_curves) Call(f_animcurve_destroy, nullptr, nullptr, curve);
        PlayerTest::TearDown();
    }
    // A curve asset with one linear channel per list of (x, value).
    Value Curve(const std::vector<std::vector<std::pair<float, float>>>& channels)
    {
        CAnimCurve* curve = AnimCurve_Create();
        std::vector<CAnimCurveChannel*> made;
        for (const auto& points : channels) {
            auto* channel = new CAnimCurveChannel();
            std::vector<CCurvePoint*> list;
            for (const auto& [x, value] : points) {
                auto* point = new CCurvePoint();
                point->m_posx = x;
                point->m_value = value;
                list.push_back(point);
            }
            channel->SetPoints(std::move(list));
            made.push_back(channel);
        }
        curve->SetChannels(std::move(made));
        // Keeps the plain slot index, so input_vibrate_curve is given an index here and not a
        // curve value. TearDown destroys the curves through the same numbers.
        m_curves.push_back(Real(curve->m_slotIndex));
        return m_curves.back();
    }
    static int32_t EventCount(int player)
    {
        return Call(f_array_length, nullptr, nullptr, Get(Player(player), n___vibration_event_array)).ToInt32();
    }
    // "<left> <right> [<events left>]" as player 0's gamepad receives them, one line per mix.
    static Lines Mixes(int count)
    {
        Lines lines;
        for (int i = 0; i < count; ++i) {
            // Only player 0's mixer is run, so the prefix is cut off by its length without looking
            // at the player number. The event count is read after the mix, so the last audible mix
            // of an event already shows it gone: a constant of 3 frames gives [1], [1], [0].
            CallMember(Player(0), n___tick_vibration, nullptr);
            for (const std::string& line : TakeGamepadLog())
                lines.push_back(line.substr(std::string("vibration 0 ").size()) + " [" + std::to_string(EventCount(0)) +
                                "]");
        }
        return lines;
    }
    static Lines Repeat(const std::string& line, int count) { return Lines(size_t(count), line); }
    static Lines Joined(std::initializer_list<Lines> parts)
    {
        Lines all;
        for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    std::vector<Value> m_curves;
};

TEST_F(VibrationMix, EachMakerIsHeardMixByMixWithinItsLimits)
{
    const Value ramp = Curve({{{0, 0}, {1, 1}}});
    const Value split = Curve({{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}});
    struct Case {
        const char* name;
        std::function<void()> start;
        Lines mixes;
    };
    const auto constant = [&](double strength, double pan, double duration) {
        // The returned function copies the numbers because it runs later, from the case table,
        // when these parameters no longer exist.
        return [=, this] { Run(twl_Script_input_vibrate_constant, Real(strength), Real(pan), Real(duration)); };
    };
    const auto adsr = [&](double strength, double level, double pan, double a, double d, double s, double r) {
        return [=, this] {
            Run(twl_Script_input_vibrate_adsr, Real(strength), Real(level), Real(pan), Real(a), Real(d), Real(s),
                Real(r));
        };
    };
    // The limits apply to each event's arguments and not to the sum, so 0.8 + 0.5 is heard as
    // 1.30. An envelope with four lengths of 2 leaves the array on the ninth mix, not the eighth,
    // and one with four lengths of 0 still takes four mixes. The sustain level is a share of the
    // strength: 0.6 * 0.5 = 0.30.
    const Case cases[] = {
        {"a constant of no duration is heard once", constant(1, 0, 0), {"1 1 [0]", "0 0 [0]"}},
        {"a constant of 3 frames", constant(0.5, 0, 3), {"0.50 0.50 [1]", "0.50 0.50 [1]", "0.50 0.50 [0]", "0 0 [0]"}},
        {"strength 2 is 1", constant(2, 0, 1), {"1 1 [0]"}},
        {"strength -1 is 0, and the silent event lasts", constant(-1, 0, 2), {"0 0 [1]", "0 0 [0]"}},
        {"duration -5 is 0", constant(1, 0, -5), {"1 1 [0]", "0 0 [0]"}},
        {"pan 2 is 1: the right motor only", constant(1, 2, 1), {"0 1 [0]"}},
        {"pan 0.5 at 0.8", constant(0.8, 0.5, 1), {"0.40 0.80 [0]"}},
        {"two events add up, unlimited",
         [&] {
             constant(0.8, 0, 1)();
             constant(0.5, 0, 2)();
         },
         {"1.30 1.30 [1]", "0.50 0.50 [0]"}},
        {"a pulse of two repeats",
         [&] { Run(twl_Script_input_vibrate_pulse, Real(1), Real(0), Real(2), Real(6)); },
         {"1 1 [1]", "0.50 0.50 [1]", "0 0 [1]", "0.50 0.50 [1]", "1 1 [1]", "0.50 0.50 [0]", "0 0 [0]"}},
        {"a pulse of -1 repeats is one of none, its pan limited",
         [&] { Run(twl_Script_input_vibrate_pulse, Real(1), Real(-4), Real(-1), Real(4)); },
         {"0.15 0 [1]", "0 0 [1]", "0.15 0 [1]", "0.50 0 [0]"}},
        {"a curve of one channel",
         [&] { Run(twl_Script_input_vibrate_curve, Real(1), ramp, Real(0), Real(2)); },
         {"0.50 0.50 [1]", "1 1 [0]"}},
        {"a curve of two channels, its strength limited",
         [&] { Run(twl_Script_input_vibrate_curve, Real(3), split, Real(0), Real(2)); },
         {"0.50 0.50 [1]", "1 0 [0]"}},
        {"an envelope: attack, decay, sustain, release",
         adsr(1, 0.5, 0, 2, 2, 2, 2),
         {"0.50 0.50 [1]", "1 1 [1]", "1 1 [1]", "0.50 0.50 [1]", "0.50 0.50 [1]", "0.50 0.50 [1]", "0.50 0.50 [1]",
          "0 0 [1]", "0 0 [0]", "0 0 [0]"}},
        {"an envelope of no lengths",
         adsr(1, 0.25, 0, 0, 0, 0, 0),
         {"1 1 [1]", "0.25 0.25 [1]", "0.25 0.25 [1]", "0 0 [0]"}},
        {"an envelope panned left",
         adsr(0.6, 0.5, -1, 1, 1, 1, 1),
         {"0.60 0 [1]", "0.60 0 [1]", "0.30 0 [1]", "0.30 0 [1]", "0 0 [0]", "0 0 [0]"}},
        {"an envelope's pan -3 is -1, its attack -2 is 0, its sustain level 2 is 1",
         adsr(1, 2, -3, -2, 1, 0, 0),
         {"1 0 [1]", "1 0 [1]", "1 0 [1]", "0 0 [0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        // Runs as many mixes as the row has lines, so a row follows its event exactly as far as it
        // is written out.
        EXPECT_EQ(Mixes(int(c.mixes.size())), c.mixes);
        // Arguments outside their range are limited silently, so no trace line may appear.
        EXPECT_EQ(InputLines(NewLines()), Lines{});
        // Each row ends with no events left, so this matters when one fails: the checks above do
        // not stop the loop, and a leftover event would be added to the next row's mixes.
        Run(twl_Script_input_vibrate_stop);
    }
}

TEST_F(VibrationMix, EveryFunctionChecksItsPlayerIndexFirst)
{
    const Value ramp = Curve({{{0, 0}, {1, 1}}});
    struct Maker {
        const char* name;
        std::function<Value(const Value&)> call;
        int player; // whose array the call changes with index 1.5, or -1
    };
    // Each call takes the index as its last argument. Setting the pause is not in this table; the
    // pause test covers it, including the index that means every player.
    const Maker makers[] = {
        {"constant",
         [&](const Value& i) { return Run(twl_Script_input_vibrate_constant, Real(1), Real(0), Real(5), i); }, 1},
        {"pulse",
         [&](const Value& i) { return Run(twl_Script_input_vibrate_pulse, Real(1), Real(0), Real(1), Real(5), i); }, 1},
        {"curve",
         [&](const Value& i) { return Run(twl_Script_input_vibrate_curve, Real(1), ramp, Real(0), Real(5), i); }, 1},
        {"envelope",
         [&](const Value& i) {
             return Run(twl_Script_input_vibrate_adsr, Real(1), Real(1), Real(0), Real(1), Real(1), Real(1), Real(1),
                        i);
         },
         1},
        {"stop", [&](const Value& i) { return Run(twl_Script_input_vibrate_stop, i); }, -1},
        {"set strength", [&](const Value& i) { return Run(twl_Script_input_vibrate_set_strength, Real(0.5), i); }, -1},
        {"get strength", [&](const Value& i) { return Run(twl_Script_input_vibrate_get_strength, i); }, -1},
        {"get pause", [&](const Value& i) { return Run(twl_Script_input_vibrate_get_pause, i); }, -1},
    };
    const std::string tooLarge =
        "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";
    const std::pair<double, std::string> refused[] = {
        {-1, "Invalid player index provided (-1)"}, {-3, "Invalid player index provided (-3)"}, {4, tooLarge}};
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.name);
        // Gives player 0 one event to lose. No mix runs in this test, so the event cannot expire,
        // and its count changes only if a call adds or stops something.
        Run(twl_Script_input_vibrate_constant, Real(1), Real(0), Real(9), Real(0));
        for (const auto& [index, message] : refused) {
            SCOPED_TRACE(index);
            EXPECT_EQ(ErrorOf([&] { maker.call(Real(index)); }), InputError(message));
            EXPECT_EQ(EventCount(0), 1);
            EXPECT_EQ(EventCount(1), 0);
            // Shows that a refused "set strength" did not store its 0.5 on player 0 instead.
            EXPECT_TRUE(Get(Player(0), n___vibration_strength) == Real(1));
        }
        EXPECT_EQ(ErrorOf([&] { maker.call(Real(1.5)); }), "(no error)") << "1.5 is player 1";
        // Only the four makers add an event; the other functions carry -1 and skip this check.
        if (maker.player == 1) {
            EXPECT_EQ(EventCount(1), 1);
        }
        EXPECT_EQ(EventCount(0), 1);
        // Player 1 now holds a maker's event or a strength of 0.5, and the next row expects it
        // empty, so both are put back.
        Run(twl_Script_input_vibrate_stop, Real(1));
        Run(twl_Script_input_vibrate_set_strength, Real(1), Real(1));
        EXPECT_EQ(ErrorOf([&] { maker.call(Undefined()); }), "(no error)") << "undefined is player 0";
        // The undefined index made the call act on player 0, so that player is reset too before
        // the next row adds its one event.
        Run(twl_Script_input_vibrate_stop);
        Run(twl_Script_input_vibrate_set_strength, Real(1));
    }
    // No curve has index 9999. The error has to come before an event is added, which the count of
    // 0 below confirms, as player 0 was emptied at the end of the loop.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_vibrate_curve, Real(1), Real(9999), Real(0), Real(5)); }),
              InputError("Animation curve doesn't exist (9999)"));
    EXPECT_EQ(EventCount(0), 0);
}

TEST_F(VibrationMix, APauseFreezesRefusesAndLetsForcedEventsPlay)
{
    const std::string refusedTrace = InputTrace("Warning! New vibration event ignored, player 0 vibration is paused");
    // Four mixes of a 10-frame event, then paused for two.
    Run(twl_Script_input_vibrate_constant, Real(0.5), Real(0), Real(10));
    // Uses up 4 of the 10 frames, so 6 remain when the pause begins; the check after the resume
    // relies on that number.
    EXPECT_EQ(Mixes(4), Repeat("0.50 0.50 [1]", 4));
    EXPECT_TRUE(Run(twl_Script_input_vibrate_set_pause, Bool(true)).IsUndefined());
    EXPECT_TRUE(Run(twl_Script_input_vibrate_get_pause) == Bool(true));
    EXPECT_TRUE(Run(twl_Script_input_vibrate_get_pause, Real(1)) == Bool(false)) << "player 0 only";
    // Changed during the pause so that the forced event further down shows the scaling, 1 * 0.7 =
    // 0.70, while the frozen one stays at 0.
    Run(twl_Script_input_vibrate_set_strength, Real(0.7));
    EXPECT_EQ(Mixes(2), Repeat("0 0 [1]", 2)) << "frozen, whatever the strength";

    // One call leaves the force argument out and the other passes false; both are refused, with
    // one warning each.
    Run(twl_Script_input_vibrate_constant, Real(1), Real(0), Real(10));
    Run(twl_Script_input_vibrate_pulse, Real(1), Real(0), Real(1), Real(2), Real(0), Bool(false));
    EXPECT_EQ(InputLines(NewLines()), Lines(2, refusedTrace));
    // With force set the event is accepted without a warning. It is counted next to the frozen
    // one, so the mixes show [2], then [1] once its 2 frames are over.
    Run(twl_Script_input_vibrate_constant, Real(1), Real(0), Real(2), Real(0), Bool(true));
    EXPECT_EQ(InputLines(NewLines()), Lines{});
    EXPECT_EQ(Mixes(3), (Lines{"0.70 0.70 [2]", "0.70 0.70 [1]", "0 0 [1]"})) << "the forced one plays, scaled";

    Run(twl_Script_input_vibrate_set_pause, Bool(false));
    Run(twl_Script_input_vibrate_set_strength, Real(1));
    // The sixth mix removes the event: 4 + 6 = 10, so none of the mixes made during the pause
    // counted towards its duration.
    EXPECT_EQ(Mixes(7), Joined({Repeat("0.50 0.50 [1]", 5), {"0.50 0.50 [0]", "0 0 [0]"}}))
        << "the 6 frames it had left";

    // Takes any number of arguments so that the last row can call the function with none. They are
    // copied, because the call is made later, in the loop.
    const auto pause = [&](auto... args) {
        return [=, this] { return Run(twl_Script_input_vibrate_set_pause, args...); };
    };
    struct Case {
        const char* name;
        std::function<Value()> call;
        Value expected[4];
    };
    // The rows build on each other and nothing is reset between them: the 1 that the third row
    // stores for player 2 is still expected in the fourth. Reordering them changes the expected
    // values.
    const Case cases[] = {
        {"every player", pause(Bool(true), Real(kAll)), {Bool(true), Bool(true), Bool(true), Bool(true)}},
        {"every player resumed", pause(Bool(false), Real(kAll)), {Bool(false), Bool(false), Bool(false), Bool(false)}},
        {"a state stored as given", pause(Real(1), Real(2)), {Bool(false), Bool(false), Real(1), Bool(false)}},
        {"no arguments: undefined on player 0", pause(), {Undefined(), Bool(false), Real(1), Bool(false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call().IsUndefined());
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            const Value stored = Run(twl_Script_input_vibrate_get_pause, Real(p));
            // The types are compared as well as the values, so a stored real 1 cannot pass for
            // true. Undefined is then recognised by its own check instead of by ==.
            EXPECT_EQ(Call(f_typeof, nullptr, nullptr, stored).ToText(),
                      Call(f_typeof, nullptr, nullptr, c.expected[p]).ToText());
            EXPECT_TRUE(stored.IsUndefined() ? c.expected[p].IsUndefined() : stored == c.expected[p]);
        }
    }
    // Player 0's pause state is still undefined from the last row, and its strength is back at 1,
    // so an unforced event is accepted and heard in full.
    Run(twl_Script_input_vibrate_constant, Real(1), Real(0), Real(1));
    EXPECT_EQ(Mixes(1), Lines{"1 1 [0]"}) << "undefined counts as not paused";
}

TEST_F(VibrationMix, TheStrengthScalesTheSumAndStopEndsEverything)
{
    EXPECT_TRUE(Run(twl_Script_input_vibrate_get_strength) == Real(1)) << "a fresh player's";
    struct Case {
        const char* name;
        Value strength;
        const char* stored;
    };
    // The strength is held to 0..1 when it is stored, so the getter returns the limited number,
    // and NaN ends up as 0.
    const Case cases[] = {
        {"half", Real(0.5), "0.50"},
        {"1.5 is 1", Real(1.5), "1"},
        {"-0.2 is 0", Real(-0.2), "0"},
        {"NaN is 0", Real(std::nan("")), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_vibrate_set_strength, c.strength).IsUndefined());
        EXPECT_EQ(Run(twl_Script_input_vibrate_get_strength).ToText(), c.stored);
        EXPECT_EQ(Run(twl_Script_input_vibrate_get_strength, Real(1)).ToText(), "1") << "player 0 only";
    }
    Run(twl_Script_input_vibrate_set_strength, Real(0.5));
    Run(twl_Script_input_vibrate_constant, Real(0.4), Real(0), Real(5));
    Run(twl_Script_input_vibrate_constant, Real(0.6), Real(-1), Real(5), Real(0), Bool(true));
    // Left: (0.4 + 0.6) * 0.5 = 0.50. Right: the second event's pan of -1 silences it there,
    // leaving 0.4 * 0.5 = 0.20.
    EXPECT_EQ(Mixes(1), Lines{"0.50 0.20 [2]"}) << "the sums scaled, not each event";
    Run(twl_Script_input_vibrate_set_pause, Bool(true));
    // Stop works during a pause and ignores the force flag, so both events are gone by the next
    // mix.
    EXPECT_TRUE(Run(twl_Script_input_vibrate_stop).IsUndefined());
    EXPECT_EQ(Mixes(1), Lines{"0 0 [0]"}) << "forced and frozen events gone";
}

} // namespace
