#pragma once
// Window: the game window and its OpenGL context, as an interface over the windowing system.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kWindowPositionCentred = -1;

struct WindowDesc {
    const char* title = "";
    int x = kWindowPositionCentred;
    int y = kWindowPositionCentred;
    int width = 640;
    int height = 480;
    bool visible = false;
    bool resizable = true;
    bool borderless = false;
    bool fullscreen = false;
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class WindowEventKind { Resized, Moved, Shown, Hidden, FocusGained, FocusLost, CloseRequested };

struct WindowEvent {
    WindowEventKind kind;
    int data1 = 0; // Resized: client width; Moved: x
    int data2 = 0; // Resized: client height; Moved: y
};

// The shapes the windowing system draws itself; Hidden shows no cursor over the window.
enum class SystemCursor {
    Arrow,
    Hidden,
    Cross,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait,
    Hand,
    No,
    AppStarting,
    Help,
    SizeAll,
};
constexpr int kSystemCursorCount = int(SystemCursor::SizeAll) + 1;

class IWindow;
// Called from Window_PumpEvents on the thread that pumps, never from inside the windowing
// system, so a callback may throw like any other code of the frame.
using WindowEventCallback = void (*)(IWindow& window, const WindowEvent& event, void* user);

// A GL context made for one window; it draws to that window's default framebuffer.
class IGLContext {
public:
    virtual ~IGLContext() = default;
    virtual bool MakeCurrent() = 0;
    // 0 presents at once, 1 waits for each vertical blank; false when the driver refuses.
    virtual bool SetSwapInterval(int interval) = 0;
    virtual void SwapBuffers() = 0;
    virtual void GetDrawableSize(int* width, int* height) const = 0;
};

// The window outlives every context made for it.
class IWindow {
public:
    virtual ~IWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool HasInputFocus() const = 0;
    // Raises the window and asks for the keyboard focus (the windowing system may refuse).
    virtual void TakeInputFocus() {}
    // Keeps the window above every other (or lets it go back among them).
    virtual void SetAlwaysOnTop(bool onTop) { (void)onTop; }
    virtual bool IsAlwaysOnTop() const { return false; }
    virtual void SetTitle(const char* title) = 0;

    // Client-area size and position in screen coordinates.
    virtual void SetSize(int width, int height) = 0;
    virtual void GetSize(int* width, int* height) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetPosition(int* x, int* y) const = 0;
    // The cursor shown over the window; false when the windowing system has no such shape (it
    // then keeps the cursor it had).
    virtual bool SetCursor(SystemCursor cursor) = 0;

    // The decoration around the client area (caption and frame); false when unknown.
    virtual bool GetBordersSize(int* top, int* left, int* bottom, int* right) const = 0;
    // The smallest and largest client size the user may drag the window to; 0 leaves that
    // side unlimited.
    virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    // Desktop-sized borderless fullscreen; false when the windowing system refuses.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;

    // The display the window is mostly on: its index, bounds and refresh rate (Hz, 0 unknown).
    virtual int GetDisplayIndex() const = 0;
    virtual bool GetDisplayBounds(WindowRect* bounds) const = 0;
    virtual int GetDisplayRefreshRate() const = 0;

    virtual void SetEventCallback(WindowEventCallback callback, void* user) = 0;
    // The windowing system's own handle of the window (an SDL_Window), for scripts and
    // extensions that pass it on.
    virtual void* GetNativeHandle() const = 0;

    // A core-profile context of at least the version asked for, with a 24-bit depth and 8-bit
    // stencil default framebuffer; null and a message when the driver cannot make one.
    virtual std::unique_ptr<IGLContext> CreateGLContext(int major, int minor, std::string* error) = 0;
};

// Null with the windowing system's message when no window can be made, and when the video
// driver it fell back to shows none (VideoDriver_Accept).
std::unique_ptr<IWindow> Window_Create(const WindowDesc& desc, std::string* error);
// The video driver the windowing system runs on ("x11", "wayland", "offscreen"...); null while no
// window or display query has started it.
const char* Window_VideoDriverName();

// Delivers pending window events to the callbacks of their windows. Other events are left for
// the runner's message pump.
void Window_PumpEvents();

// The runner's messages, as the windowing system's events arrive: the shape of the window
// messages the runner was designed around, so one handler serves every back end.
enum class WindowMessageKind {
    Close, // the close button (or the window manager's close)
    Size,  // width, height: the client size after a change
    FocusGained,
    FocusLost,
    KeyDown,    // key, repeat, modifiers
    KeyUp,      // key, modifiers
    Char,       // text: one UTF-8 character; Backspace, Tab, Enter and Escape type 8, 9, 13, 27
    MouseMove,  // x, y in client pixels
    ButtonDown, // button 1 left, 2 right, 3 middle, 4 and 5 the side buttons; x, y
    ButtonUp,
    Wheel, // wheel > 0 up, < 0 down; x, y; modifiers
    // A touch contact: pointerId (the low 16 bits of the system's id), x, y in client pixels.
    PointerDown,
    PointerUpdate,
    PointerUp,
    KeyMenuEnter, // Alt+Enter, the system's full-screen toggle request
    DeviceChange, // a joystick or game controller came or went
};

constexpr uint32_t kWindowModShift = 1;
constexpr uint32_t kWindowModAlt = 2;
constexpr uint32_t kWindowModControl = 4;
constexpr uint32_t kWindowModLeftButton = 8;
constexpr uint32_t kWindowModRightButton = 16;
constexpr uint32_t kWindowModMiddleButton = 32;

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Close;
    int virtualKey = 0;    // Windows virtual-key code (platform/Keys.h)
    bool extended = false; // the right-hand Alt or Control, and the other extended keys
    bool repeat = false;
    uint32_t modifiers = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int button = 0;
    int wheel = 0;
    int pointerId = 0;
    char text[8] = {};
};

// Called on the pumping thread for each message; may throw like any other frame code.
using WindowMessageHandler = void (*)(const WindowMessage& message, void* user);

// Takes every waiting event off the queue: window events go to their windows' callbacks and,
// with input, to handler as messages. Stops at the quit message, leaving later events queued,
// and then answers false. Alt+F4 is the close request (the key itself is not reported down), and
// Alt+Enter is reported as the Enter key followed by KeyMenuEnter.
bool Window_PumpMessages(WindowMessageHandler handler, void* user);
// Queues the quit message behind whatever is waiting; the next pump that reaches it stops.
void Window_PostQuitMessage();
// Drops the quit messages waiting in the queue: the one a run posts at its shutdown outlives it
// in the process's queue, and would end the next run (a relaunch) at its first pump.
void Window_DiscardQuitMessages();

// The size of the first display's desktop; false when the windowing system cannot tell.
bool Window_GetDesktopSize(int* width, int* height);
// The desktop rectangle of every display; false when the windowing system cannot tell.
bool Window_GetDisplayRects(std::vector<WindowRect>* rects);
// A display's horizontal and vertical dots per inch (the first display's by default); false when
// the system reports none.
bool Window_GetDisplayDPI(float* x, float* y, int display = 0);

// The desktop cursor position, and moving it.
void Window_GetGlobalMouse(int* x, int* y);
void Window_WarpMouseGlobal(int x, int y);
