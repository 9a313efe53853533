#pragma once
// What the SDL layer asks the X server itself, where SDL keeps a stale answer or none: the
// pointer's place on the screen, and the size of text in the font SDL's X11 message boxes draw
// with. The X headers stay in X11Queries.cpp: their macros (None, Bool, Status) would clash with
// the runner's names.
//
// Without an X server (Wayland, the offscreen driver) every query answers false and the callers
// keep SDL's own answers.

#include <cstddef>

struct SDL_Window;

// The pointer's place on the screen, asked of the X server through the connection SDL opened for
// window (a round trip); false when window is not on X11 or the pointer is on another screen.
bool X11Queries_Pointer(SDL_Window* window, int* x, int* y);

// The font SDL's X11 message boxes draw their text with (a 12-point medium roman font set, as
// SDL names it), on a connection of its own for the object's life, and the first screen's size.
class CX11BoxFont {
public:
    CX11BoxFont();
    ~CX11BoxFont();
    CX11BoxFont(const CX11BoxFont&) = delete;
    CX11BoxFont& operator=(const CX11BoxFont&) = delete;

    // False without an X display or without the font: nothing else may be asked then.
    bool IsOpen() const { return m_fontSet != nullptr; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    // The step from one line of a box's text to the next: the font's height and SDL's 2 pixels.
    int LineStep() const { return m_lineStep; }
    // How wide the bytes are drawn, in pixels.
    int TextWidth(const char* text, size_t length) const;

private:
    void* m_display = nullptr;
    void* m_fontSet = nullptr;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_lineStep = 0;
};
