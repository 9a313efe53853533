// Hot-swap, tick after tick on the fake clock's current time: the keyboard-and-mouse source handed
// to player 0 by the mouse, none before the delay has passed (33 ms still waits, 34 searches), an
// ignored key alone selecting nothing, a ghost's trace each tick; with gamepad bindings, player 0's
// own gamepad kept while a button is held, a free pad's drift of less than 0.1 or a d-pad press
// without a change not taking over, a fresh press taking over; the callback; availability; the
// removed entry point.

#include "PlayerTestSupport.h"

#include "InputTestSupport.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

// The scripts below get no more than self and their arguments, so the test hands them the pads'
// readings, and gets the number of callbacks back, through these two globals.
TWL_NAME(inputlib_test_pad_state);
TWL_NAME(inputlib_test_callbacks);

constexpr double kFace1 = 32769;
constexpr double kPadUp = 32781;
constexpr double kStick = 32785;

// The test pads' controls by slot: "<slot> <control>" to {held, pressed, value, delta}.
Value PadControl(PTObjectBase* pad, const Value& control, const Name& which)
{
    // The key has to match the one Pad() writes, such as "1 32785" for control kStick of slot 1;
    // both sides turn the control into text with f_string.
    const Value key = Call(f_string, nullptr, nullptr, Get(pad, n_index)) + " "_s +
                      Call(f_string, nullptr, nullptr, control);
    const Value entry = GetByName(GetGlobal(n_inputlib_test_pad_state), key);
    // A control without an entry is at rest: 0 as its value, false for the other readings.
    // Comparing addresses works because the callers pass the name object itself.
    if (!bool(Call(f_is_struct, nullptr, nullptr, entry))) return &which == &n_value ? Real(0) : Bool(false);
    return Get(entry, which);
}

TWL_NAME(pressed);
TWL_NAME(delta);

} // namespace

// Runs as a method of a pad, so self is the pad asked and its index picks the slot; one script
// thus serves both pads. The next three differ in the member they read.
TWL_SCRIPT(inputlib_test_hotswap_held)
{
    return PadControl(self, frame.Arg(0), n_held);
}
TWL_SCRIPT(inputlib_test_hotswap_pressed)
{
    return PadControl(self, frame.Arg(0), n_pressed);
}
TWL_SCRIPT(inputlib_test_hotswap_value)
{
    return PadControl(self, frame.Arg(0), n_value);
}
TWL_SCRIPT(inputlib_test_hotswap_delta)
{
    return PadControl(self, frame.Arg(0), n_delta);
}
// Answers false for every control, kStick included.
TWL_SCRIPT(inputlib_test_hotswap_not_axis)
{
    return Bool(false);
}
// Adds one per call, which needs the global to be a number already; SetUp puts 0 there.
TWL_SCRIPT(inputlib_test_hotswap_callback)
{
    SetGlobal(n_inputlib_test_callbacks, GetGlobal(n_inputlib_test_callbacks) + Real(1));
    return Undefined();
}

