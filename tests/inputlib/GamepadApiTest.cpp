// The public gamepad functions on fake slots: the reads and their fallbacks by index and slot,
// momentary clearing, the control list, the information functions, the constant names, the
// deprecated d-pad style (the error reporter made to return), the type and delta queries, and
// the light colour of a player and of a gamepad given up.

#include "GamepadDeviceTestSupport.h"

#include "core/FunctionTable.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Texts handed to the replaced error reporter, in call order. It is shared by the whole test
// program run, so the fixture empties it before each test.
Lines s_errors;

// Stands in for show_error: it keeps the first argument as text, or an empty string when there is
// none, and answers undefined. Because it returns, the script that reported goes on to its own
// result, which the test can then read.
TWL_BUILTIN(F_ShowErrorReturns)
{
    s_errors.push_back(argc > 0 ? Value::CopyOf(&args[0]).ToText() : "");
    RValue_MakeUndefined(result);
}

class GamepadApi : public GamepadDeviceTest {
protected:
    void SetUp() override
    {
        GamepadDeviceTest::SetUp();
        // A new fixture object does not reset a file-level variable, so without this the count of
        // errors would include those of an earlier test.
        s_errors.clear();
    }
    // Converts with the script language's own string function, so false and 0 both come out as "0"
    // and 0.5 as "0.50". Where the kind of a result matters, a test has to ask KindName as well.
    std::string Text(const Value& value) { return Call(f_string, nullptr, nullptr, value).ToText(); }
};

TEST_F(GamepadApi, TheReadsFallBackByIndexAndSlot)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    Build(pad, {"a:b0", "leftx:a0"});
    Pad().buttonsDown = {{0, 1}};
    Pad().axisValues = {{0, 0.5}};
    // The table expects pressed to be 1, so the press must still be new when the reads run:
    // another tick between here and the loop would upset those columns.
    TickReady(pad);
    // Slot 1 holds the same pad, so that an index of 1.7 can be told from 2.
    Value gamepads = GetGlobal(n___input_gamepads);
    // The array is changed through a local value and then stored back, so the global holds the
    // change whether or not reading it made a copy.
    gamepads.SetAt(1, pad);
    SetGlobal(n___input_gamepads, gamepads);
    // The order here is the order of the columns in each results string; moving a function means
    // rewriting every expectation.
    const CompiledFunction reads[] = {twl_Script_input_gamepad_check, twl_Script_input_gamepad_check_pressed,
                                      twl_Script_input_gamepad_check_released, twl_Script_input_gamepad_value,
                                      twl_Script_input_gamepad_is_axis};
    struct Case {
        const char* name;
        Value index;
        double gp;
        bool cleared;
        std::string results; // check, pressed, released, value, is_axis
    };
    // Slots 1 and 4 hold the pad and slot 2 stays empty. Index 1.7 therefore gives "1 1 0 1 0"
    // when cut down to 1, and would give all zeros if rounded to 2. Index 12 equals the array's
    // length, the first one out of range.
    const Case cases[] = {
        {"a held button", Real(4), 32769, false, "1 1 0 1 0"},
        {"a stick", Real(4), gp_axislh, false, "1 1 0 0.50 1"},
        {"1.7 reads slot 1", Real(1.7), 32769, false, "1 1 0 1 0"},
        {"undefined", Undefined(), 32769, false, "0 0 0 0 0"},
        {"negative", Real(-1), 32769, false, "0 0 0 0 0"},
        {"past the array", Real(12), 32769, false, "0 0 0 0 0"},
        {"an empty slot: false from all five", Real(2), 32769, false, "0 0 0 0 0"},
        {"cleared: no edges, the rest as it was", Real(4), 32769, true, "1 0 0 1 0"},
        {"cleared with a bad index", Real(-1), 32769, true, "0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every case, so that no case inherits the flag from the one before.
        SetGlobal(n___input_cleared, Bool(c.cleared));
        std::string results;
        for (CompiledFunction read : reads)
            results += (results.empty() ? "" : " ") + Text(Run(read, c.index, Real(c.gp)));
        EXPECT_EQ(results, c.results);
    }
    // The last cases leave the flag on, and the two kind checks below are about the slot alone.
    SetGlobal(n___input_cleared, Bool(false));
    // Both answers print as "0" in the table. Only the kind tells the false of an empty slot from
    // the number 0 given for an index past the array.
    EXPECT_STREQ(Run(twl_Script_input_gamepad_value, Real(2), Real(32769)).KindName(), "bool");
    EXPECT_STREQ(Run(twl_Script_input_gamepad_value, Real(12), Real(32769)).KindName(), "number");
}

