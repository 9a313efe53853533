/*
 * Puts questions to Xlib directly. The pointer query borrows the display connection SDL already
 * holds for a window and leaves it open, while the font object opens its own in the constructor,
 * measures the font there once, and keeps both handles until the destructor. The handles are
 * stored as void pointers and cast back where they are used.
 */
#include "platform/sdl/X11Queries.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <climits>

namespace {

// SDL's X11 message box asks for this font set; the box's width follows its text's width in it.
constexpr const char* kSdlMessageBoxFont = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
// SDL adds this much to the tallest line's height for each line of a box.
constexpr int kSdlLineGap = 2;

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

bool X11Queries_Pointer(SDL_Window* window, int* x, int* y)
{
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return false;
    Display* display = info.info.x11.display;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // The outputs are written only after this succeeds, so a false result leaves the caller's x
    // and y as they were.
    if (!XQueryPointer(display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
        return false;
    *x = rootX;
    *y = rootY;
    return true;
}

CX11BoxFont::CX11BoxFont()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    m_display = display;
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    XFontSet fontSet = XCreateFontSet(display, kSdlMessageBoxFont, &missing, &missingCount, &fallback);
    // The list of missing character sets is the caller's to free; the fallback string belongs to
    // the font set and is not.
    if (missing != nullptr) XFreeStringList(missing);
    if (fontSet == nullptr) return;
    m_fontSet = fontSet;
    m_screenWidth = DisplayWidth(display, DefaultScreen(display));
    m_screenHeight = DisplayHeight(display, DefaultScreen(display));
    XRectangle ink, logical;
    XmbTextExtents(fontSet, "Ag", 2, &ink, &logical);
    // A logical height of 15 gives a step of 17.
    m_lineStep = logical.height + kSdlLineGap;
}

CX11BoxFont::~CX11BoxFont()
{
    // The font set goes first because freeing it needs the open connection.
    if (m_fontSet != nullptr) XFreeFontSet(AsDisplay(m_display), static_cast<XFontSet>(m_fontSet));
    if (m_display != nullptr) XCloseDisplay(AsDisplay(m_display));
}

int CX11BoxFont::TextWidth(const char* text, size_t length) const
{
    if (m_fontSet == nullptr || length == 0) return 0;
    XRectangle ink, logical;
    // Xlib takes an int length, so a longer size_t is capped at INT_MAX rather than wrapping
    // negative.
    XmbTextExtents(static_cast<XFontSet>(m_fontSet), text, int(std::min<size_t>(length, INT_MAX)), &ink, &logical);
    return logical.width;
}
