#pragma once
// Window: the game window and its OpenGL context, as an interface over the windowing system.

#include <memory>
#include <string>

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

class CWindow;
// Called from Window_PumpEvents on the thread that pumps, never from inside the windowing
// system, so a callback may throw like any other code of the frame.
using WindowEventCallback = void (*)(CWindow& window, const WindowEvent& event, void* user);

// A GL context made for one window; it draws to that window's default framebuffer.
class CGLContext {
public:
    virtual ~CGLContext() = default;
    virtual bool MakeCurrent() = 0;
    // 0 presents at once, 1 waits for each vertical blank; false when the driver refuses.
    virtual bool SetSwapInterval(int interval) = 0;
    virtual void SwapBuffers() = 0;
    virtual void GetDrawableSize(int* width, int* height) const = 0;
};

// The window outlives every context made for it.
class CWindow {
public:
    virtual ~CWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool HasInputFocus() const = 0;
    virtual void SetTitle(const char* title) = 0;

    // Client-area size and position in screen coordinates.
    virtual void SetSize(int width, int height) = 0;
    virtual void GetSize(int* width, int* height) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetPosition(int* x, int* y) const = 0;
    // Desktop-sized borderless fullscreen; false when the windowing system refuses.
    virtual bool SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;

    // The display the window is mostly on: its index, bounds and refresh rate (Hz, 0 unknown).
    virtual int GetDisplayIndex() const = 0;
    virtual bool GetDisplayBounds(WindowRect* bounds) const = 0;
    virtual int GetDisplayRefreshRate() const = 0;

    virtual void SetEventCallback(WindowEventCallback callback, void* user) = 0;

    // A core-profile context of at least the version asked for, with a 24-bit depth and 8-bit
    // stencil default framebuffer; null and a message when the driver cannot make one.
    virtual std::unique_ptr<CGLContext> CreateGLContext(int major, int minor, std::string* error) = 0;
};

// Null with the windowing system's message when no window can be made.
std::unique_ptr<CWindow> Window_Create(const WindowDesc& desc, std::string* error);

// Delivers pending window events to the callbacks of their windows. Other events are left for
// the runner's message pump.
void Window_PumpEvents();

// The desktop cursor position, and moving it.
void Window_GetGlobalMouse(int* x, int* y);
void Window_WarpMouseGlobal(int x, int y);
