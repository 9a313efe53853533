/*
 * Answers button and position queries for one pointing device, whose index is the first script
 * argument. The built-ins are thin: each picks a button flag or an axis and hands over to one of
 * three shared helpers.
 */
#include "input/DeviceMouseBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "input/KeyboardMouseBuiltins.h"
#include "input/WindowToGui.h"

namespace {

void CheckButton(MouseButtonFlag flag, RValue* result, const RValue* args)
{
    // Scripts pass the device first and the button second, while MouseCheck takes the button
    // before the device.
    RValue_MakeReal(result, MouseCheck(flag, PTGetInt32(args, 1), PTGetInt32(args, 0)) ? 1 : 0);
}

void RoomPosition(bool isX, RValue* result, const RValue* args)
{
    int x = 0, y = 0;
    Input_Services().roomPosition(PTGetInt32(args, 0), &x, &y);
    RValue_MakeReal(result, isX ? x : y);
}

// A device outside 0-9 leaves the result undefined.
void GuiPosition(bool isX, RValue* result, const RValue* args)
{
    const int32_t device = PTGetInt32(args, 0);
    if (device < 0 || device >= kInputDevices) return;
    int x = 0, y = 0;
    IO_GetDevicePosition(device, &x, &y);
    float gx = 0.0f, gy = 0.0f;
    Window_ToGUI(float(x), float(y), &gx, &gy);
    // Rounds down rather than towards zero, so -0.5 becomes -1 and positions left of or above the
    // GUI's origin do not collapse onto 0.
    RValue_MakeReal(result, std::floor(isX ? gx : gy));
}

} // namespace

TWL_BUILTIN(F_DeviceMouseCheckButton)
{
    CheckButton(IO_MouseButtonDown, result, args);
}

TWL_BUILTIN(F_DeviceMouseCheckButtonPressed)
{
    CheckButton(IO_MouseButtonPressed, result, args);
}

TWL_BUILTIN(F_DeviceMouseCheckButtonReleased)
{
    CheckButton(IO_MouseButtonReleased, result, args);
}

TWL_BUILTIN(F_DeviceMouseX)
{
    RoomPosition(true, result, args);
}

TWL_BUILTIN(F_DeviceMouseY)
{
    RoomPosition(false, result, args);
}

TWL_BUILTIN(F_DeviceMouseXToGui)
{
    GuiPosition(true, result, args);
}

TWL_BUILTIN(F_DeviceMouseYToGui)
{
    GuiPosition(false, result, args);
}
