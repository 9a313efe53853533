/*
 * Stands in for a pad's hardware: the reading built-ins answer from a single FakePad whatever slot
 * is asked, and the output built-ins append their call to a shared log. A test calls StartOn
 * first, then NewPad, then Build to run the mapping builder or TickReady to run a tick, and reads
 * the outcome as text through Entries or TakeCalls. StartOn empties the globals, so a pad made
 * before it is no longer in the library's array.
 */
#include "GamepadDeviceTestSupport.h"

#include "core/FunctionTable.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

FakePad s_pad;
Lines s_calls;

std::string Joined(int argc, RValue* args)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) text += ",";
        text += Call(f_string, nullptr, nullptr, Value::CopyOf(&args[i])).ToText();
    }
    return text;
}

// Logs the call under a short name and returns -1: gamepad_set_vibration(4, 0, 1) is kept as
// "vibration(4,0,1)", and a call without arguments ends in "()".
#define DEVICE_LOGGING_FAKE(Name, text)                                                                                \
    TWL_BUILTIN(Name)                                                                                                  \
    {                                                                                                                  \
        s_calls.push_back(std::string(text) + "(" + Joined(argc, args) + ")");                                         \
        RValue_MakeReal(result, -1);                                                                                   \
    }
DEVICE_LOGGING_FAKE(F_Vibration, "vibration")
DEVICE_LOGGING_FAKE(F_Remove, "remove_mapping")
DEVICE_LOGGING_FAKE(F_TestMapping, "test_mapping")
DEVICE_LOGGING_FAKE(F_SetColor, "set_color")
DEVICE_LOGGING_FAKE(F_Ps4Reset, "ps4_reset_color")
DEVICE_LOGGING_FAKE(F_Ps5Reset, "ps5_reset_color")
DEVICE_LOGGING_FAKE(F_Ps5Mode, "ps5_vibration_mode")
DEVICE_LOGGING_FAKE(F_SwitchVibrate, "switch_vibrate")

double Reading(const std::map<double, double>& readings, int argc, RValue* args)
{
    // The first argument is the slot, which is ignored; the second is the control. A control
    // missing from the map reads 0, as does a call with too few arguments.
    if (argc < 2) return 0;
    const auto found = readings.find(Value::CopyOf(&args[1]).ToReal());
    return found == readings.end() ? 0 : found->second;
}

TWL_BUILTIN(F_ButtonCount)
{
    RValue_MakeReal(result, s_pad.buttons);
}
TWL_BUILTIN(F_AxisCount)
{
    RValue_MakeReal(result, s_pad.axes);
}
TWL_BUILTIN(F_HatCount)
{
    RValue_MakeReal(result, s_pad.hats);
}
TWL_BUILTIN(F_GetMapping)
{
    RValue_MakeString(result, s_pad.mapping.c_str());
}
TWL_BUILTIN(F_Button)
{
    RValue_MakeReal(result, Reading(s_pad.buttonsDown, argc, args));
}
TWL_BUILTIN(F_Axis)
{
    RValue_MakeReal(result, Reading(s_pad.axisValues, argc, args));
}
TWL_BUILTIN(F_Hat)
{
    RValue_MakeReal(result, Reading(s_pad.hatValues, argc, args));
}

} // namespace

void GamepadDeviceTest::SetUp()
{
    GamepadDatabaseTest::SetUp();
    // The pad and the log are file-level and outlive the fixture, so they are reset here. StartOn
    // clears the log but not the pad, so readings set before it stay in force.
    s_pad = {};
    s_calls.clear();
}

void GamepadDeviceTest::TearDown()
{
    // gamepad_axis_value is replaced twice, by the base fixture's fake and then by this one, so
    // this layer has to come off before the base takes its own away.
    m_fakes.clear();
    GamepadDatabaseTest::TearDown();
}

void GamepadDeviceTest::StartOn(double osType)
{
    // A test may call this once per case. The previous case's fakes are dropped first, so that
    // library set-up runs without them and they are not stacked on themselves.
    m_fakes.clear();
    EmptyGlobals();
    Start(osType);
    // Comes before the fakes below because it also replaces gamepad_axis_value; the later
    // replacement, which reads the FakePad, is the one that must answer.
    FakeSlots({{0, {"XInput STANDARD GAMEPAD", "none"}}, {4, {"Some Stick", "0e8f0012000000000000504944564944"}}});
    const std::pair<const char*, BuiltinFunction> fakes[] = {
        {"gamepad_set_vibration", F_Vibration},
        {"gamepad_remove_mapping", F_Remove},
        {"gamepad_test_mapping", F_TestMapping},
        {"gamepad_set_color", F_SetColor},
        {"ps4_gamepad_reset_color", F_Ps4Reset},
        {"ps5_gamepad_reset_color", F_Ps5Reset},
        {"ps5_gamepad_set_vibration_mode", F_Ps5Mode},
        {"switch_controller_vibrate_hd", F_SwitchVibrate},
        {"gamepad_button_count", F_ButtonCount},
        {"gamepad_axis_count", F_AxisCount},
        {"gamepad_hat_count", F_HatCount},
        {"gamepad_get_mapping", F_GetMapping},
        {"gamepad_button_check", F_Button},
        {"gamepad_axis_value", F_Axis},
        {"gamepad_hat_value", F_Hat},
    };
    for (const auto& [name, fake] : fakes) m_fakes.push_back(std::make_unique<ScopedBuiltin>(name, fake));
    SetGlobal(n___input_window_focus, Bool(true));
    // Calls logged up to here are dropped, so TakeCalls starts with what the test causes.
    s_calls.clear();
}

