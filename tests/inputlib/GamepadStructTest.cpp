// The gamepad struct on fake slots: discovery (the reset of a library mapping, the vibration
// decision and its motor stop, the scan delay on a fake clock, the trace), set_mapping on each
// platform family, the reads on both paths with and without focus, the trigger recalibration
// and the motor output of the tick. The runner calls the struct makes are logged by spies.

#include "GamepadDatabaseTestSupport.h"

#include <map>
#include <optional>

#include "core/FunctionTable.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(gamepad_struct_test_pad);
// NewPad overwrites the global above at each call, so a test that works with two pads keeps the
// first one reachable here.
TWL_NAME(gamepad_struct_test_owner);

// Calls of the logging fakes in order. The fakes that answer reads don't log, so ticks and reads
// add no entries of their own.
Lines s_calls;
std::map<double, double> s_buttons; // a control (constant or raw index) of any slot: its reading
// What the runner says its mapping for a pad is, whatever the slot. The macOS cases depend on it.
std::string s_runnerMapping;

// Numbers come out as the runner's string function writes them: 0.5 as "0.50" and 1 as "1". The
// expected calls are written in that form.
std::string Joined(int argc, RValue* args)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) text += ",";
        text += Call(f_string, nullptr, nullptr, Value::CopyOf(&args[i])).ToText();
    }
    return text;
}

// Defines a runner function that records its short name with its arguments and returns 0. The
// short name is what expected lists contain, not the name the runner knows the function by.
#define LOGGING_FAKE(Name, text)                                                                                       \
    TWL_BUILTIN(Name)                                                                                                  \
    {                                                                                                                  \
        s_calls.push_back(std::string(text) + "(" + Joined(argc, args) + ")");                                         \
        RValue_MakeReal(result, 0);                                                                                    \
    }
LOGGING_FAKE(F_Vibration, "vibration")
LOGGING_FAKE(F_Remove, "remove_mapping")
LOGGING_FAKE(F_TestMapping, "test_mapping")
LOGGING_FAKE(F_Ps5Mode, "ps5_vibration_mode")
LOGGING_FAKE(F_SwitchVibrate, "switch_vibrate")

TWL_BUILTIN(F_GetMapping)
{
    RValue_MakeString(result, s_runnerMapping.c_str());
}
// A stick of some buttons, axes and a hat: no pad is blacklisted for having no controls.
TWL_BUILTIN(F_Count)
{
    RValue_MakeReal(result, 4);
}
TWL_BUILTIN(F_Button)
{
    // The first argument, the slot, is ignored and the second is looked up. A control without an
    // entry reads 0, as does a call with too few arguments. The same function serves buttons and
    // axes, so one table feeds both.
    const auto found = argc >= 2 ? s_buttons.find(Value::CopyOf(&args[1]).ToReal()) : s_buttons.end();
    RValue_MakeReal(result, found == s_buttons.end() ? 0 : found->second);
}

