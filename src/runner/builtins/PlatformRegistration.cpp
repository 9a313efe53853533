/*
 * Adds the platform group's built-ins to the function table by walking one ordered list of runs. A
 * run is either a registration routine from another module, a block of rows defined here, or a
 * block of names that share one constant-answer stub. RegisterPeltoFunctions treats the three
 * kinds alike, because the parts a run does not use are empty. Since a function's id is its
 * position in the table, adding, removing or moving a row or a run shifts the id of everything
 * registered after it.
 */
#include "runner/builtins/PlatformRegistration.h"

#include <span>

#include "asset/VideoBuiltins.h"
#include "core/RValue.h"
#include "input/DeviceMouseBuiltins.h"
#include "input/DigestBuiltins.h"
#include "input/InputPlayback.h"
#include "input/PlatformInfoBuiltins.h"
#include "input/TimerBuiltins.h"
#include "input/UrlOpen.h"
#include "input/VirtualKeys.h"
#include "runner/builtins/PlatformBuiltins.h"
#include "runner/builtins/PlatformStubNames.h"

// One routine can stand behind names of differing argument counts, because the count lives in each
// name's table entry and not here.
TWL_BUILTIN(PlatformStub_Zero)
{
    RValue_MakeReal(result, 0.0);
}

// Separate from the zero stub because a run binds a single stub to all its names, so names that
// answer -1 need runs of their own.
TWL_BUILTIN(PlatformStub_MinusOne)
{
    RValue_MakeReal(result, -1.0);
}

namespace {

// Names that share a routine still take one id each: Pelto_OpenURL and url_open both reach
// F_UrlOpen. The _ext and _full names both lead to F_UrlOpenExt and differ here only in their
// argument count, 2 against 3.
const BuiltinFunctionRow kCloudAndUrls[] = {
    {"cloud_file_save", F_CloudFileSave, 2, 0},
    {"cloud_string_save", F_CloudStringSave, 2, 0},
    {"cloud_synchronise", F_CloudSynchronise, 0, 0},
    {"Pelto_OpenURL", F_UrlOpen, 1, 0},
    {"Pelto_OpenURL_ext", F_UrlOpenExt, 2, 0},
    {"Pelto_OpenURL_full", F_UrlOpenExt, 3, 0},
    {"url_open", F_UrlOpen, 1, 0},
    {"url_open_ext", F_UrlOpenExt, 2, 0},
    {"url_open_full", F_UrlOpenExt, 3, 0},
    {"url_get_domain", F_UrlGetDomain, 1, 0},
};

// Both spellings, maximise and maximize, have a row, so scripts written with either reach the same
// routine. An alias needs the same argument count as its twin.
const BuiltinFunctionRow kSystemFirst[] = {
    {"Pelto_GetTimer", F_GetTimer, 0, 0},
    {"Pelto_GetPlatform", F_PlatformZero, 0, 0},
    {"Pelto_GetDevice", F_PlatformMinusOne, 0, 0},
    {"Pelto_GetCPUDetails", F_PlatformZero, 0, 0},
    {"Pelto_GetConfig", F_OsGetConfig, 0, 0},
    {"Pelto_GetSessionKey", F_PlatformZero, 0, 0},
    {"get_timer", F_GetTimer, 0, 0},
    {"os_get_config", F_OsGetConfig, 0, 0},
    {"os_get_info", F_OsGetInfo, 0, 0},
    {"os_get_language", F_OsGetLanguage, 0, 0},
    {"os_get_region", F_OsGetRegion, 0, 0},
    {"os_request_permission", F_PlatformZero, 1, 0},
    {"os_check_permission", F_PlatformZero, 1, 0},
    {"code_is_compiled", F_CodeIsCompiled, 0, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0, 0},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2, 0},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2, 0},
    {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2, 0},
};

