/*
 * Gives scripts the facts of the system they run on: locale, kernel release, network, display
 * resolution, focus and raw device positions, with fixed answers where the platform has no such
 * facility. Only the pause state is kept here between calls. It moves through two flags: a request
 * sets the pending one, and the next pause step turns that into the paused one scripts read.
 */
#include "input/PlatformInfoBuiltins.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "gfx/GraphicsDevice.h"
#include "input/InputState.h"
#include "input/WindowHandleBuiltins.h"
#include "platform/Window.h"

namespace {

bool s_pausePending = false;
bool s_paused = false;

// The language codes scripts may see, in the order they are matched; any other gives "--".
const char* const kLanguageCodes[] = {
    "af",  "sq", "gsw", "am",  "ar", "hy",  "as", "az",  "ba",  "eu",  "be",  "bn", "br",  "bg",  "ku",
    "chr", "ca", "zh",  "co",  "hr", "cs",  "da", "prs", "dv",  "nl",  "en",  "et", "fo",  "fil", "fi",
    "fr",  "fy", "gl",  "ka",  "de", "el",  "kl", "gu",  "ha",  "haw", "he",  "hi", "hu",  "is",  "ig",
    "id",  "iu", "ga",  "xh",  "zu", "it",  "ja", "kn",  "kk",  "kh",  "qut", "rw", "kok", "ko",  "ky",
    "lo",  "lv", "lt",  "dsb", "lb", "mk",  "ms", "ml",  "mt",  "mi",  "arn", "mr", "moh", "mn",  "ne",
    "no",  "oc", "or",  "ps",  "pl", "pt",  "ff", "pa",  "quz", "ro",  "rm",  "ru", "sah", "smn", "sa",
    "nso", "tn", "si",  "sk",  "sl", "es",  "sw", "sv",  "syr", "tg",  "tzm", "ta", "tt",  "te",  "th",
    "bo",  "ti", "tr",  "tk",  "uk", "hsb", "ur", "ug",  "uz",  "ca",  "vi",  "cy", "wo",  "ii",  "yo",
};

// The first locale variable that is set and not empty, as the C library would choose for messages.
std::string LocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over: with LC_ALL="" and LANG="de_DE.UTF-8"
        // the result is the latter.
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

double DisplayDpi(bool vertical)
{
    float x = 0.0f;
    float y = 0.0f;
    // 96 is the answer for both axes when the window cannot report a resolution.
    if (!Window_GetDisplayDPI(&x, &y)) return 96.0;
    return vertical ? y : x;
}

// The array is taken by reference with its length, so only a table of exactly kInputDevices
// entries compiles. A device number outside it gives 0.
void DeviceRaw(RValue* result, const RValue* args, const int32_t (&values)[kInputDevices])
{
    const int32_t device = PTGetInt32(args, 0);
    RValue_MakeReal(result, device >= 0 && device < kInputDevices ? double(values[device]) : 0.0);
}

bool GetOsType(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, 0.0);
    return true;
}

// Shared by os_device and os_browser.
bool GetMinusOne(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, -1.0);
    return true;
}

bool GetOsVersion(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, Platform_GetOSVersion());
    return true;
}

bool GetBrowserWidth(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, GR_GetWindowWidth());
    return true;
}

bool GetBrowserHeight(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, GR_GetWindowHeight());
    return true;
}

} // namespace

std::string Platform_GetLanguageCode()
{
    const std::string locale = LocaleName();
    // "en_US.UTF-8" is cut to "en". A name with none of the three marks is kept whole, so "C"
    // stays "C", matches no code and gives "--", as an empty locale does.
    const std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (const char* known : kLanguageCodes)
        if (code == known) return code;
    return "--";
}

std::string Platform_GetRegionCode()
{
    const std::string locale = LocaleName();
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return {};
    const size_t start = underscore + 1;
    // For "pt_BR.UTF-8" start is 3 and the '.' is at 5, so two characters, "BR", are taken. With
    // no '.' or '@' the count is huge and substr stops at the end of the string.
    return locale.substr(start, locale.find_first_of(".@", start) - start);
}