namespace {

// Fixture that drives single hot-swap steps for player 0. A test writes pad readings with Pad() or
// raises the pointer flag, At() sets the clock and runs one tick, and Holds() then tells whether
// player 0 has a given source.
class Hotswap : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        IO_UpdateFrame();
        UseGameProfiles();
        // Keyboard and mouse count as bound for every test here; the gamepad flag is raised by the
        // one test that needs it.
        SetGlobal(n___input_any_keyboard_binding_defined, Bool(true));
        SetGlobal(n___input_any_mouse_binding_defined, Bool(true));
        SetGlobal(n_inputlib_test_pad_state, Struct({}));
        SetGlobal(n_inputlib_test_callbacks, Real(0));
        // Drops the traces of the set-up, so that the first At() returns its own alone.
        NewLines();
    }
    // One hot-swap step at a current time of ms; the traces it wrote.
    Lines At(double ms)
    {
        // The clock is set before the tick, so delays follow from the numbers in the tests and not
        // from real time.
        SetGlobal(n___input_current_time, Real(ms));
        Run(twl_Script___input_hotswap_tick);
        return InputLines(NewLines());
    }
    static bool Holds(const Value& source) { return bool(Do0(n___source_contains, source)); }
    static Value Do0(const Name& method, const Value& arg) { return CallMember(Player(0), method, nullptr, arg); }
    static void Pad(int slot, double control, bool held, bool pressed, double value, double delta)
    {
        // Replaces the whole entry of this one control. Entries of other controls stay until
        // ClearPads(), so a step that wants a single active control has to clear first.
        SetByName(
            GetGlobal(n_inputlib_test_pad_state),
            String((std::to_string(slot) + " " + Call(f_string, nullptr, nullptr, Real(control)).ToText()).c_str()),
            Struct({{n_held, Bool(held)}, {n_pressed, Bool(pressed)}, {n_value, Real(value)}, {n_delta, Real(delta)}}));
    }
    static void ClearPads() { SetGlobal(n_inputlib_test_pad_state, Struct({})); }
    static void ScriptedPad(int slot)
    {
        const Value pad = PutGamepad(slot);
        Set(pad, n_get_held, Method(twl_Script_inputlib_test_hotswap_held));
        Set(pad, n_get_pressed, Method(twl_Script_inputlib_test_hotswap_pressed));
        Set(pad, n_get_value, Method(twl_Script_inputlib_test_hotswap_value));
        Set(pad, n_get_delta, Method(twl_Script_inputlib_test_hotswap_delta));
        Set(pad, n_is_axis, Method(twl_Script_inputlib_test_hotswap_not_axis));
    }
};

