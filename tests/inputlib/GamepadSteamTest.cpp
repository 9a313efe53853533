// The gamepad's outputs and its Steam Input paths on fake slots, with stand-ins of Steam's
// functions and constants held by the pad (and by the caller for the handle test): the light's
// flags, the trigger command's masks and scaled copy, the consoles' calls, the recognition of a
// Steam virtual pad on Windows and Linux, the change test of Steam's handles and the type table.

#include "GamepadDeviceTestSupport.h"

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(gamepad_steam_test_command);

Lines s_steam;
// The three tables are the answers a test gives Steam. An index without a handle is answered with
// 0, and a handle without an index or a type with -1.
std::map<double, double> s_handleOfIndex;
std::map<double, double> s_indexOfHandle;
std::map<double, double> s_typeOfHandle;
// The order matters: the change test compares the handles by position as well as by count.
std::vector<double> s_connected;

// The values go through the runner's string function, so a fraction is logged with two decimals
// and a whole number with none: 0.5 becomes "0.50" and 5 stays "5". Expected log lines must be
// written that way.
std::string Args(Frame& frame, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + Call(f_string, nullptr, nullptr, frame.Arg(i)).ToText();
    return text;
}

double Lookup(const std::map<double, double>& map, const Value& key, double otherwise)
{
    const auto found = map.find(key.ToReal());
    return found == map.end() ? otherwise : found->second;
}

} // namespace

// The third argument is the flag, the part that tells a set colour from a return to the user's
// default.
TWL_SCRIPT(inputlib_test_steam_led)
{
    s_steam.push_back("led(" + Args(frame, 3) + ")");
    return Undefined();
}
// Logs the handle alone, as the second argument is a struct that would make a poor log text, and
// returns true so that the library reports the effect as applied.
TWL_SCRIPT(inputlib_test_steam_trigger)
{
    s_steam.push_back("trigger(" + Args(frame, 1) + ")");
    SetGlobal(n_gamepad_steam_test_command, frame.Arg(1));
    return Bool(true);
}
// Used as a method of the effect, not as a function found by name. It logs the pad's index, the
// trigger and the strength factor as they were handed over.
TWL_SCRIPT(inputlib_test_steam_apply_ps5)
{
    s_steam.push_back("ps5(" + Args(frame, 3) + ")");
    return Bool(true);
}
// The logged index shows which Steam index the library worked out for a pad, even in cases where
// it then drops the answer.
TWL_SCRIPT(inputlib_test_steam_controller_for_index)
{
    s_steam.push_back("controller_for(" + Args(frame, 1) + ")");
    return Real(Lookup(s_handleOfIndex, frame.Arg(0), 0));
}
TWL_SCRIPT(inputlib_test_steam_index_for_controller)
{
    return Real(Lookup(s_indexOfHandle, frame.Arg(0), -1));
}
TWL_SCRIPT(inputlib_test_steam_type_for_handle)
{
    return Real(Lookup(s_typeOfHandle, frame.Arg(0), -1));
}
// Builds a new array at each call, with the handles in the order of s_connected, as the script
// under test compares it with the stored one.
TWL_SCRIPT(inputlib_test_steam_connected)
{
    Value array = Call(f_array_create, nullptr, nullptr, Real(0));
    for (double handle : s_connected) Call(f_array_push, nullptr, nullptr, array, Real(handle));
    return array;
}