TEST_F(GamepadApi, TheMapListsTheEntriesOrTheRunnersControls)
{
    StartOn(kOsWindows);
    const Value runner = NewPad(4);
    // This gamepad has had no mapping built, so the list is the runner's fixed set of controls.
    // The text is compared whole, which pins the order too: 32782 comes before 32781.
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_map, Real(4))),
              "[ 32769,32770,32771,32772,32782,32781,32783,32784,32773,32774,32775,32776,32785,32786,32787,32788,32778,"
              "32777,32779,32780 ]");
    const Value library = NewPad(5);
    Set(library, n_blacklisted, Bool(false));
    Build(library, {"a:b0", "leftx:a0"});
    // A second entry for 32769, already mapped by "a:b0". The list has one item per entry in the
    // order they were added, so the control appears twice, on either side of 32785 from the stick.
    Do(library, n_set_mapping, Real(32769), Real(3), Real(kMappingButton), "a"_s);
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_map, Real(5))), "[ 32769,32785,32769 ]");
    const Value first = Run(twl_Script_input_gamepad_get_map, Real(-1));
    const Value second = Run(twl_Script_input_gamepad_get_map, Real(2));
    EXPECT_EQ(Text(first), "[  ]");
    // Writing to the first result shows whether results are shared: a common empty array would
    // make the next read, and the second result taken earlier, show the added 1.
    Call(f_array_push, nullptr, nullptr, first, Real(1));
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_map, Real(-1))), "[  ]") << "a new array every call";
    EXPECT_EQ(Text(second), "[  ]");
}

TEST_F(GamepadApi, TheInformationFunctions)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    // Both fields are written directly, so the expected texts do not depend on how the library
    // names or classifies a fake device.
    Set(pad, n_description, "Arcade Stick"_s);
    Set(pad, n_simple_type, "xbox one"_s);
    // The runner reports slot 3 connected although the library holds no gamepad there.
    FakeSlots({{3, {"Pad", "none"}}, {4, {"Arcade Stick", "none", false}}});
    struct Case {
        const char* name;
        Value index;
        std::string description;
        std::string connected;
        std::string type;
    };
    // Connected needs both sides to agree: slot 4 has a gamepad that the runner reports as gone,
    // slot 3 is reported but has no gamepad, and both answer 0.
    const Case cases[] = {
        {"a gamepad", Real(4), "Arcade Stick", "0", "xbox one"},
        {"no index", Undefined(), "Unknown", "0", "unknown"},
        {"negative", Real(-1), "Unknown", "0", "unknown"},
        {"the array's length", Real(12), "Unknown", "0", "unknown"},
        {"an empty slot the runner reports", Real(3), "Unknown", "0", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_description, c.index)), c.description);
        EXPECT_EQ(Text(Run(twl_Script_input_gamepad_is_connected, c.index)), c.connected);
        EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_type, c.index)), c.type);
    }
    // A slot the system tick has not yet emptied answers the runner's connection.
    FakeSlots({{4, {"Arcade Stick", "none", true}}});
    // The same gamepad answered 0 in the table. Only the runner's report has changed and no tick
    // has run, so the answer is taken at the time of the call.
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_is_connected, Real(4))), "1");

    // The last pair is 0.000001 away from gp_face1 and still gets its name, so values are matched
    // with a small tolerance. 32789 lies between named constants but has no name itself.
    const std::pair<double, const char*> names[] = {
        {32769, "gp_face1"}, {32782, "gp_padd"}, {32895, "gp_paddle4"}, {32789, "unknown"}, {32769.000001, "gp_face1"}};
    for (const auto& [value, name] : names)
        EXPECT_EQ(Text(Run(twl_Script_input_gamepad_constant_get_name, Real(value))), name);
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_constant_get_name, "gp_face1"_s)), "unknown");

    // Unlike the control list, which is new at each call, the status is the library's own global.
    EXPECT_TRUE(Run(twl_Script_input_gamepads_get_status) == Run(twl_Script_input_gamepads_get_status));
    EXPECT_TRUE(Run(twl_Script_input_gamepads_get_status) == GetGlobal(n___input_gamepads_status));
}

