#include "X11Cursors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace native_cursor {

namespace {

// The child covers any size the game window can take: X clips it to its parent.
constexpr unsigned kCoverSide = 32767;
constexpr int kDefaultNominalSize = 24;

Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

// X errors of our own requests are caught while they are made, so that a refused request (a
// server without the render extension, a resource gone) fails the one cursor instead of running
// the error handler that SDL installed, which ends the process.
bool s_failed = false;

int TrapError(Display*, XErrorEvent*)
{
    s_failed = true;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display), m_old(XSetErrorHandler(TrapError)) { s_failed = false; }
    ~ErrorTrap() { XSetErrorHandler(m_old); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server to take every request made so far: true when it refused none.
    bool Sync()
    {
        XSync(m_display, False);
        return !s_failed;
    }

private:
    Display* m_display;
    XErrorHandler m_old;
};

XcursorUInt DelayOf(double rate)
{
    const double milliseconds = std::round(1000.0 / rate);
    return XcursorUInt(std::clamp(milliseconds, 1.0, double(std::numeric_limits<XcursorUInt>::max())));
}

XcursorImage* ImageOf(const Frame& frame, XcursorUInt delay)
{
    XcursorImage* image = XcursorImageCreate(frame.width, frame.height);
    if (image == nullptr) return nullptr;
    // The server refuses a hot spot outside the image.
    image->xhot = XcursorDim(std::clamp(frame.hotX, 0, frame.width - 1));
    image->yhot = XcursorDim(std::clamp(frame.hotY, 0, frame.height - 1));
    image->delay = delay;
    std::copy(frame.pixels.begin(), frame.pixels.end(), image->pixels);
    return image;
}

} // namespace

bool X11Cursors::Attach(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* display = nullptr;
    unsigned long xwindow = 0;
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        display = info.info.x11.display;
        xwindow = info.info.x11.window;
    }
    // Another window (a relaunch made a new one): the old child went with the old window.
    if (display != m_display || xwindow != m_window) {
        m_child = 0;
        m_cursor = 0;
    }
    m_display = display;
    m_window = xwindow;
    return Attached();
}

int X11Cursors::NominalSize() const
{
    const int size = Attached() ? XcursorGetDefaultSize(DisplayOf(m_display)) : 0;
    return size > 0 ? size : kDefaultNominalSize;
}

void X11Cursors::Show(const Cursor& cursor, int64_t firstFrame)
{
    if (!Attached()) return;
    if (cursor.frames.empty()) return Reset();
    Display* display = DisplayOf(m_display);
    const bool animated = Animates(cursor);
    const size_t count = animated ? cursor.frames.size() : 1;
    const XcursorUInt delay = animated ? DelayOf(cursor.rate) : 0;
    XcursorImages* images = XcursorImagesCreate(int(count));
    if (images == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        const Frame& frame = cursor.frames[size_t(WrapFrame(firstFrame + int64_t(i), cursor.frames.size()))];
        images->images[i] = ImageOf(frame, delay);
        if (images->images[i] == nullptr) break;
        images->nimage = int(i + 1);
    }
    ::Cursor made = 0;
    if (size_t(images->nimage) == count) {
        ErrorTrap trap(display);
        made = XcursorImagesLoadCursor(display, images);
        if (!trap.Sync()) made = 0;
    }
    XcursorImagesDestroy(images);
    if (made != 0 && EnsureChild()) Define(made);
}

void X11Cursors::Reset()
{
    if (!Attached() || m_child == 0) return;
    Display* display = DisplayOf(m_display);
    ErrorTrap trap(display);
    XUndefineCursor(display, m_child);
    if (m_cursor != 0) XFreeCursor(display, m_cursor);
    m_cursor = 0;
    trap.Sync();
}

bool X11Cursors::EnsureChild()
{
    if (m_child != 0) return true;
    Display* display = DisplayOf(m_display);
    ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    const Window child = XCreateWindow(display, m_window, 0, 0, kCoverSide, kCoverSide, 0, 0, InputOnly, CopyFromParent,
                                       0, &attributes);
    XMapRaised(display, child);
    if (!trap.Sync()) return false;
    m_child = child;
    return true;
}

void X11Cursors::Define(unsigned long cursor)
{
    Display* display = DisplayOf(m_display);
    ErrorTrap trap(display);
    XDefineCursor(display, m_child, cursor);
    if (m_cursor != 0) XFreeCursor(display, m_cursor);
    m_cursor = cursor;
    trap.Sync();
}

} // namespace native_cursor