namespace {

class GamepadSteam : public GamepadDeviceTest {
protected:
    // The log and the tables are shared by all tests of the file, so whatever one test left behind
    // has to go before the next starts.
    void SetUp() override
    {
        GamepadDeviceTest::SetUp();
        s_steam.clear();
        s_handleOfIndex.clear();
        s_indexOfHandle.clear();
        s_typeOfHandle.clear();
        s_connected.clear();
    }
    // Steam's functions and constants where the library looks them up.
    static void GiveSteam(const Value& holder)
    {
        const std::pair<const char*, CompiledFunction> functions[] = {
            {"steam_input_set_led_color", twl_Script_inputlib_test_steam_led},
            {"steam_input_set_dualsense_trigger_effect", twl_Script_inputlib_test_steam_trigger},
            {"steam_input_get_controller_for_gamepad_index", twl_Script_inputlib_test_steam_controller_for_index},
            {"steam_input_get_gamepad_index_for_controller", twl_Script_inputlib_test_steam_index_for_controller},
            {"steam_input_get_input_type_for_handle", twl_Script_inputlib_test_steam_type_for_handle},
            {"steam_input_get_connected_controllers", twl_Script_inputlib_test_steam_connected},
        };
        for (const auto& [name, function] : functions) SetByName(holder, String(name), Method(function));
        // The numbers are those the expected results repeat: flag 1 or 2 as the third argument of
        // led, and mask 4 for the left trigger or 8 for the right.
        const std::pair<const char*, double> constants[] = {
            {"steam_input_led_flag_set_color", 1},
            {"steam_input_led_flag_restore_user_default", 2},
            {"steam_input_sce_pad_trigger_effect_trigger_mask_l2", 4},
            {"steam_input_sce_pad_trigger_effect_trigger_mask_r2", 8},
            {"steam_input_sce_pad_trigger_effect_mode_off", 20},
        };
        for (const auto& [name, value] : constants) SetByName(holder, String(name), Real(value));
    }
    // Returns the log and leaves it empty, so each check sees just the calls made since the one
    // before. A check that skips this would pass its calls on to the next case.
    static Lines TakeSteam() { return std::exchange(s_steam, {}); }
};

TEST_F(GamepadSteam, TheLightGoesThroughSteamOrTheConsolesCalls)
{
    // An undefined colour stands for the default, and an undefined handle for a pad that Steam has
    // not recognised. The two call lists are kept apart so that a light sent by the wrong route
    // fails on both.
    struct Case {
        const char* name;
        double osType;
        bool steam;
        Value handle;
        Value color;
        Lines steamCalls;
        Lines runnerCalls;
    };
    // Through Steam, colour 255 goes out with flag 1, while the default goes out as colour 0 with
    // flag 2. The consoles need no handle, and there the default has its own reset call instead of
    // a colour value.
    const Case cases[] = {
        {"a colour through Steam", kOsWindows, true, Real(5), Real(255), {"led(5,255,1)"}, {}},
        {"the default through Steam", kOsWindows, true, Real(5), Undefined(), {"led(5,0,2)"}, {}},
        {"no handle, nothing sent", kOsWindows, true, Undefined(), Real(255), {}, {}},
        {"Windows without Steam sends nothing", kOsWindows, false, Real(5), Real(255), {}, {}},
        {"a PS4 colour", kOsPs4, false, Undefined(), Real(255), {}, {"set_color(4,255)"}},
        {"a PS4 default", kOsPs4, false, Undefined(), Undefined(), {}, {"ps4_reset_color(4)"}},
        {"a PS5 default", kOsPs5, false, Undefined(), Undefined(), {}, {"ps5_reset_color(4)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        const Value pad = NewPad(4);
        // Every row gets Steam's functions, even those without Steam. Silence in such a row is
        // therefore the effect of the flag or the handle and not of a function that couldn't be
        // found.
        GiveSteam(pad);
        SetGlobal(n___input_using_steamworks, Bool(c.steam));
        Set(pad, n___steam_handle, c.handle);
        // Drops the runner calls made while the pad was built, so that the comparison below covers
        // the colour alone.
        TakeCalls();
        Do(pad, n___color_set, c.color);
        EXPECT_EQ(TakeSteam(), c.steamCalls);
        EXPECT_EQ(TakeCalls(), c.runnerCalls);
    }
}

TEST_F(GamepadSteam, ATriggerEffectIsSentAsACommandWithItsMaskAndAScaledCopy)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    GiveSteam(pad);
    SetGlobal(n___input_using_steamworks, Bool(true));
    // Translates an effect's own mode into Steam's, with the mode written as text for the key.
    // Mode 1 of the feedback effect is thus sent as 21, and mode 0 of the off effect as 20.
    SetGlobal(n___input_steam_trigger_mode, Struct({}));
    SetByName(GetGlobal(n___input_steam_trigger_mode), "0"_s, Real(20));
    SetByName(GetGlobal(n___input_steam_trigger_mode), "1"_s, Real(21));
    Set(pad, n___steam_handle, Real(5));
    // This struct is shared by both feedback rows and checked again after the loop, so scaling it
    // in place instead of scaling a copy would show.
    const Value params = Struct({{n_strength, Real(0.8)}});
    const Value feedback = Struct({{n___mode, Real(1)}, {n___mode_name, "feedback"_s}, {n___params, params}});
    const Value off = Struct({{n___mode, Real(0)}, {n___mode_name, "off"_s}, {n___params, Struct({})}});
    SetGlobal(n_gamepad_steam_test_command, Undefined());
    struct Case {
        const char* name;
        double trigger;
        const Value* effect;
        double factor;
        std::string sent; // the command's mask, mode and parameters
    };
    // In the first row strength 0.8 times factor 0.5 is sent as 0.40, under mask 8 and mode 21.
    // The second row uses the same effect at factor 1 and must send 0.80; had the first row
    // changed the effect itself, it would send 0.40. The parameter block takes the effect's mode
    // name followed by "_param".
    const Case cases[] = {
        {"the right trigger, at half strength", gp_shoulderrb, &feedback, 0.5, "8 21 feedback_param 0.40"},
        {"the left trigger, at full strength: the effect kept its own", gp_shoulderlb, &feedback, 1,
         "4 21 feedback_param 0.80"},
        {"off, with empty parameters", gp_shoulderlb, &off, 1, "4 20 off_param"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(bool(Do(pad, n___trigger_effect_apply, Real(c.trigger), *c.effect, Real(c.factor))));
        EXPECT_EQ(TakeSteam(), Lines{"trigger(5)"});
        const Value command = GetGlobal(n_gamepad_steam_test_command);
        // The command has one slot for each trigger. Both hold the same entry, and the mask tells
        // which trigger it is meant for.
        const Value slots = Get(command, n_command);
        ASSERT_EQ(Call(f_array_length, nullptr, nullptr, slots).ToReal(), 2);
        EXPECT_TRUE(slots.At(0) == slots.At(1)) << "one command in both slots";
        const Value data = Get(slots.At(0), n_command_data);
        const std::vector<std::string> names = SortedNames(data);
        // Exactly one parameter block may be present. The check has to stop the test on failure,
        // because names[0] is read straight after it.
        ASSERT_EQ(names.size(), 1u);
        const Value sent = GetByName(data, String(names[0].c_str()));
        std::string text = Get(command, n_trigger_mask).ToText() + " " + Get(slots.At(0), n_mode).ToText() + " " +
                           names[0];
        // Sorted names give the text a fixed order. The off effect has no parameters, so its text
        // ends with the block's name.
        for (const std::string& name : SortedNames(sent))
            text += " " + Call(f_string, nullptr, nullptr, GetByName(sent, String(name.c_str()))).ToText();
        EXPECT_EQ(text, c.sent);
    }
    EXPECT_EQ(Get(params, n_strength).ToReal(), 0.8);

    // Without a handle, without Steam, and a value that is no trigger.
    Set(pad, n___steam_handle, Undefined());
    EXPECT_FALSE(bool(Do(pad, n___trigger_effect_apply, Real(gp_shoulderlb), feedback, Real(1))));
    // The handle is given back as Steam is switched off, so each of the two refusals has a single
    // cause.
    SetGlobal(n___input_using_steamworks, Bool(false));
    Set(pad, n___steam_handle, Real(5));
    EXPECT_FALSE(bool(Do(pad, n___trigger_effect_apply, Real(gp_shoulderrb), feedback, Real(1))));
    EXPECT_TRUE(TakeSteam().empty());
    // 32769 is a gamepad button but no trigger. The error is raised although Steam is still off
    // here, so the trigger is checked even when nothing could be sent.
    EXPECT_EQ(ThrownMessageOf([&] { Do(pad, n___trigger_effect_apply, Real(32769), feedback, Real(1)); }),
              InputError("Value 32769 not a gamepad trigger"));
    // The PS5 hands the effect its own console call.
    UsePlatform(kOsPs5);
    // Steam stays switched off, so the true result comes from the effect's own method. It receives
    // the factor 0.50 unapplied, along with pad 4 and trigger 32776, and no Steam command is
    // built.
    Set(feedback, n___apply_ps5, Method(twl_Script_inputlib_test_steam_apply_ps5));
    EXPECT_TRUE(bool(Do(pad, n___trigger_effect_apply, Real(gp_shoulderrb), feedback, Real(0.5))));
    EXPECT_EQ(TakeSteam(), Lines{"ps5(4,32776,0.50)"});
}

TEST_F(GamepadSteam, AVirtualPadTakesItsControllersHandleAndTypes)
{
    // The asked list and the result are separate checks because several rows do ask Steam for a
    // controller and still leave the pad as it was.
    struct Case {
        const char* name;
        double osType;
        bool steam;
        int slot;
        std::map<int, FakeSlot> slots;
        Lines asked;
        std::string result; // handle, Steam index, description, raw type, simple type
    };
    // On Linux a slot can count as virtual by its description, as the first of these, or by its
    // GUID, as the second. The plain one shares the description "Pad" with the second, so only the
    // GUID tells them apart.
    const FakeSlot virtualPad{"Valve Streaming Gamepad", "none"};
    const FakeSlot steamGuid{"Pad", "03000000de280000ff11000001000000"};
    const FakeSlot plain{"Pad", "03000000aaaa0000bbbb000001000000"};
    // In the last row slots 0 and 2 are virtual and slot 1 is skipped in the count, so the pad in
    // slot 2 has Steam index 1 and gets handle 6. The slot number and the Steam index differ
    // there. In the row before, index 0 is asked for and has a handle, yet the pad in slot 2 is
    // plain and takes nothing.
    const Case cases[] = {
        {"without Steam nothing is asked", kOsWindows, false, 4, {}, {}, "undefined undefined Before"},
        {"an XInput pad on Windows",
         kOsWindows,
         true,
         0,
         {},
         {"controller_for(0)"},
         "5 0 Xbox One Controller XBoxOneController xbox one"},
        {"a DirectInput pad on Windows is asked for and dropped",
         kOsWindows,
         true,
         4,
         {},
         {"controller_for(4)"},
         "undefined undefined Before"},
        {"macOS", kOsMacOs, true, 0, {}, {"controller_for(0)"}, "undefined undefined Before"},
        {"Linux without a virtual pad asks for -1",
         kOsLinux,
         true,
         2,
         {{0, plain}, {1, plain}, {2, plain}},
         {"controller_for(-1)"},
         "undefined undefined Before"},
        {"Linux: a plain pad above a virtual one is no virtual pad",
         kOsLinux,
         true,
         2,
         {{0, virtualPad}, {1, plain}, {2, plain}},
         {"controller_for(0)"},
         "undefined undefined Before"},
        {"Linux: the second virtual pad takes Steam index 1",
         kOsLinux,
         true,
         2,
         {{0, virtualPad}, {1, plain}, {2, steamGuid}},
         {"controller_for(1)"},
         "6 1 Xbox One Controller XBoxOneController xbox one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        if (!c.slots.empty()) FakeSlots(c.slots);
        const Value pad = NewPad(c.slot);
        GiveSteam(pad);
        // A mark put on after construction: a description that still reads "Before" shows that the
        // recognition didn't touch the pad.
        Set(pad, n_description, "Before"_s);
        // Registers type 2, the type of all three handles below, with its raw type and its name.
        // The simple type "xbox one" is not given here, so the library has to find it by itself.
        Run(twl_Script___input_steam_type_set, Real(2), "XBoxOneController"_s, "Xbox One Controller"_s);
        s_handleOfIndex = {{0, 5}, {1, 6}, {4, 7}};
        s_indexOfHandle = {{5, 0}, {6, 1}, {7, 4}};
        s_typeOfHandle = {{5, 2}, {6, 2}, {7, 2}};
        // Gives the pad the flag its platform would: true for slots 0 to 3 and false from 4 on. It
        // is set on Windows alone, since the other platforms have no such flag.
        if (c.osType == kOsWindows) Set(pad, n_xinput, Bool(c.slot < 4));
        SetGlobal(n___input_using_steamworks, Bool(c.steam));
        RunOn(pad, twl_Script___input_gamepad_set_virtual);
        EXPECT_EQ(TakeSteam(), c.asked);
        std::string result = Get(pad, n___steam_handle).ToText() + " " + Get(pad, n___steam_handle_index).ToText() +
                             " " + Get(pad, n_description).ToText();
        // The types are compared only for a pad that got a handle, which is why the results of
        // dropped pads end at the description.
        if (!Get(pad, n___steam_handle).IsUndefined())
            result += " " + Get(pad, n_raw_type).ToText() + " " + Get(pad, n_simple_type).ToText();
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(GamepadSteam, SteamsUnusableAnswersEndTheRecognitionWhereTheyArrive)
{
    // The three answers come in the order in which the library needs them: the handle, its index,
    // then its type.
    struct Case {
        const char* name;
        double handle;
        double index;
        double type;
        std::string result; // handle, Steam index, description
    };
    // The results show how far the recognition went. A handle of 0 stores nothing, an index of -1
    // is stored beside the handle, and a negative or unregistered type leaves both in place with
    // the description unchanged.
    const Case cases[] = {
        {"a handle of 0 is none", 0, 0, 2, "undefined undefined XInput"},
        {"a Steam index of -1 keeps the handle", 5, -1, 2, "5 -1 XInput"},
        {"a negative type", 5, 0, -1, "5 0 XInput"},
        {"a type without registration", 5, 0, 9, "5 0 XInput"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(kOsWindows);
        const Value pad = NewPad(0);
        GiveSteam(pad);
        // The tables are keyed by the row's own handle, 0 included. A library that went on with
        // handle 0 would get real answers, and the first row would fail.
        s_handleOfIndex = {{0, c.handle}};
        s_indexOfHandle = {{c.handle, c.index}};
        s_typeOfHandle = {{c.handle, c.type}};
        SetGlobal(n___input_using_steamworks, Bool(true));
        RunOn(pad, twl_Script___input_gamepad_set_virtual);
        EXPECT_EQ(Get(pad, n___steam_handle).ToText() + " " + Get(pad, n___steam_handle_index).ToText() + " " +
                      Get(pad, n_description).ToText(),
                  c.result);
    }
}

TEST_F(GamepadSteam, TheHandlesChangeWithTheirOrderOrAGamepadsSteamIndex)
{
    struct Case {
        const char* name;
        std::vector<double> stored;
        std::vector<double> connected;
        // -2 is this test's own mark for a pad that gets no handle at all. It has to differ from
        // -1, which is an index Steam can really answer.
        double padIndex; // the Steam index the pad in slot 0 holds for handle 5
        bool changed;
    };
    const Case cases[] = {
        {"none at all", {}, {}, -2, false},
        {"the same handles", {5, 6}, {5, 6}, 0, false},
        {"another order", {5, 6}, {6, 5}, 0, true},
        {"another count", {5}, {5, 6}, 0, true},
        {"a pad whose index moved", {5, 6}, {5, 6}, 1, true},
        {"a pad Steam keeps at -1", {5}, {5}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(kOsWindows);
        // The script runs on the caller and not on a pad, so Steam's functions have to be found
        // there.
        GiveSteam(Object(Caller()));
        // The handles the library remembers from an earlier look, against which the connected ones
        // are compared.
        Value stored = Call(f_array_create, nullptr, nullptr, Real(0));
        for (double handle : c.stored) Call(f_array_push, nullptr, nullptr, stored, Real(handle));
        SetGlobal(n___input_steam_handles, stored);
        s_connected = c.connected;
        const Value pad = NewPad(0);
        if (c.padIndex != -2) {
            Set(pad, n___steam_handle, Real(5));
            Set(pad, n___steam_handle_index, Real(c.padIndex));
            // With 1 on the pad Steam answers 0 for handle 5, so the index has moved although the
            // handle lists are equal. With 0 or -1 Steam answers the same value, and nothing has
            // changed.
            s_indexOfHandle = {{5, c.padIndex == 1 ? 0 : c.padIndex}};
        }
        EXPECT_EQ(bool(Run(twl_Script___input_steam_handles_changed)), c.changed);
    }
}

TEST_F(GamepadSteam, ALaterRegistrationOfATypeReplacesIt)
{
    StartOn(kOsWindows);
    Run(twl_Script___input_steam_type_set, Real(3), "PS4Controller"_s, "PS4 Controller"_s);
    // Leaves the name out. The earlier "PS4 Controller" must not survive beside the new raw type,
    // so the entry in the name table becomes undefined.
    Run(twl_Script___input_steam_type_set, Real(3), "PS5Controller"_s);
    EXPECT_EQ(GetByName(GetGlobal(n___input_steam_type_to_raw), "3"_s).ToText(), "PS5Controller");
    EXPECT_TRUE(GetByName(GetGlobal(n___input_steam_type_to_name), "3"_s).IsUndefined());
}

} // namespace