class GamepadStruct : public GamepadDatabaseTest {
protected:
    void SetUp() override
    {
        GamepadDatabaseTest::SetUp();
        s_calls.clear();
        s_buttons.clear();
        s_runnerMapping = "";
        // The fakes stay in place for the whole test, since m_fakes owns their scoped
        // replacements. The axis value reads the button table.
        const std::pair<const char*, BuiltinFunction> fakes[] = {{"gamepad_set_vibration", F_Vibration},
                                                                 {"gamepad_remove_mapping", F_Remove},
                                                                 {"gamepad_test_mapping", F_TestMapping},
                                                                 {"ps5_gamepad_set_vibration_mode", F_Ps5Mode},
                                                                 {"switch_controller_vibrate_hd", F_SwitchVibrate},
                                                                 {"gamepad_get_mapping", F_GetMapping},
                                                                 {"gamepad_button_check", F_Button},
                                                                 {"gamepad_axis_value", F_Button},
                                                                 {"gamepad_button_count", F_Count},
                                                                 {"gamepad_axis_count", F_Count},
                                                                 {"gamepad_hat_count", F_Count}};
        for (const auto& [name, fake] : fakes) m_fakes.push_back(std::make_unique<ScopedBuiltin>(name, fake));
    }
    void TearDown() override
    {
        // The second axis fake lies over the first one, so it is taken off before the others, and
        // all of them before the base class clears up.
        m_axis.reset();
        m_fakes.clear();
        GamepadDatabaseTest::TearDown();
    }
    // The library set up on the platform, slot 0 an XInput pad and slot 4 a DirectInput stick.
    void StartOn(double osType)
    {
        // Empties what an earlier case set up, as the tests call this once for each row. Any
        // global a case needs has to be set after this call.
        EmptyGlobals();
        Start(osType);
        FakeSlots({{0, {"XInput STANDARD GAMEPAD", "none"}}, {4, {"Some Stick", "0e8f0012000000000000504944564944"}}});
        // The axes read from the same table, over the slots' own fake.
        if (!m_axis) m_axis.emplace("gamepad_axis_value", F_Button);
        // Without focus, reads give 0 and the tick sends the motors zeros, so the cases start with
        // focus and take it away where they test that.
        SetGlobal(n___input_window_focus, Bool(true));
    }
    // A new struct of the slot, kept where the collector sees it; the calls and traces of its
    // construction are dropped unless asked for.
    Value NewPad(int slot)
    {
        const Value pad = New(twl_Script___input_class_gamepad, Caller(), nullptr, Real(slot));
        SetGlobal(n_gamepad_struct_test_pad, pad);
        return pad;
    }
    // Returns the log and empties it, so calling it without using the result drops what happened
    // so far.
    Lines TakeCalls() { return std::exchange(s_calls, {}); }
    // The pad back on the runner's own mapping, as a pad its discovery gave no library mapping.
    static void DropLibraryMapping(const Value& pad)
    {
        // Clearing the flag matters as much as emptying the tables: it selects the runner's path
        // for the reads, and set_mapping deals with the runner's mapping only while the flag is
        // still off.
        Set(pad, n_custom_mapping, Bool(false));
        Set(pad, n_mapping_tw_to_raw, Struct({}));
        Set(pad, n_mapping_raw_to_tw, Struct({}));
        Set(pad, n_mapping_array, Array());
    }

    // The clock counts microseconds while current_time counts milliseconds, so advancing it by
    // 1'000'000 moves current_time by 1000.
    FakeClock m_clock{5'000'000, 0};
    // Refers to m_clock and must stay declared after it: members are destroyed in reverse order,
    // so the source is given up while the clock still exists.
    ScopedClockSource m_clockSource{m_clock};

private:
    std::vector<std::unique_ptr<ScopedBuiltin>> m_fakes;
    std::optional<ScopedBuiltin> m_axis;
};

