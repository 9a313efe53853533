#pragma once
// The game window and its message pump: the window is made at the size the data file asks for,
// messages are pumped on the main thread and turned into the runner's state (input, focus,
// pending resizes, the quit that ends the main loop).
//
// Invariant: messages are handled only on the main thread, outside the main lock (between
// frames or during the frame's sleep).

#include <cstdint>
#include <memory>
#include "core/Hook.h"

class IWindow;
enum class SystemCursor;
struct WindowDesc;
struct WindowMessage;

// The input handlers the messages feed (the input subsystem fills them); null ones are skipped.
struct WindowInputHandlers {
    // modifiers: bit 0 Shift, bit 1 Alt, bit 2 Control.
    Required<void(int virtualKey, bool repeat, uint32_t modifiers)> keyDown;
    Required<void(int virtualKey, uint32_t modifiers)> keyUp;
    Required<void(const char* utf8)> character;
    Required<void(int x, int y)> mouseMove;
    // Buttons 1 left, 2 right, 3 middle, 4 and 5 the side buttons; client coordinates.
    Required<void(int button, int x, int y)> buttonDown;
    Required<void(int button, int x, int y)> buttonUp;
    // delta > 0 up; modifiers add bit 3 left, 4 right, 5 middle button.
    Required<void(int delta, uint32_t modifiers, int x, int y)> wheel;
    // The game gained or lost the focus: the keyboard state and mouse device 0 are cleared.
    Required<void()> clearInput;
    // Touch device 0 to 9 (pointer records 0 to 9): position and whether it is down.
    Required<void(int device, int x, int y, bool down)> touch;
    // Devices came or went: rescan the gamepad slots; directInput is false under -nodirectinput.
    Required<void(bool directInput)> devicesChanged;

    TWL_HOOK_FIELDS(keyDown, keyUp, character, mouseMove, buttonDown, buttonUp, wheel, clearInput, touch,
                    devicesChanged)
};
WindowInputHandlers& GameWindow_InputHandlers();

struct GameWindowState {
    bool skipFirstSize = true;
    int newClientWidth = -1;
    int newClientHeight = -1;
    int captureCount = 0;
    // A quit (the quit message, a quit signal) was seen: kept until the run's state is reset, so
    // a quit before the main loop still ends the run.
    bool quitSeen = false;
};
extern GameWindowState g_GameWindowState;

// Shrinks a size the screen cannot hold: the width to the screen width, the height to the screen
// height less the caption and both frames (unless borderless); with the keep-aspect flag the
// other side shrinks in proportion.
void GameWindow_FitToScreen(int* width, int* height, int screenWidth, int screenHeight, uint32_t flags,
                            int captionHeight, int frameHeight);

// The window's size and style from the general-information flags: resizable, borderless, or
// desktop fullscreen (title and visibility left at their defaults).
WindowDesc GameWindow_Desc(int width, int height, uint32_t flags);
// Makes the window (hidden when hidden is true). False, with "Failed to create mainwindow" on
// the error console, when the windowing system refuses.
bool CreateGameWindow(int width, int height, bool hidden);
IWindow* GameWindow_Get();
void GameWindow_Destroy();

// Pumps every waiting message (main thread only). The quit message stops the run and the pump.
void ProcessMessages();
// Posts the quit message; the next pump ends the main loop.
void PostQuitMessageToWindow();
// Shows the window, raises it and gives it the focus, and leaves it not kept on top (the
// debugger link brings the game forward so). Nothing without a window.
void Window_BringToFront();
// The window procedure: one message's effect on the runner.
void WndProc(const WindowMessage& message);
// The cursor table's slots, in its order; window_set_cursor selects among them.
constexpr int kGameCursorSlots = 16;
constexpr int kGameCursorArrow = 0;
constexpr int kGameCursorNone = 1;
// The system cursor a slot stands for (the last slot, like the second, shows none).
SystemCursor GameWindow_CursorOfSlot(int slot);
// Makes the slot's cursor the window's at once and remembers it; the shape is kept even when
// the windowing system cannot show it (offscreen), so the choice is not lost.
void GameWindow_SetCursor(int slot);
int GameWindow_CurrentCursor();

// Hands the window services' minimum and maximum client sizes to the window (0: no limit).
void GameWindow_ApplySizeLimits();

// Start-up values of the window and run globals.
void Window_ResetGlobals();
// Records the thread that may pump.
void GameWindow_SetMainThread();