double Platform_GetOSVersion()
{
    utsname name{};
    if (uname(&name) != 0) return -1.0;
    int major = 0;
    int minor = 0;
    // One number is enough; minor then stays 0. A release of "6.8.0" gives 6 * 65536 + 8 = 393224.
    if (std::sscanf(name.release, "%d.%d", &major, &minor) < 1) return -1.0;
    return double(major) * 65536.0 + double(minor);
}

bool IsNetworkConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
        // An interface can be listed without an address, so the pointer is tested too. The first
        // entry that passes ends the loop.
        connected = up && entry->ifa_addr != nullptr;
    }
    // The list belongs to the caller of getifaddrs; the loop has no early return, so it is freed
    // for either answer.
    freeifaddrs(list);
    return connected;
}

void RequestPauseEvent()
{
    // Several requests before the next pause step count as one.
    s_pausePending = true;
}

void ProcessPauseEvent()
{
    // The pending flag is tested first, so a request made during a paused frame keeps the next
    // frame paused too. Request, step, request, step, step gives paused, paused, not paused.
    if (s_pausePending) {
        g_DebugConsole->Output("Pause event has been registered for this frame\n");
        s_paused = true;
        s_pausePending = false;
    } else if (s_paused) {
        g_DebugConsole->Output("Pause event has been unregistered\n");
        s_paused = false;
    }
}

void PauseEvent_Reset()
{
    // Both flags go, so neither a waiting request nor a paused frame carries over into the next
    // run.
    s_pausePending = false;
    s_paused = false;
}

void RegisterOSVariables()
{
    // The null in the setter's place leaves these variables read-only.
    AddBuiltinVariable("os_type", GetOsType, nullptr, 0);
    AddBuiltinVariable("os_device", GetMinusOne, nullptr, 0);
    AddBuiltinVariable("os_version", GetOsVersion, nullptr, 0);
    AddBuiltinVariable("os_browser", GetMinusOne, nullptr, 0);
    AddBuiltinVariable("browser_width", GetBrowserWidth, nullptr, 0);
    AddBuiltinVariable("browser_height", GetBrowserHeight, nullptr, 0);
}

// The answers of facilities this platform does not have; arguments are not read.
TWL_BUILTIN(F_PlatformZero)
{
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_PlatformMinusOne)
{
    RValue_MakeReal(result, -1.0);
}

// Nothing on this platform reports tilt or a keypad.
TWL_BUILTIN(F_DeviceTilt)
{
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_DeviceIsKeypadOpen)
{
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_DeviceMouseRawX)
{
    DeviceRaw(result, args, g_IOFrame.deviceX);
}

TWL_BUILTIN(F_DeviceMouseRawY)
{
    DeviceRaw(result, args, g_IOFrame.deviceY);
}

TWL_BUILTIN(F_OsGetLanguage)
{
    RValue_MakeString(result, Platform_GetLanguageCode().c_str());
}

TWL_BUILTIN(F_OsGetRegion)
{
    RValue_MakeString(result, Platform_GetRegionCode().c_str());
}

TWL_BUILTIN(F_OsIsPaused)
{
    RValue_MakeReal(result, s_paused ? 1.0 : 0.0);
}

TWL_BUILTIN(F_WindowHasFocus)
{
    RValue_MakeReal(result, Window_HasFocus() ? 1.0 : 0.0);
}

TWL_BUILTIN(F_OsIsNetworkConnected)
{
    const RValue* mode = Function_ArgumentOrUnset(argc, args, 0);
    // The argument is optional: without one the mode counts as 1 and the placeholder is not read.
    const int32_t attempt = argc > 0 ? PTGetInt32(mode, 0) : 1;
    // Modes 0, 1 and 2 give the same answer, since the interface check takes no mode. Any other
    // raises the error and sets no result.
    if (attempt < 0 || attempt > 2) {
        PTError("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", attempt);
        return;
    }
    RValue_MakeBool(result, IsNetworkConnected());
}

TWL_BUILTIN(F_DisplayGetDpiX)
{
    RValue_MakeReal(result, DisplayDpi(false));
}

TWL_BUILTIN(F_DisplayGetDpiY)
{
    RValue_MakeReal(result, DisplayDpi(true));
}
