#include "input/WindowHandleBuiltins.h"

#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/GraphicsDevice.h"
#include "input/InputServices.h"

// The SDL window; a null pointer value without a window.
TWL_BUILTIN(F_WindowHandle)
{
    RValue_MakePtr(result, Input_Services().windowHandle());
}

// The device layer's device object; a null pointer value before the display is up.
TWL_BUILTIN(F_WindowDevice)
{
    RValue_MakePtr(result, GR_D3D_Device);
}

namespace {

const BuiltinFunctionRow kWindowHandleFunctions[] = {
    {"window_handle", F_WindowHandle, 0, 0},
    {"window_device", F_WindowDevice, 0, 0},
};

} // namespace

void RegisterWindowHandleFunctions()
{
    Function_AddTable(kWindowHandleFunctions);
}

bool Window_HasFocus()
{
    return Input_Services().windowHasFocus();
}
