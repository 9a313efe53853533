// The binding scan of one source and the player's scan lists: the keyboard's one current key
// (7 refused, 8 taken; the runner's keys end at 255, so 57343 and 57344 never reach the scan; an
// ignored key hiding another held key), the mouse's button, then wheel up,
// then wheel down (the wheel tried while the mouse is blocked), a key or button tapped between
// two frames in its frame only, the gamepad's controls in their
// order and its axes past the threshold; the truth-value form; the lists' keys as the filter
// reads them; set, get and clear of the lists.

#include "InputTestSupport.h"
#include "PlayerTestSupport.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

// Global struct that stands in for the pad's state, keyed by control number as text. The gamepad
// test fills it and the three scripts below read it through ScanPadControl; a script sees just its
// own argument, so the state has to reach it through a global.
TWL_NAME(inputlib_test_scan_pad);

// The scripted pad's control as a number: held 1, an axis's reading otherwise; 0 when not set.
Value ScanPadControl(const Value& control)
{
    // Struct members are named by text, so the number goes through f_string here and again where
    // the test writes it. Were the two conversions to differ, a control that is set would read as
    // 0.
    const Value entry = GetByName(GetGlobal(n_inputlib_test_scan_pad), Call(f_string, nullptr, nullptr, control));
    // A control missing from the struct reads as 0, so an empty struct is a pad with nothing held
    // and its sticks at rest, and the callers can compare numbers without testing for undefined.
    return entry.IsUndefined() ? Real(0) : entry;
}

// Covers the four stick axes with both ends included, which relies on their constants being
// consecutive. Whatever lies outside that range is treated as a button.
bool IsStick(const Value& control)
{
    return control >= Real(gp_axislh) && control <= Real(gp_axisrv);
}

} // namespace

// A stick is not held even at a reading of 1, and a button is held at exactly 1. Without the stick
// test, a fully pushed axis would also answer as a button.
TWL_SCRIPT(inputlib_test_scan_held)
{
    return Bool(!IsStick(frame.Arg(0)) && ScanPadControl(frame.Arg(0)) == Real(1));
}
// Returns the reading with its sign, because the scan takes the direction from it: -0.8 ends as
// the axis flag 1 and 0.8 as 0.
TWL_SCRIPT(inputlib_test_scan_value)
{
    return ScanPadControl(frame.Arg(0));
}
TWL_SCRIPT(inputlib_test_scan_is_axis)
{
    return Bool(IsStick(frame.Arg(0)));
}

namespace {

// Fixture that drives the scan from both ends: real key and mouse messages followed by a frame
// update, and a pad whose answers come from the scripted struct. A test sets the lists first and
// scans second, since Scan() passes on whatever player 0 holds at that moment.
class SourceScan : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        IO_UpdateFrame();
        UseGameProfiles();
        // The scan of a device finds nothing while its flag is false, so both are set here and the
        // cases do not hang on what the profiles bind. Tests turn a flag off again to check that
        // gate.
        SetGlobal(n___input_any_keyboard_binding_defined, Bool(true));
        SetGlobal(n___input_any_gamepad_binding_defined, Bool(true));
        SetGlobal(n_inputlib_test_scan_pad, Struct({}));
        // The runner has to report the pad as well as the library having a struct in slot 0;
        // PutGamepad supplies the second half.
        ConnectPads(1);
        const Value pad = PutGamepad(0);
        // These three methods replace the struct's own, so what the scan learns about a control
        // comes from the scripted struct and not from a device.
        Set(pad, n_get_held, Method(twl_Script_inputlib_test_scan_held));
        Set(pad, n_get_value, Method(twl_Script_inputlib_test_scan_value));
        Set(pad, n_is_axis, Method(twl_Script_inputlib_test_scan_is_axis));
        // Drops the lines written during set-up, so that the next NewLines() returns just what
        // came after it.
        NewLines();
    }
    // The scan of a kind for player 0 and slot 0 through player 0's lists: "undefined", "true" or
    // the binding's type, value, axis flag, gamepad and label.
    std::string Scan(int kind, bool truth = false)
    {
        // Kind 0 is the keyboard, 1 the mouse and 2 the gamepad. The filter lists are arguments of
        // the scan, so they are read from player 0 anew on each call.
        const Value found = Run(twl_Script___input_source_scan_for_binding, Int64(kind), Real(0), Real(0), Bool(truth),
                                Get(Player(0), n___rebind_ignore_struct), Get(Player(0), n___rebind_allow_struct));
        // A miss is undefined in both forms, not false. A hit in the truth-value form is no struct
        // either and comes back as the text "1".
        if (!bool(Call(f_is_struct, nullptr, nullptr, found))) return found.ToText();
        // Members a binding does not use print as undefined, so a wheel binding, which has no
        // value, reads "mouse wheel up undefined undefined undefined mouse wheel up".
        return Get(found, n_type).ToText() + " " + Get(found, n_value).ToText() + " " +
               Get(found, n_axis_negative).ToText() + " " + Get(found, n___gamepad_index).ToText() + " " +
               Get(found, n___label).ToText();
    }
    // Without a player index the lists go to player 0, the player Scan() reads. Both are replaced
    // together, and undefined removes a list, so a case never inherits the filter of the one
    // before.
    static void Lists(const Value& ignore, const Value& allow)
    {
        Call(twl_Script_input_binding_scan_set_params, nullptr, nullptr, ignore, allow);
    }
};

