/*
 * Builds the shared ground for the player tests: a library started over fake gamepad hardware, and
 * gamepads whose outputs can be read back as text. Set-up puts the fake hardware under the runner,
 * starts the gamepad back end, initialises the library and makes the log array; tear-down shuts
 * the back end down before it lets go of the hardware. Each output method of a test gamepad writes
 * a line to the log global, then forwards to the library's method, and TakeGamepadLog hands the
 * lines over and starts a new array. StartManualPlay builds on set-up and must come after it.
 */
#include "PlayerTestSupport.h"

#include "gfx/GraphicsDevice.h"
#include "input/Gamepad.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(inputlib_test_gamepad_log);

// The log is a global the test's set-up makes.
void Log(const std::string& line)
{
    // The array is fetched from the global on each call because TakeGamepadLog swaps it for a new
    // one; a kept reference would go on filling the old array.
    Call(f_array_push, nullptr, nullptr, GetGlobal(n_inputlib_test_gamepad_log), String(line.c_str()));
}

std::string SlotOf(PTObjectBase* gamepad)
{
    return Get(gamepad, n_index).ToText();
}

std::string KindOf(const Value& effect)
{
    // A value that is no struct has no mode name to read, so its type stands in: a missing effect
    // is logged as "undefined".
    if (!bool(Call(f_is_struct, nullptr, nullptr, effect))) return Call(f_typeof, nullptr, nullptr, effect).ToText();
    return Get(effect, n___mode_name).ToText();
}

} // namespace

TWL_SCRIPT(inputlib_test_color_set)
{
    Log("color " + SlotOf(self) + " " + frame.Arg(0).ToText());
    return Call(twl_Script___input_class_gamepad___color_set, self, other, frame.Arg(0));
}

TWL_SCRIPT(inputlib_test_vibration_set)
{
    Log("vibration " + SlotOf(self) + " " + frame.Arg(0).ToText() + " " + frame.Arg(1).ToText());
    return Call(twl_Script___input_class_gamepad___vibration_set, self, other, frame.Arg(0), frame.Arg(1));
}

TWL_SCRIPT(inputlib_test_trigger_effect_apply)
{
    Log("trigger " + SlotOf(self) + " " + frame.Arg(0).ToText() + " " + KindOf(frame.Arg(1)) + " " +
        frame.Arg(2).ToText());
    // The library's method runs even when an override is set, so its effects on the gamepad struct
    // still happen; just the answer is replaced.
    const Value answer = Call(twl_Script___input_class_gamepad___trigger_effect_apply, self, other, frame.Arg(0),
                              frame.Arg(1), frame.Arg(2));
    const Value override = GetByName(self, "apply_answer"_s);
    // Undefined means no override was planted, so an apply_answer of false still counts as one.
    return override.IsUndefined() ? answer : override;
}

void PlayerTest::SetUp()
{
    InputLibTest::SetUp();
    // The hardware is set before the back end is loaded and started, so that it comes up on the
    // fake pads.
    GamepadHardware_Set(&m_pads);
    Gamepad_LoadBackEnd();
    Gamepad_Start(true);
    TakeGamepadEvents();
    Initialize();
    // Log pushes onto this array, so it has to exist before a test gamepad's output method runs.
    SetGlobal(n_inputlib_test_gamepad_log, Array());
    NewLines();
}

void PlayerTest::TearDown()
{
    // A focus lost in the test (the cursor and tick tests send one) left the window inactive, and
    // an inactive window reads no gamepad; the window is the process's and outlives the reset, so
    // the tests that follow get it back as the runner starts with it.
    g_GraphicsDevice.windowActive = true;
    Gamepad_Shutdown();
    // m_pads is a member of the fixture and dies with it, so the runner's pointer to it is cleared
    // here, after the shutdown that may still need it.
    GamepadHardware_Set(nullptr);
    TakeGamepadEvents();
    InputLibTest::TearDown();
}

Value PlayerTest::Player(int index)
{
    return GetGlobal(n___input_players).At(index);
}

Value PlayerTest::DefaultPlayer()
{
    return GetGlobal(n___input_default_player);
}

Value PlayerTest::KeyboardSource()
{
    return GetGlobal(n___input_source_keyboard);
}

Value PlayerTest::GamepadSource(int slot)
{
    return GetGlobal(n___input_source_gamepad).At(slot);
}

