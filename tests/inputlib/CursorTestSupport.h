#pragma once
// Cursor and mouse test support: the library set up with this game's profiles and player 0
// holding the mouse source, a game window of SDL's offscreen driver at (0, 0), and the pointer
// moved the way a person moves it: SDL's warp into that window, whose motion the runner's pump
// turns into the window message that moves device 0 (and the desktop cursor with it); buttons and
// focus as window messages; then the frame's input update and the library's tick (input_tick).

#include "PlayerTestSupport.h"

#include <initializer_list>

#include "InputTestSupport.h"
#include "inputlib/cursor/InputCursor.h"

class CursorTest : public PlayerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static twl::Value Cursor(int player);
    static double Number(const twl::Value& structure, const twl::Name& member);
    // The pointer warped into the window at (x, y) and the motion pumped.
    static void PointAt(int x, int y);
    // The window's messages, then the frame's input update as the main loop makes it: a focus lost
    // since the last frame pauses this one.
    static void Frame(std::initializer_list<WindowMessage> messages = {});
    // One library tick, as the game's manual tick runs it.
    void Tick();
    // A frame of those messages and its tick.
    void FrameAndTick(std::initializer_list<WindowMessage> messages = {})
    {
        Frame(messages);
        Tick();
    }
    static WindowMessage FocusLost();
};

// A value's text as string() gives it.
std::string TextOf(const twl::Value& value);