TEST_F(Hotswap, TheKeyboardAndMouseSourceTickAfterTick)
{
    const Value keyboard = KeyboardSource();
    EXPECT_TRUE(Run(twl_Script_input_source_is_available) == Bool(true)) << "undefined, while nobody holds a source";
    struct Step {
        const char* name;
        std::function<void()> act;
        double ms;
        bool holds;
        Lines traces;
    };
    // The steps share one state: key 18 goes down in the second and is released in the third, and
    // the pointer flag stays up in the fourth. The hand-over at 1033 comes 33 ms after the first
    // tick, which started no delay as it selected nothing.
    const Step steps[] = {
        {"nothing used", [] {}, 1000, false, {}},
        {"an ignored key alone selects nothing",
         [] {
             Send(KeyDown(18));
             IO_UpdateFrame();
         },
         1016,
         false,
         {}},
        {"the pointer moved: handed over at once",
         [] {
             Send(KeyUp(18));
             IO_UpdateFrame();
             SetGlobal(n___input_pointer_moved, Bool(true));
         },
         1033,
         true,
         {"Input: Setting player 0 profile to \"keyboard_and_mouse\""}},
        {"held from then on: nothing to hand over", [] {}, 1100, true, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(At(step.ms), step.traces);
        EXPECT_EQ(Holds(keyboard), step.holds);
    }
    // The same source is taken now that player 0 holds it.
    EXPECT_TRUE(Run(twl_Script_input_source_is_available, keyboard) == Bool(false));
}

TEST_F(Hotswap, TheDelayAndTheGhost)
{
    Do(Player(0), n___sources_clear, Undefined());
    Set(Player(0), n___last_input_time, Real(1000));
    // The flag is up for both ticks, so the time alone decides: 1033 - 1000 = 33 still waits, 1034
    // - 1000 = 34 searches.
    SetGlobal(n___input_pointer_moved, Bool(true));
    EXPECT_EQ(At(1033), Lines{});
    EXPECT_FALSE(Holds(KeyboardSource())) << "33 ms after: no search";
    At(1034);
    EXPECT_TRUE(Holds(KeyboardSource())) << "34 ms after: the search runs";

    Run(twl_Script_input_player_ghost_set, Bool(true));
    for (double ms : {2000, 2016}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(At(ms), Lines{"Input: Warning! Cannot hotswap because player 0 is a ghost"});
        // A second tick at the same time, for its result; it warns again, and the line after it
        // drops that trace so the next round finds just one.
        EXPECT_TRUE(Run(twl_Script___input_hotswap_tick) == Bool(false));
        NewLines();
    }
}

TEST_F(Hotswap, GamepadsTakeOverOnlyWithNewActivity)
{
    SetGlobal(n___input_any_gamepad_binding_defined, Bool(true));
    ConnectPads(2);
    ScriptedPad(0);
    ScriptedPad(1);
    Run(twl_Script_input_source_set, GamepadSource(0), Real(0), Bool(false));
    // Set after the source, so the first step at 5000 lies far beyond the delay whatever the
    // hand-over stored.
    Set(Player(0), n___last_input_time, Real(0));
    NewLines();
    // The expected lastInput shows whether a tick counted as input: it moves to the step's time
    // when player 0's own pad is in use or a new one takes over, and otherwise stays.
    struct Step {
        const char* name;
        std::function<void()> act;
        double ms;
        int holds; // the slot player 0's gamepad source is for
        double lastInput;
    };
    const Step steps[] = {
        {"own pad's button held with the mouse moved: kept, time taken",
         [] {
             Pad(0, kFace1, true, false, 1, 0);
             SetGlobal(n___input_pointer_moved, Bool(true));
         },
         5000, 0, 5000},
        {"within the delay no search",
         [] {
             ClearPads();
             // The pointer rests from here on, which leaves the gamepads as the only possible
             // cause in the later steps.
             SetGlobal(n___input_pointer_moved, Bool(false));
         },
         5033, 0, 5000},
        {"a free pad's stick resting past its threshold, moving 0.05: no take-over",
         [] { Pad(1, kStick, false, false, 0.8, 0.05); }, 5100, 0, 5000},
        {"a free pad's d-pad pressed without a change: no take-over",
         [] {
             ClearPads();
             // Held and pressed are both true, yet the delta of 0 keeps the pad from taking over.
             Pad(1, kPadUp, true, true, 1, 0);
         },
         5200, 0, 5000},
        {"a free pad's stick moving 0.2 past its threshold takes over",
         [] {
             ClearPads();
             // The value is the same 0.8 as in the drifting step; the delta of 0.2 instead of 0.05
             // makes the difference, and no press is needed.
             Pad(1, kStick, false, false, 0.8, 0.2);
         },
         5300, 1, 5300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        At(step.ms);
        EXPECT_TRUE(Holds(GamepadSource(step.holds)));
        EXPECT_EQ(Get(Player(0), n___last_input_time).ToReal(), step.lastInput);
    }
}

TEST_F(Hotswap, TheCallbackAndTheRemovedEntryPoint)
{
    InputConfigTable table = InputConfig_Table();
    // The configured callback is itself produced by a function, which here returns the counting
    // script as a method. It has to be in use before the first tick.
    table.INPUT_HOTSWAP_CALLBACK = InputConstant::Made(
        [](PTObjectBase*, PTObjectBase*) { return Method(twl_Script_inputlib_test_hotswap_callback); });
    UseConfig(table);
    SetGlobal(n___input_pointer_moved, Bool(true));
    At(100);
    EXPECT_EQ(GetGlobal(n_inputlib_test_callbacks).ToReal(), 1) << "after the hand-over";
    // The pointer flag is still up, but player 0 already holds the source, so the count stays at
    // 1: the callback follows a hand-over, not a tick.
    At(200);
    EXPECT_EQ(GetGlobal(n_inputlib_test_callbacks).ToReal(), 1) << "nothing handed over, no call";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_hotswap_tick); }),
              InputError("input_source_hotswap_tick() has been removed\nPlease use "
                         "input_source_mode_set(INPUT_SOURCE_MODE.HOTSWAP) instead"));
}

} // namespace
