// Numbers no later frame could use, through the public functions: cursor positions, limits and
// speeds that are NaN or infinite, a negative radius, key codes and gamepad controls outside what
// a device reports, thresholds that are NaN or infinite, and source modes that are none of the
// five. Each is refused with its message, nothing changes, and the next frame's tick runs clean.

#include "CursorTestSupport.h"

#include <cmath>
#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// State() reads player 0 only, so the calls that address all players are covered for the others by
// the finite-position check after the tick.
class RefusedNumbers : public CursorTest {
protected:
    // What a refused call must leave as it was: player 0's cursor, its axis thresholds, the modes.
    std::string State()
    {
        // Kept as text because NaN never equals itself: compared as numbers, an unchanged NaN
        // would look like a change. One axis is enough, since the threshold cases all use
        // gp_axislh. The previous source mode is read as a global beside the current one, so a
        // refused mode may not move either.
        return TextOf(Cursor(0)) + " | " + TextOf(Run(twl_Script_input_axis_threshold_get, Real(gp_axislh))) + " | " +
               TextOf(Run(twl_Script_input_source_mode_get)) + " " + TextOf(GetGlobal(n___input_previous_source_mode));
    }
};

// Each row goes through the same steps: take the state, make the refused call, compare message and
// state, then run a whole frame.
TEST_F(RefusedNumbers, AreRefusedWithTheirMessageAndPoisonNoLaterFrame)
{
    const Value nan = Real(__builtin_nan(""));
    const Value inf = Real(__builtin_huge_val());
    const Value negInf = Real(-__builtin_huge_val());
    const Value none = Undefined();
    // A circle limit: a NaN position would reach its square root at every tick.
    Run(twl_Script_input_cursor_limit_circle, Real(80), Real(60), Real(1000));
    // The distance from the limit's centre (80, 60) is the root of 60 * 60 + 30 * 30, about 67,
    // well inside the radius of 1000. The limit is therefore worked out at each tick without
    // moving the cursor from this spot.
    Run(twl_Script_input_cursor_set, Real(20), Real(30));
    // The message shows both coordinates as they were passed, also the good one. A relative call
    // with 1 and NaN reports "1, " and not 21, although the cursor stands at x 20.
    const std::string position = "Cursor position must be finite numbers (was ";
    // Only the offending value is shown, whichever argument it was: a NaN as the third box edge
    // gives the NaN alone. Undefined is allowed here, so a box may leave edges open.
    const std::string limit = "Cursor limit values must be finite numbers or undefined (was ";
    // The radius is checked apart from the centre because it has a lower bound as well; -5 is
    // finite and still refused.
    const std::string radius = "Cursor limit radius must be a finite number of at least 0, or undefined (was ";
    // Both ends of the range are valid. A text key is judged by its character's code, but the
    // message shows the text as it was given.
    const std::string key = "Key code must be a whole number from 0 to 255 (was ";
    const std::string control = "Gamepad control must be a whole number from 0 to 65535 (was ";
    const std::string thresholds = "Axis thresholds must not be NaN or infinite (was ";
    // The five modes are the whole numbers 0 to 4, so -1, 99 and 2.5 all miss. A fraction is
    // printed with two decimals, which is why 2.5 appears as "2.50" in its row.
    const std::string mode =
        "Source mode must be INPUT_SOURCE_MODE.MANUAL, .JOIN, .HOTSWAP, .MIXED or .MULTIDEVICE (was ";
    // The calls take different arguments, so each is wrapped in a function. The lambdas refer to
    // the local values above and must run while this test is still active, as the loop below does.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    // Besides bad numbers the rows cover wrong types: text such as "10" is refused and not
    // converted, and a left-out argument is reported as undefined.
    const Case cases[] = {
        {"a NaN position", [&] { Run(twl_Script_input_cursor_set, nan, nan); },
         position + TextOf(nan) + ", " + TextOf(nan) + ")"},
        {"an infinite x", [&] { Run(twl_Script_input_cursor_set, inf, Real(0)); }, position + TextOf(inf) + ", 0)"},
        {"a relative NaN y", [&] { Run(twl_Script_input_cursor_set, Real(1), nan, Real(0), Bool(true)); },
         position + "1, " + TextOf(nan) + ")"},
        {"a position of text", [&] { Run(twl_Script_input_cursor_set, "10"_s, Real(5)); }, position + "10, 5)"},
        {"a missing position", [&] { Run(twl_Script_input_cursor_set); }, position + "undefined, undefined)"},
        {"a NaN position for all players", [&] { Run(twl_Script_input_cursor_set, nan, Real(0), Real(kAll)); },
         position + TextOf(nan) + ", 0)"},
        {"a NaN speed", [&] { Run(twl_Script_input_cursor_speed_set, nan); },
         "Cursor speed must be a finite number (was " + TextOf(nan) + ")"},
        {"an infinite speed for all players", [&] { Run(twl_Script_input_cursor_speed_set, inf, Real(kAll)); },
         "Cursor speed must be a finite number (was " + TextOf(inf) + ")"},
        {"a negative radius", [&] { Run(twl_Script_input_cursor_limit_circle, Real(0), Real(0), Real(-5)); },
         radius + "-5)"},
        {"an infinite radius", [&] { Run(twl_Script_input_cursor_limit_circle, Real(0), Real(0), inf); },
         radius + TextOf(inf) + ")"},
        {"a NaN centre", [&] { Run(twl_Script_input_cursor_limit_circle, nan, Real(0), Real(10)); },
         limit + TextOf(nan) + ")"},
        {"a NaN box edge", [&] { Run(twl_Script_input_cursor_limit_aabb, Real(0), Real(0), nan, Real(100)); },
         limit + TextOf(nan) + ")"},
        {"an infinite box edge for all players",
         [&] { Run(twl_Script_input_cursor_limit_aabb, negInf, Real(0), Real(100), Real(100), Real(kAll)); },
         limit + TextOf(negInf) + ")"},
        {"a box edge of text", [&] { Run(twl_Script_input_cursor_limit_aabb, "0"_s, none, none, none); }, limit + "0)"},
        {"key code -1", [&] { Run(twl_Script_input_binding_key, Real(-1)); }, key + "-1)"},
        {"key code NaN", [&] { Run(twl_Script_input_binding_key, nan); }, key + TextOf(nan) + ")"},
        {"key code 1e20", [&] { Run(twl_Script_input_binding_key, Real(1e20)); }, key + TextOf(Real(1e20)) + ")"},
        {"key code 65.5", [&] { Run(twl_Script_input_binding_key, Real(65.5)); }, key + TextOf(Real(65.5)) + ")"},
        {"a key whose character is past 255", [&] { Run(twl_Script_input_binding_key, "\xE2\x82\xAC"_s); },
         key + "\xE2\x82\xAC)"},
        {"axis NaN", [&] { Run(twl_Script_input_binding_gamepad_axis, nan, Bool(true)); }, control + TextOf(nan) + ")"},
        {"axis -1", [&] { Run(twl_Script_input_binding_gamepad_axis, Real(-1)); }, control + "-1)"},
        {"axis 1e20", [&] { Run(twl_Script_input_binding_gamepad_axis, Real(1e20)); },
         control + TextOf(Real(1e20)) + ")"},
        {"no axis", [&] { Run(twl_Script_input_binding_gamepad_axis); }, control + "undefined)"},
        {"button infinity", [&] { Run(twl_Script_input_binding_gamepad_button, inf); }, control + TextOf(inf) + ")"},
        {"a NaN lower threshold", [&] { Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), nan, Real(1)); },
         thresholds + TextOf(nan) + ", 1)"},
        {"an infinite upper threshold",
         [&] { Run(twl_Script_input_axis_threshold_set, Real(gp_axislh), Real(0), inf); },
         thresholds + "0, " + TextOf(inf) + ")"},
        {"source mode 99", [&] { Run(twl_Script_input_source_mode_set, Real(99)); }, mode + "99)"},
        {"source mode -1", [&] { Run(twl_Script_input_source_mode_set, Real(-1)); }, mode + "-1)"},
        {"source mode 2.5", [&] { Run(twl_Script_input_source_mode_set, Real(2.5)); }, mode + "2.50)"},
        {"source mode NaN", [&] { Run(twl_Script_input_source_mode_set, nan); }, mode + TextOf(nan) + ")"},
        {"no source mode", [&] { Run(twl_Script_input_source_mode_set); }, mode + "undefined)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, because the frame run at the end of the row before may have
        // changed something quite properly.
        const std::string before = State();
        EXPECT_EQ(ThrownMessageOf(c.call), InputError(c.message));
        // Compared before the frame runs, so that the tick's own work can't be mistaken for an
        // effect of the refused call.
        EXPECT_EQ(State(), before) << "nothing changed";
        // A bad number that slipped into storage would be used here, in the step that moves and
        // limits the cursors.
        EXPECT_EQ(ThrownMessageOf([&] { FrameAndTick(); }), "(no error)") << "the next frame runs clean";
        // All four cursors are checked, since several rows address every player and a NaN may sit
        // in one cursor without raising any error.
        for (int p = 0; p < 4; ++p) {
            for (const Name* axis : {&n___x, &n___y}) {
                EXPECT_TRUE(std::isfinite(Number(Cursor(p), *axis)))
                    << "player " << p << " at " << TextOf(Get(Cursor(p), *axis));
            }
        }
    }
}

