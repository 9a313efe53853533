/*
 * Implements windows, GL contexts and the message pump on SDL, and answers display and global
 * pointer queries. A CSdlWindow stores its own address in its SDL window's data, and both pumps
 * use that to bring window events back to the object's callback. Window_PumpEvents takes just
 * window events off the queue, while Window_PumpMessages drains the queue and turns events into
 * messages for one handler until a quit arrives. The list of live windows and the cached pointer
 * position are shared between window lifetime, pumping and pointer queries.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Keys.h"
#include "platform/VideoDriver.h"
#include "platform/sdl/X11Queries.h"

namespace {

// The runner's live windows, oldest first: the X server is asked where the pointer is through
// the connection of one of them.
std::vector<SDL_Window*> s_liveWindows;

// The pointer's place as the X server gave it since the last pump, so that a frame's many reads
// cost one round trip.
struct GlobalMouseCache {
    // Cleared by Window_PumpMessages, by warping the pointer, by destroying a window and when
    // video is found closed; the next query on X11 then asks the server again.
    bool valid = false;
    int x = 0, y = 0;
};
GlobalMouseCache s_globalMouse;

// SDL's video subsystem is reference-counted; each window holds one reference so the first
// window starts video and the last one stops it.
class CSdlVideoRef {
public:
    // Meant to be called once per object: the single flag remembers one reference, so a second
    // success would leave one that the destructor does not return. The error pointer may be null.
    bool Acquire(std::string* error)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        m_held = true;
        return true;
    }
    ~CSdlVideoRef()
    {
        // Without the flag, a failed Acquire would give back a reference held by someone else and
        // could stop video under a live window.
        if (m_held) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    bool m_held = false;
};

// Holds the window's raw pointer without owning it, so the context must be destroyed before its
// window.
class CSdlGLContext final : public IGLContext {
public:
    CSdlGLContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~CSdlGLContext() override { SDL_GL_DeleteContext(m_context); }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
    // SDL applies the interval to the current context, so MakeCurrent has to come first.
    bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
    void GetDrawableSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(m_window, width, height); }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

struct SdlCursorDeleter {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
using SdlCursorPtr = std::unique_ptr<SDL_Cursor, SdlCursorDeleter>;

// SDL has no up-arrow or help shape; the arrow stands in for both.
constexpr SDL_SystemCursor kSdlCursors[kSystemCursorCount] = {
    SDL_SYSTEM_CURSOR_ARROW,     // Arrow
    SDL_SYSTEM_CURSOR_ARROW,     // Hidden (not loaded)
    SDL_SYSTEM_CURSOR_CROSSHAIR, // Cross
    SDL_SYSTEM_CURSOR_IBEAM,     // IBeam
    SDL_SYSTEM_CURSOR_SIZENESW,  // SizeNESW
    SDL_SYSTEM_CURSOR_SIZENS,    // SizeNS
    SDL_SYSTEM_CURSOR_SIZENWSE,  // SizeNWSE
    SDL_SYSTEM_CURSOR_SIZEWE,    // SizeWE
    SDL_SYSTEM_CURSOR_ARROW,     // UpArrow
    SDL_SYSTEM_CURSOR_WAIT,      // Wait
    SDL_SYSTEM_CURSOR_HAND,      // Hand
    SDL_SYSTEM_CURSOR_NO,        // No
    SDL_SYSTEM_CURSOR_WAITARROW, // AppStarting
    SDL_SYSTEM_CURSOR_ARROW,     // Help
    SDL_SYSTEM_CURSOR_SIZEALL,   // SizeAll
};

// The methods hand m_window straight to SDL, so they may be used only after Init has succeeded;
// Window_Create gives out no other windows.
class CSdlWindow final : public IWindow {
public:
    ~CSdlWindow() override
    {
        // Null when Init failed, in which case nothing was registered either.
        if (!m_window) return;
        // Leaves the list before the window is destroyed, so that a pointer query cannot pick a
        // dead window to ask through.
        std::erase(s_liveWindows, m_window);
        s_globalMouse.valid = false;
        SDL_DestroyWindow(m_window);
    }

    bool Init(const WindowDesc& desc, std::string* error)
    {
        // Video must be running before the driver can be checked, since SDL has no current driver
        // until then. If a later step fails, the destructor returns the reference.
        if (!m_video.Acquire(error)) return false;
        // The hint reads SDL_VIDEODRIVER unless the program set it first.
        if (!VideoDriver_Accept(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER), error)) return false;
        Uint32 flags = SDL_WINDOW_OPENGL;
        flags |= desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
        if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The interface's own centring value is turned into SDL's; other coordinates pass
        // unchanged.
        int x = desc.x == kWindowPositionCentred ? int(SDL_WINDOWPOS_CENTERED) : desc.x;
        int y = desc.y == kWindowPositionCentred ? int(SDL_WINDOWPOS_CENTERED) : desc.y;
        m_window = SDL_CreateWindow(desc.title ? desc.title : "", x, y, desc.width, desc.height, flags);
        if (!m_window) {
            if (error) *error = SDL_GetError();
            return false;
        }
        // The raw address is stored, so the object must stay where it is in memory. Window_Create
        // keeps it on the heap, where moving the unique_ptr does not move the window.
        SDL_SetWindowData(m_window, kOwnerKey, this);
        s_liveWindows.push_back(m_window);
        return true;
    }

    void Show() override { SDL_ShowWindow(m_window); }
    void Hide() override { SDL_HideWindow(m_window); }
    bool IsVisible() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    bool HasInputFocus() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }
    void TakeInputFocus() override
    {
        SDL_RaiseWindow(m_window);
        SDL_SetWindowInputFocus(m_window);
    }
    void SetAlwaysOnTop(bool onTop) override { SDL_SetWindowAlwaysOnTop(m_window, onTop ? SDL_TRUE : SDL_FALSE); }
    bool IsAlwaysOnTop() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_ALWAYS_ON_TOP) != 0; }
    void SetTitle(const char* title) override { SDL_SetWindowTitle(m_window, title ? title : ""); }

    void SetSize(int width, int height) override { SDL_SetWindowSize(m_window, width, height); }
    void GetSize(int* width, int* height) const override { SDL_GetWindowSize(m_window, width, height); }
    void SetPosition(int x, int y) override { SDL_SetWindowPosition(m_window, x, y); }
    void GetPosition(int* x, int* y) const override { SDL_GetWindowPosition(m_window, x, y); }

    // Cursors are created at first use and kept for the window's lifetime. Apart from Hidden, the
    // enum value indexes both the cursor array and kSdlCursors, so their order must match the
    // enum.
    bool SetCursor(SystemCursor cursor) override
    {
        if (cursor == SystemCursor::Hidden) return SDL_ShowCursor(SDL_DISABLE) >= 0;
        SdlCursorPtr& loaded = m_cursors[int(cursor)];
        if (!loaded) loaded.reset(SDL_CreateSystemCursor(kSdlCursors[int(cursor)]));
        // When the shape cannot be created, the previous cursor and its visibility stay as they
        // were.
        if (!loaded) return false;
        SDL_SetCursor(loaded.get());
        // Undoes an earlier Hidden, since choosing a shape does not make the cursor visible by
        // itself.
        SDL_ShowCursor(SDL_ENABLE);
        return true;
    }

    bool GetBordersSize(int* top, int* left, int* bottom, int* right) const override
    {
        return SDL_GetWindowBordersSize(m_window, top, left, bottom, right) == 0;
    }

    void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        // SDL takes client sizes and refuses 0, so an unlimited side is 1 below and the largest
        // size X11 can describe above.
        constexpr int kUnlimited = 32767;
        // Minimum and maximum are treated alike for each side on its own: limits of 0, 480, 0, 0
        // become a minimum of 1 by 480 and a maximum of 32767 by 32767.
        SDL_SetWindowMinimumSize(m_window, std::max(minWidth, 1), std::max(minHeight, 1));
        SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : kUnlimited,
                                 maxHeight > 0 ? maxHeight : kUnlimited);
    }

    bool SetFullscreen(bool fullscreen) override
    {
        // Desktop fullscreen covers the display at its present mode, so no mode switch takes
        // place.
        return SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }
    // SDL's desktop fullscreen flag contains this bit, so the test recognises the mode
    // SetFullscreen and Init ask for.
    bool IsFullscreen() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0; }

    int GetDisplayIndex() const override { return SDL_GetWindowDisplayIndex(m_window); }
    // On failure the caller's rectangle is left untouched.
    bool GetDisplayBounds(WindowRect* bounds) const override
    {
        int index = SDL_GetWindowDisplayIndex(m_window);
        SDL_Rect rect;
        if (index < 0 || SDL_GetDisplayBounds(index, &rect) != 0) return false;
        *bounds = WindowRect{rect.x, rect.y, rect.w, rect.h};
        return true;
    }
    // 0 stands for an unknown rate, whether the query failed or SDL itself has no figure.
    int GetDisplayRefreshRate() const override
    {
        int index = SDL_GetWindowDisplayIndex(m_window);
        SDL_DisplayMode mode;
        if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

    // Replaces the previous callback; a null one switches dispatching off. The user pointer is
    // handed back with each event and is not owned.
    void SetEventCallback(WindowEventCallback callback, void* user) override
    {
        m_callback = callback;
        m_user = user;
    }
    // This is the SDL_Window pointer, not the handle of the window system beneath it.
    void* GetNativeHandle() const override { return m_window; }

    // SDL makes a new context current as it creates it. The returned object refers to this window
    // and must not outlive it.
    std::unique_ptr<IGLContext> CreateGLContext(int major, int minor, std::string* error) override
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GLContext context = SDL_GL_CreateContext(m_window);
        if (!context) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
        return std::make_unique<CSdlGLContext>(m_window, context);
    }

    // Called by both pumps, and runs the callback synchronously within them.
    void Dispatch(const SDL_WindowEvent& event)
    {
        if (!m_callback) return;
        WindowEvent out{WindowEventKind::Resized};
        switch (event.event) {
        // SDL sends this event for any change of size, including one made through SetSize.
        // SDL_WINDOWEVENT_RESIZED follows it for outside changes alone, so handling that as well
        // would report those twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out = WindowEvent{WindowEventKind::Resized, event.data1, event.data2};
            break;
        case SDL_WINDOWEVENT_MOVED:
            out = WindowEvent{WindowEventKind::Moved, event.data1, event.data2};
            break;
        case SDL_WINDOWEVENT_SHOWN:
            out.kind = WindowEventKind::Shown;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            out.kind = WindowEventKind::Hidden;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = WindowEventKind::FocusGained;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = WindowEventKind::FocusLost;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = WindowEventKind::CloseRequested;
            break;
        default:
            // Leaves before the callback, so the Resized kind that out starts with is not reported
            // for unrelated events.
            return;
        }
        m_callback(*this, out, m_user);
    }

    // Init stores the owner under this name and both lookups read it back, so they must share the
    // constant.
    static constexpr const char* kOwnerKey = "runner.window";

private:
    CSdlVideoRef m_video; // declared first: released after the window is destroyed
    SDL_Window* m_window = nullptr;
    SdlCursorPtr m_cursors[kSystemCursorCount];
    WindowEventCallback m_callback = nullptr;
    void* m_user = nullptr;
};

} // namespace

std::unique_ptr<IWindow> Window_Create(const WindowDesc& desc, std::string* error)
{
    auto window = std::make_unique<CSdlWindow>();
    // On failure the unique_ptr destroys the half-built window, which also releases its hold on
    // video.
    if (!window->Init(desc, error)) return nullptr;
    return window;
}

void Window_PumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // SDL_PeepEvents does not gather new events when taking them, so the queue is filled first.
    SDL_PumpEvents();
    SDL_Event events[32];
    int count;
    // Only window events are taken off the queue; input stays for the runner's own pump.
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0) {
        for (int i = 0; i < count; ++i) {
            // The id is looked up anew for each event, because a callback may have destroyed the
            // window that later events in the batch belong to; those then find nothing and are
            // skipped.
            SDL_Window* sdlWindow = SDL_GetWindowFromID(events[i].window.windowID);
            if (!sdlWindow) continue;
            auto* owner = static_cast<CSdlWindow*>(SDL_GetWindowData(sdlWindow, CSdlWindow::kOwnerKey));
            if (owner) owner->Dispatch(events[i].window);
        }
    }
}

namespace {

// Null for an id SDL no longer knows and for an SDL window that carries no owner pointer.
CSdlWindow* OwnerOf(uint32_t windowId)
{
    SDL_Window* sdlWindow = SDL_GetWindowFromID(windowId);
    return sdlWindow ? static_cast<CSdlWindow*>(SDL_GetWindowData(sdlWindow, CSdlWindow::kOwnerKey)) : nullptr;
}

// These must agree with the codes in the table of Keys.cpp, since they are compared with what
// Keys_ToVirtualKey returns.
constexpr int kVirtualKeyBackspace = 0x08;
constexpr int kVirtualKeyTab = 0x09;
constexpr int kVirtualKeyReturn = 0x0D;
constexpr int kVirtualKeyEscape = 0x1B;
constexpr int kVirtualKeyF4 = 0x73;

// SDL's masks cover the left and right key of a pair. Lock keys are left out.
uint32_t KeyModifiers(uint16_t mod)
{
    uint32_t out = 0;
    if (mod & KMOD_SHIFT) out |= kWindowModShift;
    if (mod & KMOD_ALT) out |= kWindowModAlt;
    if (mod & KMOD_CTRL) out |= kWindowModControl;
    return out;
}

// SDL numbers the middle button 2 and the right one 3; the runner's order is left, right, middle.
int ButtonNumber(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    case SDL_BUTTON_X1:
        return 4;
    case SDL_BUTTON_X2:
        return 5;
    default:
        // Tells Deliver to drop the event.
        return 0;
    }
}

// The event has two receivers: first the window's own callback, then the message handler. Moves,
// showing and hiding reach just the callback, as they have no case here.
void DeliverWindowEvent(const SDL_WindowEvent& event, WindowMessageHandler handler, void* user)
{
    if (CSdlWindow* owner = OwnerOf(event.windowID)) owner->Dispatch(event);
    WindowMessage message;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        message.kind = WindowMessageKind::Size;
        message.width = event.data1;
        message.height = event.data2;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        message.kind = WindowMessageKind::FocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        message.kind = WindowMessageKind::FocusLost;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        message.kind = WindowMessageKind::Close;
        break;
    default:
        return;
    }
    handler(message, user);
}

// One Char message per UTF-8 character of the text.
void DeliverText(const char* text, WindowMessageHandler handler, void* user)
{
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        // The lead byte alone gives the length. For the bytes 61 C3 A9, 61 is below 0xC0 and goes
        // out alone, then C3 takes A9 with it, making two messages.
        size_t size = 1;
        const auto lead = uint8_t(text[i]);
        if (lead >= 0xF0)
            size = 4;
        else if (lead >= 0xE0)
            size = 3;
        else if (lead >= 0xC0)
            size = 2;
        // A sequence cut short at the end is dropped, since copying it would read past the text.
        if (i + size > length) break;
        WindowMessage message;
        message.kind = WindowMessageKind::Char;
        std::memcpy(message.text, text + i, size);
        handler(message, user);
        i += size;
    }
}

// Text input carries printable characters only, while the window messages also give the four
// keys that type a control character (Backspace, Tab, Enter, Escape) as characters, repeats
// included; with Control or Alt held they type none.
void DeliverControlCharacter(const WindowMessage& keyDown, WindowMessageHandler handler, void* user)
{
    // Shift does not count here, so Shift with Tab still types a tab.
    if ((keyDown.modifiers & (kWindowModAlt | kWindowModControl)) != 0) return;
    switch (keyDown.virtualKey) {
    case kVirtualKeyBackspace:
    case kVirtualKeyTab:
    case kVirtualKeyReturn:
    case kVirtualKeyEscape:
        break;
    default:
        return;
    }
    WindowMessage message;
    message.kind = WindowMessageKind::Char;
    // For these four keys the virtual-key code equals the ASCII control character, so it can be
    // used directly.
    message.text[0] = char(keyDown.virtualKey);
    handler(message, user);
}

// False for the quit message.
bool Deliver(const SDL_Event& event, WindowMessageHandler handler, void* user)
{
    WindowMessage message;
    switch (event.type) {
    case SDL_QUIT:
        // Returns without calling the handler; the pump passes the false on to its caller.
        return false;
    case SDL_WINDOWEVENT:
        DeliverWindowEvent(event.window, handler, user);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const VirtualKey key = Keys_ToVirtualKey(event.key.keysym.scancode, event.key.keysym.sym);
        // Keys without a Windows code produce no message.
        if (key.code == 0) return true;
        message.kind = event.type == SDL_KEYDOWN ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp;
        message.virtualKey = key.code;
        message.extended = key.extended;
        message.repeat = event.key.repeat != 0;
        message.modifiers = KeyModifiers(event.key.keysym.mod);
        // With Alt held, a key press skips the control character step. Releases are not caught
        // here, so letting go of F4 still sends a KeyUp.
        if (message.kind == WindowMessageKind::KeyDown && (message.modifiers & kWindowModAlt) != 0) {
            if (key.code == kVirtualKeyF4) {
                // The system menu's accelerator: the window is asked to close, the key is not
                // a game key.
                message = WindowMessage{};
                message.kind = WindowMessageKind::Close;
                // Leaves the switch for the shared handler call at the end, which sends Close in
                // place of the KeyDown.
                break;
            }
            // The handler gets the ordinary KeyDown and then KeyMenuEnter. Repeats send the
            // KeyDown alone, so holding the keys does not trigger the menu action over and over.
            if (key.code == kVirtualKeyReturn && !message.repeat) {
                handler(message, user);
                message = WindowMessage{};
                message.kind = WindowMessageKind::KeyMenuEnter;
            }
            break;
        }
        if (message.kind == WindowMessageKind::KeyDown) {
            // The key press goes out before the character it types, as a receiver of window
            // messages expects.
            handler(message, user);
            DeliverControlCharacter(message, handler, user);
            return true;
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        message.kind = event.type == SDL_FINGERDOWN ? WindowMessageKind::PointerDown
                       : event.type == SDL_FINGERUP ? WindowMessageKind::PointerUp
                                                    : WindowMessageKind::PointerUpdate;
        // Keeps the low 16 bits of SDL's 64-bit finger id: 0x12345 becomes 0x2345.
        message.pointerId = int(uint64_t(event.tfinger.fingerId) & 0xFFFF);
        int width = 0, height = 0;
        // Finger positions are fractions of the window: x of 0.5 in a window 800 wide gives 400.
        // If the window is gone, the size stays 0 and the position becomes 0, 0.
        if (SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID))
            SDL_GetWindowSize(window, &width, &height);
        message.x = int(event.tfinger.x * float(width));
        message.y = int(event.tfinger.y * float(height));
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // SDL announces a game controller both as a joystick and as a controller, so plugging one
        // in can send this message twice.
        message.kind = WindowMessageKind::DeviceChange;
        break;
    case SDL_TEXTINPUT:
        DeliverText(event.text.text, handler, user);
        return true;
    case SDL_MOUSEMOTION:
        message.kind = WindowMessageKind::MouseMove;
        message.x = event.motion.x;
        message.y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        message.kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::ButtonDown : WindowMessageKind::ButtonUp;
        message.button = ButtonNumber(event.button.button);
        message.x = event.button.x;
        message.y = event.button.y;
        if (message.button == 0) return true;
        break;
    case SDL_MOUSEWHEEL: {
        // Purely horizontal scrolling has no message.
        if (event.wheel.y == 0) return true;
        message.kind = WindowMessageKind::Wheel;
        // SDL marks reversed scrolling as flipped; changing the sign back gives one meaning of the
        // direction for both settings.
        message.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // Position, buttons and modifiers are SDL's state at delivery, not values carried by the
        // wheel event.
        const uint32_t buttons = SDL_GetMouseState(&message.x, &message.y);
        message.modifiers = KeyModifiers(uint16_t(SDL_GetModState()));
        if (buttons & SDL_BUTTON_LMASK) message.modifiers |= kWindowModLeftButton;
        if (buttons & SDL_BUTTON_RMASK) message.modifiers |= kWindowModRightButton;
        if (buttons & SDL_BUTTON_MMASK) message.modifiers |= kWindowModMiddleButton;
        break;
    }
    default:
        return true;
    }
    // Reached by the cases that leave the switch with break; those that sent their own messages,
    // or have none, returned earlier.
    handler(message, user);
    return true;
}

} // namespace

bool Window_PumpMessages(WindowMessageHandler handler, void* user)
{
    // Done before the video check, so a position from an earlier run does not survive video being
    // closed.
    s_globalMouse.valid = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (!Deliver(event, handler, user)) return false;
    return true;
}

// The quit joins the end of the queue, so Window_PumpMessages delivers what was queued before it
// first. Without SDL's event system the call does nothing.
void Window_PostQuitMessage()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void Window_DiscardQuitMessages()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    // Removes the quits already in the queue; one that arrives afterwards still counts.
    SDL_FlushEvent(SDL_QUIT);
}

bool Window_GetDesktopSize(int* width, int* height)
{
    CSdlVideoRef video; // the window may not exist yet
    if (!video.Acquire(nullptr)) return false;
    SDL_DisplayMode mode;
    // Asks for display 0. On failure neither output is written.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool Window_GetDisplayDPI(float* x, float* y, int display)
{
    // Holds video for the length of the call: it starts video if nothing else has, and the
    // destructor stops it again in that case.
    CSdlVideoRef video;
    if (!video.Acquire(nullptr)) return false;
    float diagonal = 0.0f;
    if (SDL_GetDisplayDPI(display, &diagonal, x, y) != 0) return false;
    // A resolution of zero counts as failure, though x and y have been written by then. Neither
    // pointer may be null.
    return *x > 0.0f && *y > 0.0f;
}

// Takes no video reference, so unlike the size and DPI queries it fails when video is not running.
// The list is emptied in either case.
bool Window_GetDisplayRects(std::vector<WindowRect>* rects)
{
    rects->clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const int count = SDL_GetNumVideoDisplays();
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        SDL_Rect rect;
        // A display whose bounds cannot be read is skipped, so a position in the list need not
        // equal SDL's display index.
        if (SDL_GetDisplayBounds(i, &rect) == 0) rects->push_back(WindowRect{rect.x, rect.y, rect.w, rect.h});
    }
    return true;
}

const char* Window_VideoDriverName()
{
    return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
}

void Window_GetGlobalMouse(int* x, int* y)
{
    // Once the video is closed SDL still calls its last driver's global mouse query, which on X11
    // reads the display it has let go of; input is updated between runs too.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        s_globalMouse.valid = false;
        if (x != nullptr) *x = 0;
        if (y != nullptr) *y = 0;
        return;
    }
    // On X11 the server is asked: SDL's X11 driver moves its global position only with the
    // device's own motion, so a pointer warped by another program (automation, remote control)
    // would read where it was before, over the window or anywhere else on the screen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!s_globalMouse.valid && !s_liveWindows.empty() && driver != nullptr && std::strcmp(driver, "x11") == 0) {
        // The window under the pointer is preferred; otherwise the oldest live one lends its
        // connection.
        SDL_Window* through = SDL_GetMouseFocus() != nullptr ? SDL_GetMouseFocus() : s_liveWindows.front();
        // If the server gives no answer, valid stays false and SDL's own figures are used below.
        s_globalMouse.valid = X11Queries_Pointer(through, &s_globalMouse.x, &s_globalMouse.y);
    }
    int globalX = 0, globalY = 0;
    if (s_globalMouse.valid) {
        globalX = s_globalMouse.x;
        globalY = s_globalMouse.y;
    } else {
        SDL_GetGlobalMouseState(&globalX, &globalY);
        // Elsewhere, over a window of the runner, the window's place and the pointer's in it, which
        // every motion the window receives keeps, warped or not.
        if (SDL_Window* over = SDL_GetMouseFocus()) {
            int inX = 0, inY = 0, left = 0, top = 0;
            SDL_GetMouseState(&inX, &inY);
            SDL_GetWindowPosition(over, &left, &top);
            // With the window at 100, 50 and the pointer at 20, 30 inside it, the result is 120,
            // 80.
            globalX = left + inX;
            globalY = top + inY;
        }
    }
    // Either output may be null when the caller needs one coordinate.
    if (x != nullptr) *x = globalX;
    if (y != nullptr) *y = globalY;
}

void Window_WarpMouseGlobal(int x, int y)
{
    // The cached position is out of date once the pointer is warped, so the next query must ask
    // again.
    s_globalMouse.valid = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_WarpMouseGlobal(x, y);
}
