#pragma once
// The system and device built-ins of the platform group: tilt, keypad, locale, OS version,
// network state, DPI, permissions and orientation, the pause event and the OS variables.

#include <string>

#include "core/FunctionTable.h"

TWL_BUILTIN(F_PlatformZero);
TWL_BUILTIN(F_PlatformMinusOne);
TWL_BUILTIN(F_DeviceTilt);
TWL_BUILTIN(F_DeviceIsKeypadOpen);
TWL_BUILTIN(F_DeviceMouseRawX);
TWL_BUILTIN(F_DeviceMouseRawY);
TWL_BUILTIN(F_OsGetLanguage);
TWL_BUILTIN(F_OsGetRegion);
TWL_BUILTIN(F_OsIsPaused);
TWL_BUILTIN(F_WindowHasFocus);
TWL_BUILTIN(F_OsIsNetworkConnected);
TWL_BUILTIN(F_DisplayGetDpiX);
TWL_BUILTIN(F_DisplayGetDpiY);

// Language and region from the locale environment (LC_ALL, then LC_MESSAGES, then LANG): the
// language code when it is a known one, else "--"; the territory after '_', else "".
std::string Platform_GetLanguageCode();
std::string Platform_GetRegionCode();
// The kernel release from uname as major * 65536 + minor; -1 when it cannot be read.
double Platform_GetOSVersion();
// A non-loopback interface is up and has an address.
bool IsNetworkConnected();

// The window was deactivated: the next pause step reports a pause for one frame.
void RequestPauseEvent();
// After each input update: turns a pending request into one paused frame.
void ProcessPauseEvent();
void PauseEvent_Reset();

// os_type, os_device, os_version, os_browser, browser_width, browser_height (read-only).
void RegisterOSVariables();