TEST_F(SourceScan, TheKeyboardTakesTheOneCurrentKeyInRange)
{
    struct Case {
        const char* name;
        std::vector<int> held; // pressed in order; the last is the current key
        // Lets 7 and 8 be tried while 65 is the key actually held: the scan must judge the current
        // key's number, not the held key. As 0 means "keep", a current key of 0 cannot be
        // expressed here.
        double current;        // keyboard_key written after the presses, 0 to keep it
        Value ignore, allow;
        const char* found;
    };
    // Text stands for a character code with no change of case: "A" is 65, while "a" is 97 and so
    // does not filter key 65. An empty allow list differs from undefined, as it lets nothing
    // through. Key 18 is refused with no list given, and being pressed last it is the current key,
    // so the scan does not fall back to the 65 still held.
    const Case cases[] = {
        {"A", {65}, 0, Undefined(), Undefined(), "key 65 undefined undefined A"},
        {"nothing held", {}, 0, Undefined(), Undefined(), "undefined"},
        {"7", {65}, 7, Undefined(), Undefined(), "undefined"},
        {"8", {65}, 8, Undefined(), Undefined(), "key 8 undefined undefined backspace"},
        {"an ignored key hides the held A", {65, 18}, 0, Undefined(), Undefined(), "undefined"},
        {"\"A\" ignores 65", {65}, 0, "A"_s, Undefined(), "undefined"},
        {"65 ignores 65", {65}, 0, Real(65), Undefined(), "undefined"},
        {"\"a\" is 97, not 65", {65}, 0, "a"_s, Undefined(), "key 65 undefined undefined A"},
        {"allowed by \"A\"", {66, 65}, 0, Undefined(), Array("A"_s), "key 65 undefined undefined A"},
        {"not allowed", {65}, 0, Undefined(), Array("B"_s), "undefined"},
        {"an empty allow list", {65}, 0, Undefined(), Array(), "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : c.held) Send(KeyDown(key));
        IO_UpdateFrame();
        // Written after the frame update, so that the scan reads this value and not the one left
        // by the key presses.
        if (c.current != 0) WriteVariable("keyboard_key", c.current);
        Lists(c.ignore, c.allow);
        EXPECT_EQ(Scan(0), c.found);
        // The truth-value form must hit and miss on exactly the same input as the binding form;
        // the same check follows in the mouse and gamepad cases.
        EXPECT_EQ(Scan(0, true), std::string(c.found) == "undefined" ? "undefined" : "1");
        // The release gets a frame of its own. Otherwise it would fall into the next case's frame,
        // or the key would stay held and be found there.
        for (int key : c.held) Send(KeyUp(key));
        IO_UpdateFrame();
    }
    EXPECT_EQ(InputLines(NewLines()), Lines{}) << "no trace on this platform";
    // Key 65 is held just as in the first case, which finds it, so the undefined below can come
    // only from the flag.
    Send(KeyDown(65));
    IO_UpdateFrame();
    SetGlobal(n___input_any_keyboard_binding_defined, Bool(false));
    EXPECT_EQ(Scan(0), "undefined") << "no default profile binds a key";
}

TEST_F(SourceScan, TheMouseTriesItsButtonThenWheelUpThenWheelDown)
{
    struct Case {
        const char* name;
        int button;             // held, 0 for none
        // A positive delta is wheel up and a negative one wheel down. With 120 and -120 in one
        // frame both directions are active, so the order in which the scan tries them decides.
        std::vector<int> wheel; // deltas this frame
        bool blocked;
        Value ignore, allow;
        const char* found;
    };
    // A button that is blocked or filtered does not end the scan, which goes on to the wheel:
    // button 2 held with a delta of -120 gives wheel down while the mouse is blocked. In "only
    // wheel up allowed" the button and wheel down both fail the allow list, so nothing is left.
    // That list is bare text, which counts as a list of one entry.
    const Case cases[] = {
        {"right button",
         2,
         {},
         false,
         Undefined(),
         Undefined(),
         "mouse button 2 undefined undefined mouse button right"},
        {"the left button",
         1,
         {},
         false,
         Undefined(),
         Undefined(),
         "mouse button 1 undefined undefined mouse button left"},
        {"nothing", 0, {}, false, Undefined(), Undefined(), "undefined"},
        {"wheel up before down",
         0,
         {120, -120},
         false,
         Undefined(),
         Undefined(),
         "mouse wheel up undefined undefined undefined mouse wheel up"},
        {"wheel down",
         0,
         {-120},
         false,
         Undefined(),
         Undefined(),
         "mouse wheel down undefined undefined undefined mouse wheel down"},
        {"the wheel while the mouse is blocked",
         2,
         {-120},
         true,
         Undefined(),
         Undefined(),
         "mouse wheel down undefined undefined undefined mouse wheel down"},
        {"a filtered button does not hide the wheel",
         2,
         {120},
         false,
         Real(2),
         Undefined(),
         "mouse wheel up undefined undefined undefined mouse wheel up"},
        {"only wheel up allowed", 2, {-120}, false, Undefined(), "mouse wheel up"_s, "undefined"},
        {"wheel up ignored",
         0,
         {120, -120},
         false,
         "mouse wheel up"_s,
         Undefined(),
         "mouse wheel down undefined undefined undefined mouse wheel down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.button != 0) Send(ButtonDown(c.button));
        for (int delta : c.wheel) Send(Wheel(delta));
        IO_UpdateFrame();
        // Written for each case, false included, so a blocked case does not carry over into the
        // next.
        SetGlobal(n___input_window_focus_block_mouse, Bool(c.blocked));
        Lists(c.ignore, c.allow);
        EXPECT_EQ(Scan(1), c.found);
        EXPECT_EQ(Scan(1, true), std::string(c.found) == "undefined" ? "undefined" : "1");
        // Only the button needs a release. The wheel's movement ends with its frame, which the
        // following update closes.
        if (c.button != 0) Send(ButtonUp(c.button));
        IO_UpdateFrame();
    }
}

// A key or button pressed and released between two frames is held in neither: it is active in the
// frame it happened in, and in no later one, where a held one is taken first.
TEST_F(SourceScan, ATapBetweenTwoFramesIsActiveInItsFrameOnly)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<WindowMessage> messages; // before the frame
        std::vector<WindowMessage> release;  // after it
        bool blocked;
        Value ignore;
        const char* found;
    };
    // The held B wins although A was pressed later, so a tap counts only when no usable key is
    // held. Of two tapped buttons the number decides and not the order: 3 is pressed and released
    // before 2 and is still the one found. A tap passes the same range, filter and block checks as
    // a held input.
    const Case cases[] = {
        {"a key", 0, {KeyDown(65), KeyUp(65)}, {}, false, Undefined(), "key 65 undefined undefined A"},
        {"a key tapped while another is held: the held one",
         0,
         {KeyDown(66), KeyDown(65), KeyUp(65)},
         {KeyUp(66)},
         false,
         Undefined(),
         "key 66 undefined undefined B"},
        {"an ignored key", 0, {KeyDown(65), KeyUp(65)}, {}, false, "A"_s, "undefined"},
        {"a key of 7", 0, {KeyDown(7), KeyUp(7)}, {}, false, Undefined(), "undefined"},
        {"the right button",
         1,
         {ButtonDown(2), ButtonUp(2)},
         {},
         false,
         Undefined(),
         "mouse button 2 undefined undefined mouse button right"},
        {"two buttons: the higher",
         1,
         {ButtonDown(3), ButtonUp(3), ButtonDown(2), ButtonUp(2)},
         {},
         false,
         Undefined(),
         "mouse button 3 undefined undefined mouse button middle"},
        {"a button while the mouse is blocked", 1, {ButtonDown(2), ButtonUp(2)}, {}, true, Undefined(), "undefined"},
        {"an ignored button", 1, {ButtonDown(2), ButtonUp(2)}, {}, false, Real(2), "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const WindowMessage& m : c.messages) Send(m);
        IO_UpdateFrame();
        SetGlobal(n___input_window_focus_block_mouse, Bool(c.blocked));
        Lists(c.ignore, Undefined());
        EXPECT_EQ(Scan(c.kind), c.found);
        EXPECT_EQ(Scan(c.kind, true), std::string(c.found) == "undefined" ? "undefined" : "1");
        // Sent after the scan, so that a key meant to be held stays down for the whole frame under
        // test.
        for (const WindowMessage& m : c.release) Send(m);
        IO_UpdateFrame();
        // The block and the lists are lifted before the second scan. Left in place they would hide
        // a tap that had wrongly survived, and the undefined expected below would prove nothing.
        SetGlobal(n___input_window_focus_block_mouse, Bool(false));
        Lists(Undefined(), Undefined());
        EXPECT_EQ(Scan(c.kind), "undefined") << "the frame after";
    }
    Send(KeyDown(65));
    Send(KeyUp(65));
    IO_UpdateFrame();
    // Kept and put back afterwards, since the test changes a library-wide setting and its starting
    // value is not assumed.
    const Value allowed = GetGlobal(n___input_keyboard_allowed);
    SetGlobal(n___input_keyboard_allowed, Bool(false));
    EXPECT_EQ(Scan(0), "undefined") << "the keyboard not allowed";
    SetGlobal(n___input_keyboard_allowed, allowed);
}

TEST_F(SourceScan, TheGamepadTriesItsControlsInOrder)
{
    struct Case {
        const char* name;
        // Controls are listed with the expected loser first, 32770 before 32769 for example, so a
        // scan that followed the struct's order instead of its own would fail.
        std::vector<std::pair<double, double>> controls; // control, held 1 or an axis's reading
        Value ignore;
        const char* found;
    };
    // Filtering the winner moves the scan on to the next control, so ignoring 32769 yields 32770.
    // For an axis the sign picks the direction and the label, and a reading of 0.3 stays within
    // the threshold where 0.8 passes it.
    const Case cases[] = {
        {"face1 before face2",
         {{32770, 1}, {32769, 1}},
         Undefined(),
         "gamepad button 32769 undefined 0 gamepad face south"},
        {"an ignored face1",
         {{32770, 1}, {32769, 1}},
         Real(32769),
         "gamepad button 32770 undefined 0 gamepad face east"},
        {"face buttons before the d-pad",
         {{gp_padu, 1}, {32772, 1}},
         Undefined(),
         "gamepad button 32772 undefined 0 gamepad face north"},
        {"start before select",
         {{gp_select, 1}, {32778, 1}},
         Undefined(),
         "gamepad button 32778 undefined 0 gamepad start"},
        {"a left push", {{gp_axislh, -0.8}}, Undefined(), "gamepad axis 32785 1 0 gamepad thumbstick l left"},
        {"a right push", {{gp_axislh, 0.8}}, Undefined(), "gamepad axis 32785 0 0 gamepad thumbstick l right"},
        {"within the threshold", {{gp_axislh, 0.3}}, Undefined(), "undefined"},
        {"an extended control", {{32895, 1}}, Undefined(), "gamepad button 32895 undefined 0 gamepad paddle 4"},
        {"nothing", {}, Undefined(), "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new struct for each case drops the previous case's controls. No frame update is
        // needed, as the pad's methods read the struct at the moment of the scan.
        SetGlobal(n_inputlib_test_scan_pad, Struct({}));
        for (const auto& [control, value] : c.controls)
            SetByName(GetGlobal(n_inputlib_test_scan_pad), Call(f_string, nullptr, nullptr, Real(control)),
                      Real(value));
        Lists(c.ignore, Undefined());
        EXPECT_EQ(Scan(2), c.found);
        EXPECT_EQ(Scan(2, true), std::string(c.found) == "undefined" ? "undefined" : "1");
    }
    SetGlobal(n___input_any_gamepad_binding_defined, Bool(false));
    EXPECT_EQ(Scan(2), "undefined") << "no default profile binds a gamepad";
    // A kind beyond 2 is answered with undefined and raises no error.
    EXPECT_EQ(Scan(3), "undefined") << "no such kind";
}

TEST_F(SourceScan, TheListsAreStoredAsKeysAndReplacedWhole)
{
    struct Case {
        const char* name;
        Value ignore, allow;
        const char* got; // ignore_array / allow_array
    };
    // Entries are kept as member names, so "A" and 65 both become "65" and appear once. Of a
    // longer text the first character counts, which turns "select" into 115, the code of "s"; the
    // wheel's names are exempt and stay whole. No case ends with more than one key in a list, so
    // the order of the names does not matter.
    const Case cases[] = {
        {"nothing", Undefined(), Undefined(), "undefined / undefined"},
        {"one number", Real(27), Undefined(), "[ \"27\" ] / undefined"},
        {"\"A\" and 65 are one key", Array("A"_s, Real(65)), Undefined(), "[ \"65\" ] / undefined"},
        {"\"a\" and a longer text", Array("a"_s), "select"_s, "[ \"97\" ] / [ \"115\" ]"},
        {"the wheel keeps its name", Undefined(), "mouse wheel up"_s, "undefined / [ \"mouse wheel up\" ]"},
        {"an empty allow list", Undefined(), Array(), "undefined / [  ]"},
        {"a gamepad constant", Real(32769), Undefined(), "[ \"32769\" ] / undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are filled first, so a case with undefined shows that the old entry is
        // removed and not merely left alone.
        Lists(Real(1), Real(2));
        Lists(c.ignore, c.allow);
        const Value got = Run(twl_Script_input_binding_scan_get_params);
        EXPECT_EQ(Get(got, n_ignore_array).ToText() + " / " + Get(got, n_allow_array).ToText(), c.got);
    }
    // Clearing must leave undefined and not empty lists, because an empty allow list would refuse
    // every binding.
    Lists(Real(1), Real(2));
    Run(twl_Script_input_binding_scan_clear_params);
    EXPECT_TRUE(Get(Player(0), n___rebind_ignore_struct).IsUndefined());
    EXPECT_TRUE(Get(Player(0), n___rebind_allow_struct).IsUndefined());
    // Player 3's lists stay in place until the end of the test, where they serve to detect a
    // refused call that wrote anyway.
    Run(twl_Script_input_binding_scan_set_params, Real(1), Real(2), Real(3));
    EXPECT_EQ(Get(Run(twl_Script_input_binding_scan_get_params, Real(3)), n_ignore_array).ToText(), "[ \"1\" ]");
    EXPECT_TRUE(Get(Player(0), n___rebind_ignore_struct).IsUndefined()) << "player 3's, not player 0's";
    // The nearest indices outside 0 to 3, one on each side, which have different messages.
    for (const Value& index : {Real(4), Real(-1)}) {
        SCOPED_TRACE(index.ToText());
        const std::string error =
            index == Real(4)
                ? InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support "
                             "more players")
                : InputError("Invalid player index provided (-1)");
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_scan_set_params, Real(9), Real(9), index); }), error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_scan_get_params, index); }), error);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_scan_clear_params, index); }), error);
        // Had a refused index been clamped to the last player, the clear just above would have
        // removed these lists.
        EXPECT_TRUE(Get(Player(3), n___rebind_ignore_struct).IsUndefined() == false) << "player 3 kept its lists";
    }
}

} // namespace
