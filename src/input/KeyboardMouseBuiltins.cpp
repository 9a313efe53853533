/*
 * Answers scripts' questions about the frame's keys, buttons and wheel, sends key events out
 * through the system, clears input, and registers the interaction group by name. The checks share
 * one rule for keys and one for mouse buttons: the caller passes in a flag function (held, pressed
 * or released), and the codes for "any" and "none" are worked out over it. Direct checks and num
 * lock ask the platform's key state instead of the frame's flags. The entry points for compiled
 * code use the same key rule as the built-ins.
 */
#include "input/KeyboardMouseBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "input/GestureBuiltins.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "platform/Keys.h"
#include "runner/data/GeneralInfo.h"

namespace {

constexpr int kNumLock = 144;
// keyboard_check_direct's "any key": codes 0-7 are mouse buttons and cancel, 255 is reserved.
constexpr int kFirstDirectKey = 8;
constexpr int kLastDirectKey = 254;

using KeyFlag = bool (*)(int key);

// key 0: no key held, 1: any key, 2-255: that key's flag; anything else 0.
bool KeyCheck(KeyFlag flag, int32_t key)
{
    // Both codes need the same scan, which stops at the first flagged key. With key 65 the only
    // one held, k runs from 0 to 65; code 1 then gives true and code 0 false.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int k = 0; k < kInputKeys && !any; ++k) any = flag(k);
        return key == 1 ? any : !any;
    }
    // The range test stands before the call, so a negative or too large key from a script never
    // reaches the flag function.
    return key >= 2 && key < kInputKeys && flag(key);
}

void Check(RValue* result, bool value)
{
    RValue_MakeReal(result, value ? 1 : 0);
}

// The flag is a template argument, so one body gives the held, pressed and released checks a
// function each, with its own address for the table.
template <KeyFlag flag>
TWL_BUILTIN(F_KeyboardCheck)
{
    Check(result, KeyCheck(flag, PTGetInt32(args, 0)));
}

// Only code 1 is special here: code 0 goes to the platform as a key and does not mean "no key", as
// it does in keyboard_check.
TWL_BUILTIN(F_KeyboardCheckDirect)
{
    const int32_t key = PTGetInt32(args, 0);
    if (key != 1) return Check(result, Keys_IsDown(key));
    bool any = false;
    for (int k = kFirstDirectKey; k <= kLastDirectKey && !any; ++k) any = Keys_IsDown(k);
    Check(result, any);
}

// The toggle is on and the key is not being held (the system's key state above 0).
TWL_BUILTIN(F_KeyboardGetNumlock)
{
    Check(result, Keys_IsToggled(kNumLock) && !Keys_IsDown(kNumLock));
}

TWL_BUILTIN(F_KeyboardSetNumlock)
{
    const bool on = PTGetBool(args, 0);
    // A tap flips the toggle, so one sent when the state already matches would turn it the wrong
    // way.
    if (Keys_IsToggled(kNumLock) == on) return;
    Keys_Post(kNumLock, true);
    Keys_Post(kNumLock, false);
    Keys_SetToggled(kNumLock, on);
}

TWL_BUILTIN(F_KeyboardKeyPress)
{
    Keys_Post(PTGetInt32(args, 0), true);
}

TWL_BUILTIN(F_KeyboardKeyRelease)
{
    Keys_Post(PTGetInt32(args, 0), false);
}