// The tilt rows share F_DeviceTilt and pass no argument, so the routine is told nothing about
// which axis was asked for. analytics_event_ext takes -1, any number of arguments, because its key
// and value pairs vary in number.
const BuiltinFunctionRow kSystemDevice[] = {
    {"Pelto_MouseCheckButton", F_DeviceMouseCheckButton, 2, 0},
    {"Pelto_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2, 0},
    {"Pelto_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2, 0},
    {"Pelto_MouseX", F_DeviceMouseX, 1, 0},
    {"Pelto_MouseY", F_DeviceMouseY, 1, 0},
    {"Pelto_MouseXRaw", F_DeviceMouseRawX, 1, 0},
    {"Pelto_MouseYRaw", F_DeviceMouseRawY, 1, 0},
    {"Pelto_GetTiltX", F_DeviceTilt, 0, 0},
    {"Pelto_GetTiltY", F_DeviceTilt, 0, 0},
    {"Pelto_GetTiltZ", F_DeviceTilt, 0, 0},
    {"Pelto_IsKeypadOpen", F_DeviceIsKeypadOpen, 0, 0},
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2, 0},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2, 0},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2, 0},
    {"device_mouse_x", F_DeviceMouseX, 1, 0},
    {"device_mouse_y", F_DeviceMouseY, 1, 0},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1, 0},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1, 0},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1, 0},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1, 0},
    {"device_get_tilt_x", F_DeviceTilt, 0, 0},
    {"device_get_tilt_y", F_DeviceTilt, 0, 0},
    {"device_get_tilt_z", F_DeviceTilt, 0, 0},
    {"device_is_keypad_open", F_DeviceIsKeypadOpen, 0, 0},
    {"os_is_paused", F_OsIsPaused, 0, 0},
    {"window_has_focus", F_WindowHasFocus, 0, 0},
    {"base64_encode", F_Base64Encode, 1, 0},
    {"base64_decode", F_Base64Decode, 1, 0},
    {"md5_string_unicode", F_Md5StringUnicode, 1, 0},
    {"md5_string_utf8", F_Md5StringUtf8, 1, 0},
    {"md5_file", F_Md5File, 1, 0},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1, 0},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1, 0},
    {"sha1_file", F_Sha1File, 1, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0, 0},
    {"os_powersave_enable", F_OsPowersaveEnable, 1, 0},
    {"os_lock_orientation", F_OsLockOrientation, 1, 0},
    {"os_set_orientation_lock", F_OsSetOrientationLock, 2, 0},
    {"analytics_event", F_AnalyticsEvent, 1, 0},
    {"analytics_event_ext", F_AnalyticsEventExt, -1, 0},
};

const BuiltinFunctionRow kApplicationSurface[] = {
    {"twl_release_mode", F_ReleaseMode, 1, 0},
    {"application_surface_draw_enable", F_AppSurfaceDrawEnable, 1, 0},
    {"application_get_position", F_ApplicationGetPosition, 0, 0},
    {"application_surface_enable", F_AppSurfaceEnable, 1, 0},
    {"application_surface_is_enabled", F_AppSurfaceIsEnabled, 0, 0},
};

// A table for a single row, because a run takes a whole table and this row has to fall between the
// last zero stubs and the first -1 stubs.
const BuiltinFunctionRow kExtensionString[] = {
    {"extension_stubfunc_string", F_ExtensionStubString, 0, 0},
};

// One run of the registration: another file's routine, rows of our own, or stub names bound to
// their shared stub.
struct RegistrationRun {
    // Null unless the run is a routine.
    void (*routine)();
    // A view of a static table; the rows are not copied into the run.
    std::span<const BuiltinFunctionRow> rows;
    std::span<const PlatformStubName> stubNames;
    // Bound to each of stubNames, and not read when that list is empty, so the other kinds leave
    // it null.
    BuiltinFunction stub;
};

// Each of the three makers fills one kind and leaves the others empty, which the registration loop
// relies on.
constexpr RegistrationRun Routine(void (*routine)())
{
    return {routine, {}, {}, nullptr};
}

constexpr RegistrationRun Rows(std::span<const BuiltinFunctionRow> rows)
{
    return {nullptr, rows, {}, nullptr};
}

constexpr RegistrationRun Stubs(std::span<const PlatformStubName> names, BuiltinFunction stub)
{
    return {nullptr, {}, names, stub};
}

// Function ids are positions in the table, so this order is fixed.
const RegistrationRun kRuns[] = {
    Routine(RegisterVirtualKeyFunctions),
    Stubs(kZeroNotificationsAchievements, PlatformStub_Zero),
    Rows(std::span(kCloudAndUrls)),
    Stubs(kZeroClickables, PlatformStub_Zero),
    Rows(std::span(kSystemFirst)),
    Stubs(kZeroLoginStatus, PlatformStub_Zero),
    Rows(std::span(kSystemDevice)),
    Stubs(kZeroPhoneTiles, PlatformStub_Zero),
    Rows(std::span(kApplicationSurface)),
    Stubs(kZeroExtensionReal, PlatformStub_Zero),
    Rows(std::span(kExtensionString)),
    Stubs(kMinusOneFirst, PlatformStub_MinusOne),
    Routine(RegisterInputPlaybackFunctions),
    Stubs(kMinusOneSecond, PlatformStub_MinusOne),
    Routine(RegisterVideoFunctions),
    Stubs(kMinusOneRest, PlatformStub_MinusOne),
};

} // namespace

void RegisterPeltoFunctions()
{
    for (const RegistrationRun& run : kRuns) {
        if (run.routine != nullptr) run.routine();
        // No test of the kind is needed: a routine or stub run has an empty span, so this passes a
        // size of 0, and the loop over the stub names likewise runs zero times for the other
        // kinds.
        Function_AddTable(run.rows.data(), run.rows.size());
        for (const PlatformStubName& stub : run.stubNames) Function_Add(stub.name, run.stub, stub.argumentCount, 0);
    }
}
