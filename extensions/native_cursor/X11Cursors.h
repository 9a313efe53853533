#pragma once
// Showing cursors in the game window on an X server. The cursor is an X11 animated cursor: one
// image per frame with its hot spot and a delay of 1000 / rate milliseconds, which the server
// animates by itself; a still cursor is the one frame it stands at.
//
// SDL defines its own cursor on the game window whenever the pointer enters it or its cursor is
// set, so ours is defined on a child of the window instead: an input-only window that covers the
// whole of it, selects no events (they reach the game window as before) and is never drawn.
// Without it the default cursor is the game window's, SDL's. Created when a cursor is first shown.
//
// Without X11 (no window, or another video driver) nothing is shown and every call does nothing.
// Nothing here calls the X server from a destructor: the display is SDL's, and may be closed
// before the library is unloaded.

#include <cstdint>

#include "NativeCursor.h"

struct SDL_Window;

namespace native_cursor {

class X11Cursors {
public:
    // Takes the window SDL made (null: none). True when cursors show on an X server from now on.
    bool Attach(SDL_Window* window);
    bool Attached() const { return m_display != nullptr; }
    // The size of cursors that files are read at: the display's default, else 24.
    int NominalSize() const;

    // The cursor shown from its frame first (or as it stands there, when still); a cursor
    // without frames shows the default.
    void Show(const Cursor& cursor, int64_t firstFrame);
    // The default cursor again.
    void Reset();

private:
    bool EnsureChild();
    void Define(unsigned long cursor);

    void* m_display = nullptr; // Display*
    unsigned long m_window = 0;
    unsigned long m_child = 0;
    unsigned long m_cursor = 0;
};

} // namespace native_cursor