TEST_F(GamepadStruct, Discovery)
{
    // The calls are compared in order, which is how a row checks that one step comes before
    // another.
    struct Case {
        const char* name;
        double osType;
        int slot;
        bool vibrationAllowed;
        Lines calls;
        bool vibrationSupport;
    };
    // On Windows slot 0 vibrates and slot 4 doesn't, while on Linux slot 4 does. Where vibration
    // is supported, the pad's motors are set to 0 at discovery, as in vibration(4,0,0) for slot 4.
    // With vibration not allowed, that call is missing but the mapping is still removed.
    const Case cases[] = {
        // An XInput slot gets the library's XInput mapping, which takes it off the runner's.
        {"an XInput slot on Windows stops its motors",
         kOsWindows,
         0,
         true,
         {"remove_mapping(0)", "vibration(0,0,0)"},
         true},
        {"a DirectInput slot on Windows never vibrates", kOsWindows, 4, true, {}, false},
        {"vibration not allowed", kOsWindows, 0, false, {"remove_mapping(0)"}, false},
        {"any slot elsewhere vibrates", kOsLinux, 4, true, {"vibration(4,0,0)"}, true},
        {"the PS5 sets its vibration mode first", 22, 4, true, {"ps5_vibration_mode(4,2)", "vibration(4,0,0)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        // Set after the library's start and before the pad is built, because the pad decides on
        // its vibration support during construction.
        SetGlobal(n___input_vibration_allowed_on_platform, Bool(c.vibrationAllowed));
        // Calls and traces of the start are dropped here, so what follows belongs to the new pad
        // alone.
        TakeCalls();
        NewLines();
        const Value pad = NewPad(c.slot);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(bool(Get(pad, n___vibration_support)), c.vibrationSupport);
        // A new struct has no mapping to reset, and a motion reader only with motion support (the PS5's).
        const Lines traces = InputLines(NewLines());
        // The last line is read next, which needs a list that isn't empty.
        ASSERT_FALSE(traces.empty());
        // Searching at position 0 alone makes this a test of the beginning. The type after the
        // quote is left open, since it differs between the platforms.
        EXPECT_EQ(traces.back().rfind("Input: Gamepad " + std::to_string(c.slot) + " discovered, type = \"", 0), 0u)
            << traces.back();
        for (const std::string& line : traces) EXPECT_EQ(line.find("Resetting"), std::string::npos) << line;
        EXPECT_EQ(Get(pad, n___motion).IsUndefined(), !GetGlobal(n___input_gamepad_motion_support));
        // The pad may be read 250 milliseconds after its construction. The fake clock stands
        // still, so the sum is exact.
        EXPECT_EQ(Get(pad, n___scan_start_time).ToReal(), GetGlobal(n_current_time).ToReal() + 250);
    }
}

TEST_F(GamepadStruct, ADiscoveryAgainDropsTheLibraryMapping)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    // Two entries of different kinds, so that both lookup tables and the array have something to
    // lose.
    Do(pad, n_set_mapping, Real(32769), Real(0), Real(kMappingButton), "a"_s);
    Do(pad, n_set_mapping, Real(32785), Real(1), Real(kMappingAxis), "leftx"_s);
    // Moves the time on by a second, so that a scan delay started anew by the second discovery
    // would give a different start time.
    m_clock.Advance(1'000'000);
    NewLines();
    Do(pad, n_discover);
    const Lines traces = InputLines(NewLines());
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "Input: Warning! Resetting Input's mapping for gamepad 4"), 1);
    EXPECT_FALSE(bool(Get(pad, n_custom_mapping)));
    EXPECT_TRUE(SortedNames(Get(pad, n_mapping_tw_to_raw)).empty());
    EXPECT_TRUE(SortedNames(Get(pad, n_mapping_raw_to_tw)).empty());
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(pad, n_mapping_array)).ToReal(), 0);
    // The scan delay is the construction's.
    EXPECT_EQ(Get(pad, n___scan_start_time).ToReal(), GetGlobal(n_current_time).ToReal() - 1000 + 250);
    NewLines();
    // The mapping is already gone, so this discovery has nothing to reset and must not warn again.
    Do(pad, n_discover);
    for (const std::string& line : InputLines(NewLines())) EXPECT_EQ(line.find("Resetting"), std::string::npos);
}

