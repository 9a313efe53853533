#pragma once
// A window without a windowing system: its client size is whatever the test sets, as a user's drag
// or the window system's own fullscreen change would leave it; everything else answers as a
// hidden, unfocused window on a 1280 x 1024 display would, and makes no GL context.

#include <memory>
#include <string>

#include "platform/Window.h"

class CFakeWindow final : public IWindow {
public:
    int width = 640;
    int height = 480;

    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return false; }
    bool HasInputFocus() const override { return false; }
    void SetTitle(const char*) override {}
    void SetSize(int w, int h) override
    {
        width = w;
        height = h;
    }
    void GetSize(int* w, int* h) const override
    {
        *w = width;
        *h = height;
    }
    void SetPosition(int, int) override {}
    void GetPosition(int* x, int* y) const override { *x = *y = 0; }
    bool SetCursor(SystemCursor) override { return false; }
    bool GetBordersSize(int*, int*, int*, int*) const override { return false; }
    void SetSizeLimits(int, int, int, int) override {}
    bool SetFullscreen(bool) override { return false; }
    bool IsFullscreen() const override { return false; }
    int GetDisplayIndex() const override { return 0; }
    bool GetDisplayBounds(WindowRect* bounds) const override
    {
        *bounds = WindowRect{0, 0, 1280, 1024};
        return true;
    }
    int GetDisplayRefreshRate() const override { return 60; }
    void SetEventCallback(WindowEventCallback, void*) override {}
    void* GetNativeHandle() const override { return nullptr; }
    std::unique_ptr<IGLContext> CreateGLContext(int, int, std::string* error) override
    {
        if (error) *error = "a fake window has no GL";
        return nullptr;
    }
};