// The two arrays start afresh on each call, while the two dictionaries are only added to: names
// from an earlier call stay in them.
void PlayerTest::UseVerbs(std::initializer_list<const char*> verbs)
{
    const Value basic = Array();
    SetGlobal(n___input_basic_verb_array, basic);
    const Value all = Array();
    SetGlobal(n___input_all_verb_array, all);
    for (const char* verb : verbs) {
        Call(f_array_push, nullptr, nullptr, GetGlobal(n___input_basic_verb_array), String(verb));
        Call(f_array_push, nullptr, nullptr, GetGlobal(n___input_all_verb_array), String(verb));
        SetByName(GetGlobal(n___input_basic_verb_dict), String(verb), Bool(true));
        SetByName(GetGlobal(n___input_all_verb_dict), String(verb), Bool(true));
    }
}

void PlayerTest::StartManualPlay()
{
    IO_UpdateFrame();
    UseGameProfiles();
    SetGlobal(n___input_source_mode, Int64(kSourceModeManual));
}

void PlayerTest::UseGameProfiles()
{
    // The verbs come first because ensuring a profile gives a player the states and binding slots
    // of the basic verbs known by then.
    UseVerbs({"select", "refund", "cancel"});
    SetGlobal(n___input_default_profile_dict, Struct({}));
    SetByName(GetGlobal(n___input_default_profile_dict), "keyboard_and_mouse"_s, Struct({}));
    SetByName(GetGlobal(n___input_default_profile_dict), "gamepad"_s, Struct({}));
    SetGlobal(n___input_profile_array, Array("keyboard_and_mouse"_s, "gamepad"_s));
    SetGlobal(n___input_strict_binding_check, Bool(true));
    for (const Value& profile : {"keyboard_and_mouse"_s, "gamepad"_s}) {
        Do(DefaultPlayer(), n___profile_ensure, profile);
        for (int p = 0; p < 4; ++p) Do(Player(p), n___profile_ensure, profile);
    }
    const Value keyboard = "keyboard_and_mouse"_s;
    Do(DefaultPlayer(), n___binding_set, keyboard, "select"_s, Real(0),
       Run(twl_Script_input_binding_mouse_button, Real(1)));
    Do(DefaultPlayer(), n___binding_set, keyboard, "refund"_s, Real(0),
       Run(twl_Script_input_binding_mouse_button, Real(2)));
    Do(DefaultPlayer(), n___binding_set, keyboard, "cancel"_s, Real(0), Run(twl_Script_input_binding_key, Real(27)));
    // Strict checking covers just the building of the profiles and is off again when the test body
    // starts.
    SetGlobal(n___input_strict_binding_check, Bool(false));
    NewLines();
}

void PlayerTest::ConnectPads(int count)
{
    for (int i = 0; i < count; ++i) m_pads.AttachController();
    // Changing the fake's device list is not enough: the scan makes the runner notice it, and the
    // events that raises are dropped so the test doesn't meet them.
    Gamepad_ScanXInput();
    TakeGamepadEvents();
}

void PlayerTest::DisconnectPads()
{
    m_pads.devices.clear();
    Gamepad_ScanXInput();
    TakeGamepadEvents();
}

Value PlayerTest::PutGamepad(int slot, bool xinput, const Value& mapping)
{
    // The struct is made by hand with just these members; others, such as __vibration_left, appear
    // when the library's own methods write them.
    const Value gamepad = Struct({{n_index, Real(slot)},
                                  {n_description, "Test Pad"_s},
                                  {n_xinput, Bool(xinput)},
                                  {n_mapping_tw_to_raw, mapping},
                                  {n___color_set, Method(twl_Script_inputlib_test_color_set)},
                                  {n___vibration_set, Method(twl_Script_inputlib_test_vibration_set)},
                                  {n___trigger_effect_apply, Method(twl_Script_inputlib_test_trigger_effect_apply)}});
    Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_gamepads), Real(slot), gamepad);
    return gamepad;
}

Lines PlayerTest::TakeGamepadLog()
{
    Lines lines;
    const Value log = GetGlobal(n_inputlib_test_gamepad_log);
    const int32_t count = Call(f_array_length, nullptr, nullptr, log).ToInt32();
    for (int32_t i = 0; i < count; ++i) lines.push_back(log.At(i).ToText());
    // A new array replaces the one just read, so a line is handed out once.
    SetGlobal(n_inputlib_test_gamepad_log, Array());
    return lines;
}

Value TestEffect(const char* kind)
{
    return Struct({{n___mode_name, String(kind)}});
}
