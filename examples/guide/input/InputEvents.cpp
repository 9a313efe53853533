// The guide's input example (docs/guide/input.md): a game with its own verbs, jump and fire
// (InputSettings.cpp). The player presses its keys itself, after its Step, through the runner's
// keyboard_key_press and keyboard_key_release (the next frame's input update reads them): Space
// hands player 0 the keyboard (the library's hot-swap), then jumps; X fires. A binding scan then
// waits for a key, finds K and puts it on fire in X's place: K fires, X no longer does. Each
// press of a verb is logged with the step it falls in, and the game ends after step 60.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_input {

TWL_NAME(steps);

TWL_FUNCTION(keyboard_key_press);
TWL_FUNCTION(keyboard_key_release);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double vk_space = 32;
constexpr double kKeyX = 'X', kKeyK = 'K';

// The keys the player presses, one row a press or release after the step named.
struct KeyRow {
    int afterStep;
    bool down;
    double key;
};
constexpr KeyRow kKeys[] = {
    {5, true, vk_space}, {6, false, vk_space}, {10, true, vk_space}, {11, false, vk_space},
    {15, true, kKeyX},   {16, false, kKeyX},   {25, true, kKeyK},    {26, false, kKeyK},
    {35, true, kKeyK},   {36, false, kKeyK},   {40, true, kKeyX},    {41, false, kKeyX},
};
constexpr double kScanStep = 20, kLastStep = 60;

void Say(PTObjectBase* self, PTObjectBase* other, const Value& text)
{
    Call(f_show_debug_message, self, other, "input: "_s + text);
}

Value StepText(PTObjectBase* self, PTObjectBase* other)
{
    return "step "_s + Call(f_string, self, other, Get(self, n_steps)) + ": "_s;
}

} // namespace guide_input

using namespace guide_input;

// 1 function guide_input_found(_binding) {
// 2     show_debug_message("input: the scan found " + string(_binding) + ", set on fire: " + string(input_binding_set_safe("fire", _binding)));
// 3 }
TWL_SCRIPT(guide_input_found)
{
    const Value binding = frame.Arg(0);
    frame.Line(2);
    Say(self, other,
        "the scan found "_s + Call(f_string, self, other, binding) + ", set on fire: "_s +
            Call(f_string, self, other, Call(twl_Script_input_binding_set_safe, self, other, "fire"_s, binding)));
    return Undefined();
}

// 1 function guide_input_failed(_error) { show_debug_message("input: the scan failed with " + string(_error)); }
TWL_SCRIPT(guide_input_failed)
{
    const Value error = frame.Arg(0);
    frame.Line(1);
    Say(self, other, "the scan failed with "_s + Call(f_string, self, other, error));
    return Undefined();
}

// 1 steps = 0;
// 2 show_debug_message("input: the gamepad profile jumps with " + string(input_binding_get("jump", 0, 0, "gamepad")));
TWL_OBJECT_EVENT(obj_input_player, Create, 0)
{
    frame.Line(1);
    Set(self, n_steps, Real(0));
    frame.Line(2);
    Say(self, other,
        "the gamepad profile jumps with "_s +
            Call(f_string, self, other,
                 Call(twl_Script_input_binding_get, self, other, "jump"_s, Real(0), Real(0), "gamepad"_s)));
}

// 1 steps += 1;
// 2 if (steps == kScanStep) { input_binding_scan_start(guide_input_found, guide_input_failed); show_debug_message("input: step " + string(steps) + ": scanning for fire's new key in profile " + input_profile_get()); }
// 3 if (input_check_pressed("jump")) show_debug_message("input: step " + string(steps) + ": jump");
// 4 if (input_check_pressed("fire")) show_debug_message("input: step " + string(steps) + ": fire");
// 5 <each key row of this step sent>;
// 6 if (steps == kLastStep) game_end();
TWL_OBJECT_EVENT(obj_input_player, Step, 0)
{
    frame.Line(1);
    Set(self, n_steps, Get(self, n_steps) + Real(1));
    const Value steps = Get(self, n_steps);
    frame.Line(2);
    if (steps == Real(kScanStep)) {
        Call(twl_Script_input_binding_scan_start, self, other, Method(twl_Script_guide_input_found),
             Method(twl_Script_guide_input_failed));
        Say(self, other,
            StepText(self, other) + "scanning for fire's new key in profile "_s +
                Call(twl_Script_input_profile_get, self, other));
    }
    frame.Line(3);
    if (Call(twl_Script_input_check_pressed, self, other, "jump"_s)) Say(self, other, StepText(self, other) + "jump"_s);
    frame.Line(4);
    if (Call(twl_Script_input_check_pressed, self, other, "fire"_s)) Say(self, other, StepText(self, other) + "fire"_s);
    frame.Line(5);
    for (const KeyRow& row : kKeys)
        if (steps == Real(row.afterStep))
            Call(row.down ? f_keyboard_key_press : f_keyboard_key_release, self, other, Real(row.key));
    frame.Line(6);
    if (steps == Real(kLastStep)) Call(f_game_end, self, other);
}