TEST_F(GamepadStruct, SetMappingTakesTheDeviceOffTheRunnersMappingOnce)
{
    // The traces belong to the first set_mapping call alone, while the calls are collected over
    // all three. Together they show that the device is taken off the runner's mapping once.
    struct Case {
        const char* name;
        double osType;
        std::string runnerMapping;
        Lines traces;     // of the first call
        Lines calls;      // of both calls
        std::string raws; // the raw indices the two entries got
    };
    const std::string clearing = "Input: Gamepad 4 has a custom mapping, clearing Tarnwick's native mapping string";
    // Windows and Linux remove the mapping, while macOS replaces it with one that has the GUID and
    // the name but no controls. The macOS rows differ in the mapping the runner reports: with a
    // real one raw 0 becomes 17 and raw 1 becomes 7, and the clearing is traced; with an empty
    // text or "no mapping" the indices stay 0 and 1.
    const Case cases[] = {
        {"Windows", kOsWindows, "", {clearing}, {"remove_mapping(4)"}, "0 1"},
        {"Linux", kOsLinux, "", {clearing}, {"remove_mapping(4)"}, "0 1"},
        {"macOS without a runner mapping",
         kOsMacOs,
         "",
         {},
         {"test_mapping(4,0e8f0012000000000000504944564944,Some Stick,)"},
         "0 1"},
        {"macOS with one",
         kOsMacOs,
         "x,y,a:b0",
         {clearing},
         {"test_mapping(4,0e8f0012000000000000504944564944,Some Stick,)"},
         "17 7"},
        {"macOS with none said",
         kOsMacOs,
         "no mapping",
         {},
         {"test_mapping(4,0e8f0012000000000000504944564944,Some Stick,)"},
         "0 1"},
        {"the Switch", kOsSwitch, "", {}, {}, "0 1"},
        {"another platform",
         24,
         "",
         {"Input: Gamepad 4 cannot remove Tarnwick's native mapping string, this feature is not supported by Input on "
          "this platform"},
         {},
         "0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        // Set for each row before the pad exists, so the pad never sees the mapping of the row
        // before.
        s_runnerMapping = c.runnerMapping;
        const Value pad = NewPad(4);
        // The Switch and platform 24 map every pad by a fixed table at discovery.
        DropLibraryMapping(pad);
        // Discovery has made calls and traces of its own, which are not part of what set_mapping
        // does.
        TakeCalls();
        NewLines();
        const Value a = Do(pad, n_set_mapping, Real(32769), Real(0), Real(kMappingButton), "a"_s);
        EXPECT_EQ(InputLines(NewLines()), c.traces);
        const Value leftx = Do(pad, n_set_mapping, Real(32785), Real(1), Real(kMappingAxis), "leftx"_s);
        // A hat pair has no single raw index, so the entry is made with an undefined one. It is
        // the third entry and must cause no further trace or call.
        const Value dpad = Do(pad, n_set_mapping, Real(32781), Undefined(), Real(kMappingHatPair), "dpup"_s);
        EXPECT_TRUE(InputLines(NewLines()).empty());
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(Get(a, n_raw).ToText() + " " + Get(leftx, n_raw).ToText(), c.raws);
        EXPECT_TRUE(bool(Get(pad, n_custom_mapping)));
        EXPECT_EQ(SortedNames(Get(pad, n_mapping_tw_to_raw)), (std::vector<std::string>{"32769", "32781", "32785"}));
        // The pair without a raw index appears in the table by control and in the array, three
        // entries each, but not in the table by raw index, which keeps two.
        EXPECT_EQ(SortedNames(Get(pad, n_mapping_raw_to_tw)).size(), 2u) << "no entry under an undefined raw";
        EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(pad, n_mapping_array)).ToReal(), 3);
        // What set_mapping returns is the stored entry itself, so a caller can go on to fill in
        // its fields, as the pair in the next test needs.
        EXPECT_TRUE(GetByName(Get(pad, n_mapping_tw_to_raw), "32781"_s) == dpad);
    }
}