TEST_F(GamepadApi, TheDeprecatedDpadStyleReportsAndThenAnswersByType)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    // Must stay in scope until the last style is read, since each of those calls reports an error
    // first.
    ScopedBuiltin showError("show_error", F_ShowErrorReturns);
    const std::pair<const char*, const char*> styles[] = {
        {"xbox one", "cross"}, {"xbox 360", "disc"},           {"saturn", "disc"},     {"ps5", "segments"},
        {"switch", "arrows"},  {"switch joycon left", "none"}, {"unknown", "unknown"},
    };
    for (const auto& [type, style] : styles) {
        SCOPED_TRACE(type);
        Set(pad, n_simple_type, String(type));
        EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_dpad_style, Real(4))), style);
    }
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_get_dpad_style, Real(2))), "unknown") << "an empty slot";
    // Seven styles and the empty slot make eight: the report comes at every call, not just the
    // first. This is an ASSERT because the next line reads the first element, which an empty list
    // would not have.
    ASSERT_EQ(s_errors.size(), 8u);
    EXPECT_EQ(s_errors[0], InputError("This function has been deprecated\nPlease use input_binding_get_icon() "
                                      "instead\n(Set INPUT_WARNING_DEPRECATED to <false> to ignore this warning)"));
}

TEST_F(GamepadApi, TheDeltaIsFalseWhileClearedAndForABadSlot)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    Build(pad, {"leftx:a0"});
    Pad().axisValues = {{0, 0.25}};
    TickReady(pad);
    // The delta is the difference between two ticks: 0.25 was taken in by the first, 0.75 by the
    // second, which gives 0.50.
    Pad().axisValues = {{0, 0.75}};
    Do(pad, n_tick);
    EXPECT_EQ(Text(Run(twl_Script_input_gamepad_delta, Real(4), Real(gp_axislh))), "0.50");
    SetGlobal(n___input_cleared, Bool(true));
    // The 0.50 has not been ticked away, so it is the flag alone that turns the answer into false.
    EXPECT_STREQ(Run(twl_Script_input_gamepad_delta, Real(4), Real(gp_axislh)).KindName(), "bool");
    SetGlobal(n___input_cleared, Bool(false));
    // No index, a negative one, the array's length and an empty slot. All give a real false,
    // whereas the value read gives a number for index 12.
    for (const Value& index : {Undefined(), Real(-1), Real(12), Real(2)}) {
        const Value delta = Run(twl_Script_input_gamepad_delta, index, Real(gp_axislh));
        EXPECT_STREQ(delta.KindName(), "bool");
        EXPECT_FALSE(bool(delta));
    }
}