Value GamepadDeviceTest::NewPad(int slot)
{
    const Value pad = New(twl_Script___input_class_gamepad, Caller(), nullptr, Real(slot));
    Value gamepads = GetGlobal(n___input_gamepads);
    // Fills the gap with undefined so that the slot exists before it is written: for slot 4 an
    // empty array gets five entries, indexes 0 to 4.
    while (Call(f_array_length, nullptr, nullptr, gamepads).ToInt32() <= slot)
        Call(f_array_push, nullptr, nullptr, gamepads, Undefined());
    gamepads.SetAt(slot, pad);
    SetGlobal(n___input_gamepads, gamepads);
    return pad;
}

void GamepadDeviceTest::Build(const Value& pad, const std::vector<std::string>& cells)
{
    Set(pad, n_custom_mapping, Bool(false));
    // Entries made while the struct was constructed are dropped here, so what Entries returns
    // comes from this build alone.
    Set(pad, n_mapping_tw_to_raw, Struct({}));
    Set(pad, n_mapping_raw_to_tw, Struct({}));
    Set(pad, n_mapping_array, Array());
    // Has the layout of a database row: cell 0 is the GUID, cell 1 the name, and the mapping cells
    // start at index 2.
    Value definition = Array("0e8f0012000000000000504944564944"_s, "Some Stick"_s);
    for (const std::string& cell : cells) Call(f_array_push, nullptr, nullptr, definition, String(cell.c_str()));
    Set(pad, n_sdl2_definition, definition);
    RunOn(pad, twl_Script___input_gamepad_set_mapping);
}

std::vector<std::string> GamepadDeviceTest::Entries(const Value& pad)
{
    std::vector<std::string> entries;
    const Value array = Get(pad, n_mapping_array);
    const int32_t count = Call(f_array_length, nullptr, nullptr, array).ToInt32();
    for (int32_t i = 0; i < count; ++i) entries.push_back(Describe(array.At(i)));
    return entries;
}

void GamepadDeviceTest::TickReady(const Value& pad)
{
    // The base fixture holds get_timer still, so time passes by moving m_clock.
    m_clock.Advance(1'000'000);
    Do(pad, n_tick);
}

Lines GamepadDeviceTest::TakeCalls()
{
    return std::exchange(s_calls, {});
}

FakePad& GamepadDeviceTest::Pad()
{
    // The fakes read this same object when called, so a change made through the reference shows at
    // the next reading.
    return s_pad;
}

std::string Describe(const Value& entry)
{
    const auto text = [&](const Name& member) { return Call(f_string, nullptr, nullptr, Get(entry, member)).ToText(); };
    const Value type = Get(entry, n_type);
    const char* const kinds[] = {"b", "a", "h", "hp", "bp", "ap"};
    std::string kind = "none";
    // The type number indexes the table, 0 for "b" up to 5 for "ap"; undefined or a number outside
    // that range is described as "none".
    if (!type.IsUndefined() && type.ToReal() >= 0 && type.ToReal() <= 5) kind = kinds[type.ToInt32()];
    std::string line = text(n_sdl_name) + " " + kind;
    // Printed whatever the kind, so an entry with a raw of 0 but no type becomes "none0", while a
    // button pair whose raw is undefined goes straight to its two halves, as in "bp -3 +8".
    if (!Get(entry, n_raw).IsUndefined()) line += text(n_raw);
    if (kind == "hp" || kind == "bp" || kind == "ap") line += " -" + text(n_raw_negative) + " +" + text(n_raw_positive);
    if (kind == "h") line += "." + text(n_hat_mask);
    if (kind == "hp") line += " masks " + text(n_hat_mask_negative) + "/" + text(n_hat_mask_positive);
    const std::pair<const Name*, const char*> flags[] = {
        {&n_invert, "invert"},
        {&n_reverse, "reverse"},
        {&n_clamp_negative, "clamp_negative"},
        {&n_clamp_positive, "clamp_positive"},
        {&n_limited_range, "limited_range"},
        {&n_extended_range, "extended_range"},
        {&n_positive_clamp_negative, "positive_clamp_negative"},
        {&n_positive_clamp_positive, "positive_clamp_positive"},
        {&n_negative_clamp_negative, "negative_clamp_negative"},
        {&n_negative_clamp_positive, "negative_clamp_positive"},
    };
    // Flags appear in the order of the table above, not the order they were set, and expected
    // strings have to follow it: "a1 reverse limited_range".
    for (const auto& [member, name] : flags)
        if (bool(Get(entry, *member))) line += std::string(" ") + name;
    if (text(n_scale) != "256") line += " scale" + text(n_scale);
    return line;
}