TWL_BUILTIN(F_KeyboardSetMap)
{
    IO_SetKeyboardMap(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_KeyboardGetMap)
{
    RValue_MakeReal(result, IO_GetKeyboardMap(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_KeyboardUnsetMap)
{
    IO_ResetKeyboardMap();
}

// Always asks device 0; the codes -1 and 0 are settled in MouseCheck.
template <MouseButtonFlag flag>
TWL_BUILTIN(F_MouseCheckButton)
{
    Check(result, MouseCheck(flag, PTGetInt32(args, 0), 0));
}

TWL_BUILTIN(F_MouseWheelUp)
{
    Check(result, IO_MouseWheelUp(0));
}

TWL_BUILTIN(F_MouseWheelDown)
{
    Check(result, IO_MouseWheelDown(0));
}

// Messages waiting for the window are taken in first, so what is cleared includes them.
TWL_BUILTIN(F_KeyboardClear)
{
    const int32_t key = PTGetInt32(args, 0);
    Input_Services().pumpMessages();
    IO_ClearKey(key);
}

TWL_BUILTIN(F_MouseClear)
{
    const int32_t button = PTGetInt32(args, 0);
    Input_Services().pumpMessages();
    // Only -1 means every button here. A 0 is passed on as a button number, whereas in MouseCheck
    // it asks whether none is set.
    if (button != -1) return IO_ClearMouseButton(button, 0);
    for (int b = 1; b <= kInputButtons; ++b) IO_ClearMouseButton(b, 0);
}

TWL_BUILTIN(F_IoClear)
{
    Input_Services().pumpMessages();
    IO_ClearInput();
}

// The on-screen keyboard, double clicks and the browser's input capture have no counterpart
// here: these do nothing and give no result.
TWL_BUILTIN(F_NoEffect)
{}

// A table row with its condition: a row marked true is left out when the data file is not for the
// current runtime.
struct InteractionRow {
    BuiltinFunctionRow row;
    bool currentRuntimeOnly;
};

// Registered from top to bottom, so a row's place is part of the group's order. The number after
// the function is its argument count.
const InteractionRow kInteractionFunctions[] = {
    {{"keyboard_get_numlock", F_KeyboardGetNumlock, 0, 0}, false},
    {{"keyboard_set_numlock", F_KeyboardSetNumlock, 1, 0}, false},
    {{"keyboard_key_press", F_KeyboardKeyPress, 1, 0}, false},
    {{"keyboard_key_release", F_KeyboardKeyRelease, 1, 0}, false},
    {{"keyboard_set_map", F_KeyboardSetMap, 2, 0}, false},
    {{"keyboard_get_map", F_KeyboardGetMap, 1, 0}, false},
    {{"keyboard_unset_map", F_KeyboardUnsetMap, 0, 0}, false},
    {{"keyboard_check", F_KeyboardCheck<IO_KeyDown>, 1, 0}, false},
    {{"keyboard_check_pressed", F_KeyboardCheck<IO_KeyPressed>, 1, 0}, false},
    {{"keyboard_check_released", F_KeyboardCheck<IO_KeyReleased>, 1, 0}, false},
    {{"keyboard_check_direct", F_KeyboardCheckDirect, 1, 0}, false},
    {{"mouse_check_button", F_MouseCheckButton<IO_MouseButtonDown>, 1, 0}, false},
    {{"mouse_check_button_pressed", F_MouseCheckButton<IO_MouseButtonPressed>, 1, 0}, false},
    {{"mouse_check_button_released", F_MouseCheckButton<IO_MouseButtonReleased>, 1, 0}, false},
    {{"mouse_wheel_up", F_MouseWheelUp, 0, 0}, false},
    {{"mouse_wheel_down", F_MouseWheelDown, 0, 0}, false},
    {{"keyboard_virtual_show", F_NoEffect, 4, 0}, true},
    {{"keyboard_virtual_hide", F_NoEffect, 0, 0}, true},
    {{"keyboard_virtual_status", F_NoEffect, 0, 0}, true},
    {{"keyboard_virtual_height", F_NoEffect, 0, 0}, true},
    {{"keyboard_clear", F_KeyboardClear, 1, 0}, false},
    {{"mouse_clear", F_MouseClear, 1, 0}, false},
    {{"io_clear", F_IoClear, 0, 0}, false},
    {{"device_mouse_dbclick_enable", F_NoEffect, 0, 0}, false},
    {{"browser_input_capture", F_NoEffect, 1, 0}, false},
};

} // namespace

bool MouseCheck(MouseButtonFlag flag, int32_t button, int device)
{
    // A device that does not exist has no buttons to be up either: checks answer 0 for it.
    if (device < 0 || device >= kInputDevices) return false;
    // With button 2 the only one down, the scan stops at b = 2: button -1 gives true and button 0
    // false.
    if (button == -1 || button == 0) {
        bool any = false;
        for (int b = 1; b <= kInputButtons && !any; ++b) any = flag(b, device);
        return button == -1 ? any : !any;
    }
    return flag(button, device);
}

int KeyboardCheck_Fast(int32_t key)
{
    return KeyCheck(IO_KeyDown, key) ? 1 : 0;
}

int KeyboardCheckInFrame_Fast(int32_t key)
{
    // The lambda captures nothing, so it converts to the plain function pointer KeyCheck takes.
    // Both flags are joined key by key, so code 0 gives 1 only when no key is held and none was
    // pressed.
    return KeyCheck([](int k) { return IO_KeyDown(k) || IO_KeyPressed(k); }, key) ? 1 : 0;
}

void RegisterInteractionFunctions()
{
    const bool currentRuntime = g_GeneralInfo.CurrentRuntime();
    for (const InteractionRow& entry : kInteractionFunctions) {
        if (entry.currentRuntimeOnly && !currentRuntime) continue;
        const BuiltinFunctionRow& row = entry.row;
        Function_Add(row.name, row.function, row.argumentCount, row.flag);
    }
    // The gesture built-ins follow the whole table, under the same condition as its marked rows.
    if (currentRuntime) Gesture_RegisterFunctions();
}
