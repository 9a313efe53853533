/*
 * Judges two driver names by plain string tests, without asking the windowing system anything, and
 * builds the error text only on refusal.
 */
#include "platform/VideoDriver.h"

#include <cstring>

namespace {

// The drivers that show a window on a desktop.
constexpr const char* kDesktopDrivers[] = {"x11", "wayland"};

// The match is exact and case-sensitive; driver must not be null, which the caller checks first.
bool IsDesktopDriver(const char* driver)
{
    for (const char* desktop : kDesktopDrivers)
        if (std::strcmp(driver, desktop) == 0) return true;
    return false;
}

} // namespace

bool VideoDriver_Accept(const char* chosen, const char* named, std::string* error)
{
    // Tested before the desktop list, so a named "offscreen" passes.
    if (named != nullptr && named[0] != '\0') return true;
    if (chosen != nullptr && IsDesktopDriver(chosen)) return true;
    if (error) {
        *error = "No display could be opened: neither an X server nor a Wayland compositor answered";
        // With no driver started, this clause is left out, since a null pointer cannot be made a
        // string.
        if (chosen != nullptr) *error += std::string(", and SDL's \"") + chosen + "\" video driver shows no window";
        *error += " (is DISPLAY or WAYLAND_DISPLAY set?). To run without a display on purpose, name a driver in "
                  "SDL_VIDEODRIVER (for example SDL_VIDEODRIVER=offscreen).";
    }
    return false;
}