TEST_F(GamepadStruct, ReadsOnBothPathsWithAndWithoutFocus)
{
    StartOn(kOsWindows);
    const Value runnerPad = NewPad(0);
    // Slot 0 got the library's mapping at discovery. Without this the pad would take the library's
    // path, and the runner's path would go untested.
    DropLibraryMapping(runnerPad);
    // The next NewPad replaces the global that has kept this pad so far.
    SetGlobal(n_gamepad_struct_test_owner, runnerPad);
    const Value libraryPad = NewPad(4);
    Do(libraryPad, n_set_mapping, Real(32769), Real(0), Real(kMappingButton), "a"_s);
    Do(libraryPad, n_set_mapping, Real(32785), Real(1), Real(kMappingAxis), "leftx"_s);
    const Value pair = Do(libraryPad, n_set_mapping, Real(32781), Undefined(), Real(kMappingButtonPair), "dpup"_s);
    // A pair reads two raw buttons, given here on the returned entry. They have no reading in the
    // table, so both are 0.
    Set(pair, n_raw_negative, Real(2));
    Set(pair, n_raw_positive, Real(3));
    // Keys from 32769 up are controls as the runner's path asks for them, while 0 and 1 are the
    // raw indices of the library pad's entries. One table can thus serve both pads.
    s_buttons = {{32769, 1}, {32785, 0.5}, {32775, 0.75}, {0, 1}, {1, 0.5}};
    // Goes past the 250 milliseconds of the scan delay, before which the entries read nothing.
    m_clock.Advance(1'000'000);
    Do(libraryPad, n_tick);
    s_buttons[1] = 0.75;
    // Two ticks are needed for a delta: the axis reads 0.5 in the first and 0.75 in the second, so
    // the value is 0.75 and the delta 0.25.
    Do(libraryPad, n_tick);
    // The method is held as a pointer to its name, so one loop can call four different reads on
    // either pad.
    struct Case {
        const char* name;
        bool focus;
        bool library;
        const Name* method;
        double gp;
        std::string result;
    };
    // The runner's path keeps no earlier reading, so its delta equals its value, 0.50. A control
    // without an entry reads as nothing on the library's path, although the pad is mapped.
    const Case cases[] = {
        {"the runner's held", true, false, &n_get_held, 32769, "1"},
        {"the runner's button as 1 or 0", true, false, &n_get_value, 32769, "1"},
        {"a runner trigger reads the button check", true, false, &n_get_value, 32775, "0.75"},
        {"the runner's stick", true, false, &n_get_value, 32785, "0.50"},
        {"the runner's delta is the value", true, false, &n_get_delta, 32785, "0.50"},
        {"an XInput trigger is an axis", true, false, &n_is_axis, 32775, "1"},
        {"a face button is none", true, false, &n_is_axis, 32769, "0"},
        {"the entry's held", true, true, &n_get_held, 32769, "1"},
        {"the entry's value", true, true, &n_get_value, 32785, "0.75"},
        {"the entry's delta", true, true, &n_get_delta, 32785, "0.25"},
        {"an axis entry", true, true, &n_is_axis, 32785, "1"},
        {"a pair entry is no axis", true, true, &n_is_axis, 32781, "0"},
        {"no entry: not held", true, true, &n_get_held, 32770, "0"},
        {"no entry: 0", true, true, &n_get_value, 32770, "0"},
        {"no entry: no delta", true, true, &n_get_delta, 32770, "0"},
        {"no entry: no axis", true, true, &n_is_axis, 32770, "0"},
        {"without focus the runner's is not held", false, false, &n_get_held, 32769, "0"},
        {"without focus the runner's value is 0", false, false, &n_get_value, 32785, "0"},
        {"without focus the entry is not held", false, true, &n_get_held, 32769, "0"},
        {"without focus the entry reads 0", false, true, &n_get_value, 32785, "0"},
        {"without focus the entry's delta stays", false, true, &n_get_delta, 32785, "0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the focus changes between the rows and no tick follows. Held and value look at the
        // focus when they are read, while the delta is what the last tick stored, so it stays at
        // 0.25.
        SetGlobal(n___input_window_focus, Bool(c.focus));
        EXPECT_EQ(
            Call(f_string, nullptr, nullptr, Do(c.library ? libraryPad : runnerPad, *c.method, Real(c.gp))).ToText(),
            c.result);
    }
    // A DirectInput trigger on Windows is no axis.
    EXPECT_FALSE(bool(Do(NewPad(4), n_is_axis, Real(32775))));
}

TEST_F(GamepadStruct, TheTickRecalibratesTheTriggersOnceAndSendsTheMotorSpeeds)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(0);
    // Raw 4106 is the left trigger's axis. The test keeps this entry to watch its scale and value
    // across the ticks.
    const Value left = Do(pad, n_set_mapping, Real(32775), Real(4106), Real(kMappingAxis), "lefttrigger"_s);
    // Asks for the recalibration by hand, and after the mapping is set, so the ticks below find it
    // pending.
    Set(pad, n_scale_trigger, Bool(true));
    NewLines();
    // Not yet ready: the entries read nothing; the trigger under a quarter leaves the scale.
    s_buttons = {{4106, 0.25}};
    Do(pad, n_tick);
    EXPECT_EQ(Get(left, n_value).ToText(), "0");
    EXPECT_EQ(Get(left, n_scale).ToText(), "256");
    // Past the scan delay, the right trigger pulled: both entries it finds rescale, once.
    m_clock.Advance(251'000);
    // A fully pulled trigger that reaches only 255/256 would stay below 1 on a scale of 256. With
    // the scale at 255 it reads as 1.
    s_buttons = {{4106, 255.0 / 256}, {4107, 0.5}};
    Do(pad, n_tick);
    EXPECT_EQ(Get(left, n_scale).ToText(), "255");
    EXPECT_EQ(Get(left, n_value).ToText(), "1");
    // One more tick with the triggers still pulled. The single trace expected below shows that the
    // scale isn't set a second time.
    Do(pad, n_tick);
    EXPECT_EQ(InputLines(NewLines()), Lines{"Input: Recalibrated XInput trigger scale for gamepad 0"});
    EXPECT_FALSE(bool(Get(pad, n_scale_trigger)));

    // The steps run in order on the same pad. When set is false, the step ticks without new
    // strengths, so it shows what remains of the step before.
    struct Step {
        const char* name;
        bool set;
        bool focus;
        double osType;
        const char* rawType;
        Lines calls;
    };
    // Strengths last for one tick: the second step sends 0 for both motors because none were set
    // again. On the Switch the call depends on the raw type: a single Joy-Con gets one call, while
    // a whole pad gets two, told apart by the second argument, 0 and 1.
    const Step steps[] = {
        {"strengths with focus", true, true, kOsWindows, "", {"vibration(0,0.50,1)"}},
        {"none this frame", false, true, kOsWindows, "", {"vibration(0,0,0)"}},
        {"strengths without focus", true, false, kOsWindows, "", {"vibration(0,0,0)"}},
        {"a Joy-Con on the Switch",
         true,
         true,
         kOsSwitch,
         "SwitchJoyConLeft",
         {"switch_vibrate(0,0,0.40,250,0.20,160)"}},
        {"a pad on the Switch",
         true,
         true,
         kOsSwitch,
         "SwitchProController",
         {"switch_vibrate(0,0,0.40,250,0.20,160)", "switch_vibrate(0,1,0.40,250,0.20,160)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Changes the platform under an existing pad, so the pad keeps the vibration support it
        // got at its discovery on Windows.
        UsePlatform(step.osType);
        Set(pad, n_raw_type, String(step.rawType));
        SetGlobal(n___input_window_focus, Bool(step.focus));
        if (step.set) Do(pad, n___vibration_set, Real(0.5), Real(1));
        // Taken between setting the strengths and the tick, so the list below holds what the tick
        // sends.
        TakeCalls();
        Do(pad, n_tick);
        EXPECT_EQ(TakeCalls(), step.calls);
        // The tick takes the mark back in each step, even without focus, so strengths that weren't
        // sent don't come up later.
        EXPECT_FALSE(bool(Get(pad, n___vibration_received_this_frame)));
    }
    // A pad without vibration support sends nothing.
    UsePlatform(kOsWindows);
    SetGlobal(n___input_window_focus, Bool(true));
    // Slot 4 on Windows is found without vibration support. The tick then sends nothing at all,
    // not even the zeros that a supported pad gets.
    const Value stick = NewPad(4);
    Do(stick, n___vibration_set, Real(0.5), Real(1));
    TakeCalls();
    Do(stick, n_tick);
    EXPECT_TRUE(TakeCalls().empty());
}

} // namespace
