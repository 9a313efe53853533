#include "input/DeviceMouseBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "input/InputServices.h"
#include "input/InputState.h"
#include "input/KeyboardMouseBuiltins.h"
#include "input/WindowToGui.h"

namespace {

template <MouseButtonFlag flag>
TWL_BUILTIN(F_DeviceMouseCheckButton)
{
    RValue_MakeReal(result, MouseCheck(flag, PTGetInt32(args, 1), PTGetInt32(args, 0)) ? 1 : 0);
}

template <bool isX>
TWL_BUILTIN(F_DeviceMouseRoom)
{
    int x = 0, y = 0;
    Input_Services().roomPosition(PTGetInt32(args, 0), &x, &y);
    RValue_MakeReal(result, isX ? x : y);
}

// A device outside 0-9 leaves the result undefined.
template <bool isX>
TWL_BUILTIN(F_DeviceMouseToGui)
{
    const int32_t device = PTGetInt32(args, 0);
    if (device < 0 || device >= kInputDevices) return;
    int x = 0, y = 0;
    IO_GetDevicePosition(device, &x, &y);
    float gx = 0.0f, gy = 0.0f;
    Window_ToGUI(float(x), float(y), &gx, &gy);
    RValue_MakeReal(result, std::floor(isX ? gx : gy));
}

const BuiltinFunctionRow kDeviceMouseFunctions[] = {
    {"Pelto_MouseCheckButton", F_DeviceMouseCheckButton<IO_MouseButtonDown>, 2, 0},
    {"Pelto_MouseCheckButtonPressed", F_DeviceMouseCheckButton<IO_MouseButtonPressed>, 2, 0},
    {"Pelto_MouseCheckButtonReleased", F_DeviceMouseCheckButton<IO_MouseButtonReleased>, 2, 0},
    {"Pelto_MouseX", F_DeviceMouseRoom<true>, 1, 0},
    {"Pelto_MouseY", F_DeviceMouseRoom<false>, 1, 0},
    {"device_mouse_check_button", F_DeviceMouseCheckButton<IO_MouseButtonDown>, 2, 0},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButton<IO_MouseButtonPressed>, 2, 0},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButton<IO_MouseButtonReleased>, 2, 0},
    {"device_mouse_x", F_DeviceMouseRoom<true>, 1, 0},
    {"device_mouse_y", F_DeviceMouseRoom<false>, 1, 0},
    {"device_mouse_x_to_gui", F_DeviceMouseToGui<true>, 1, 0},
    {"device_mouse_y_to_gui", F_DeviceMouseToGui<false>, 1, 0},
};

} // namespace

void RegisterDeviceMouseFunctions()
{
    Function_AddTable(kDeviceMouseFunctions);
}