// The counterpart to the refusals: values at the edge of each rule must still get through, so a
// check made too strict fails here.
TEST_F(RefusedNumbers, TheirFiniteNeighboursAreKept)
{
    struct Case {
        const char* name;
        std::function<Value()> call;
        const char* kept;
    };
    // Each call returns the value read back after the set, and the expected result is its text, so
    // reals and integers are compared in the same way.
    const Case cases[] = {
        {"radius 0, undefined centre: no limit",
         [&] {
             Run(twl_Script_input_cursor_limit_circle, Undefined(), Real(0), Real(0));
             return Get(Cursor(0), n___limit_radius);
         },
         "0"},
        {"a negative speed",
         [&] {
             // Only finiteness is required of a speed, so the sign is kept.
             Run(twl_Script_input_cursor_speed_set, Real(-2));
             return Run(twl_Script_input_cursor_speed_get);
         },
         "-2"},
        {"key code 255 and key 0",
         [&] {
             // Both values are turned into text before the +, which then joins "255" and "0" to
             // "2550"; adding the numbers would give 255 and hide the second key.
             return Call(f_string, nullptr, nullptr, Get(Run(twl_Script_input_binding_key, Real(255)), n_value)) +
                    Call(f_string, nullptr, nullptr, Get(Run(twl_Script_input_binding_key, Real(0)), n_value));
         },
         "2550"},
        {"a raw axis index", [&] { return Get(Run(twl_Script_input_binding_gamepad_axis, Real(1)), n_value); }, "1"},
        {"source mode 4 as an integer",
         [&] {
             // The mode is passed as a 64-bit integer and not as a real, so the check has to
             // accept both kinds of number.
             Run(twl_Script_input_source_mode_set, Int64(kSourceModeMultidevice));
             return Run(twl_Script_input_source_mode_get);
         },
         "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays at its default if the call throws, in which case the message check above the text
        // comparison tells the reason.
        Value kept;
        EXPECT_EQ(ThrownMessageOf([&] { kept = c.call(); }), "(no error)");
        EXPECT_EQ(TextOf(kept), c.kept);
    }
}

} // namespace