TEST_F(GamepadApi, APlayersColourIsKeptAndSentToItsGamepads)
{
    StartOn(kOsPs4);
    NewPad(4);
    SetGlobal(n___input_any_gamepad_binding_defined, Bool(true));
    Run(twl_Script_input_source_set, GetGlobal(n___input_source_gamepad).At(4), Real(1));
    // Drops the calls recorded during setup, so that each later list holds only what the step
    // before it sent.
    TakeCalls();
    // A player without a colour answers undefined and not 0, because 0 is itself a valid colour,
    // as the end of the extremes below shows.
    EXPECT_TRUE(Run(twl_Script_input_color_get).IsUndefined());
    Run(twl_Script_input_color_set, Real(16711680), Real(1));
    EXPECT_EQ(Text(Run(twl_Script_input_color_get, Real(1))), "16711680");
    EXPECT_TRUE(Run(twl_Script_input_color_get).IsUndefined()) << "player 0 has none";
    EXPECT_EQ(TakeCalls(), Lines{"set_color(4,16711680)"});
    Run(twl_Script_input_color_reset, Real(1));
    EXPECT_TRUE(Run(twl_Script_input_color_get, Real(1)).IsUndefined());
    EXPECT_EQ(TakeCalls(), Lines{"ps4_reset_color(4)"});
    // A player without gamepads.
    Run(twl_Script_input_color_set, Real(0), Real(2));
    Run(twl_Script_input_color_reset, Real(2));
    EXPECT_TRUE(Run(twl_Script_input_color_get, Real(2)).IsUndefined());
    // Setting and resetting work on the player's stored colour even when there is no gamepad to
    // send anything to.
    EXPECT_TRUE(TakeCalls().empty());
    // The extremes, and player 0 when the index is left out or undefined.
    Run(twl_Script_input_color_set, Real(16777215));
    EXPECT_EQ(Text(Run(twl_Script_input_color_get)), "16777215");
    Run(twl_Script_input_color_set, Real(0), Undefined());
    EXPECT_EQ(Text(Run(twl_Script_input_color_get, Undefined())), "0");

    struct Case {
        const char* name;
        Value color;
        Value player;
        std::string error;
    };
    // With four players the valid indices are 0 to 3, so 4 is the first one refused.
    const std::string tooLarge = "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to "
                                 "support more players";
    // 16777215 was accepted above, so 16777216 is the first value past the range. In the last case
    // both arguments are bad and the message names the player, which shows that the index is
    // checked before the colour.
    const Case cases[] = {
        {"below 0", Real(-1), Real(0), "Invalid color value -1"},
        {"past white", Real(16777216), Real(0), "Invalid color value 16777216"},
        {"a string", "red"_s, Real(0), "Invalid color value red"},
        {"undefined", Undefined(), Real(0), "Invalid color value undefined"},
        {"player 4", Real(5), Real(4), tooLarge},
        {"player -1", Real(5), Real(-1), "Invalid player index provided (-1)"},
        {"the index before the colour", "red"_s, Real(4), tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script_input_color_set, c.color, c.player); }), InputError(c.error));
        // Player 0 was left with 0 just before the table; finding it still there after each error
        // shows that a refused call stores nothing.
        EXPECT_EQ(Text(Run(twl_Script_input_color_get)), "0");
    }
    // Reading and resetting refuse bad players as well. Only the fact of an error is checked here,
    // not its text.
    for (const Value& player : {Real(-1), Real(-3), Real(4)}) {
        EXPECT_NE(ThrownMessageOf([&] { Run(twl_Script_input_color_get, player); }), "(no error)");
        EXPECT_NE(ThrownMessageOf([&] { Run(twl_Script_input_color_reset, player); }), "(no error)");
    }
}

// This reset goes by gamepad slot and not by player. Where a bad player index raises an error, a
// slot that is negative, empty or past the array is passed over without an error or a call to the
// runner.
TEST_F(GamepadApi, AGamepadGivenUpTakesItsOwnLightBackOnlyInsideTheArray)
{
    StartOn(kOsPs4);
    NewPad(4);
    TakeCalls();
    struct Case {
        const char* name;
        Value index;
        Lines calls;
    };
    const Case cases[] = {
        {"a gamepad", Real(4), {"ps4_reset_color(4)"}}, {"negative", Real(-1), {}}, {"an empty slot", Real(2), {}},
        {"the array's length", Real(12), {}},           {"past it", Real(40), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script___input_gamepad_reset_color, c.index); }), "(no error)");
        EXPECT_EQ(TakeCalls(), c.calls);
    }
}

} // namespace
