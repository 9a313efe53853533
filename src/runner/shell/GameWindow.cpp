/*
 * Turns window messages into runner state and input calls. ProcessMessages pumps on the recorded
 * main thread, Dispatch passes each message to WndProc, and WndProc either calls a handler in
 * s_input or changes the shared globals that the frame loop reads. Resizes and lost fullscreen are
 * not handled on the spot: they start g_FrameClock.resetCountdown, which the frame counts down
 * before it touches the display. A quit travels the same way, as a posted message that a later
 * pump turns into g_RunState 0. GameWindow_SetMainThread has to run before the first pump, and the
 * input subsystem fills the handlers through GameWindow_InputHandlers.
 */
#include "runner/shell/GameWindow.h"

#include <algorithm>
#include <string>
#include <thread>

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "platform/QuitSignals.h"
#include "platform/Window.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/MainLoop.h"
#include "runner/data/Options.h"
#include "input/PointerEvents.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/world/StepStages.h"
#include "runner/shell/WindowServices.h"

GameWindowState g_GameWindowState;

namespace {

// Counted in frames, one step per drawn frame: from 10, nine frames restore the window and the
// tenth handles the resize, which gives a dragged border time to settle.
constexpr int kResizeCountdown = 10;
// The windowing system tells the decoration sizes only once a window exists; these are the
// usual caption and sizing-frame heights at 100% scale, used to fit the first size.
constexpr int kStandInCaptionHeight = 23;
constexpr int kStandInFrameHeight = 4;
constexpr int kVirtualKeyControl = 0x11;
constexpr int kVirtualKeyAlt = 0x12;
constexpr int kVirtualKeyLeftControl = 0xA2;
constexpr int kVirtualKeyRightControl = 0xA3;
constexpr int kVirtualKeyLeftAlt = 0xA4;
constexpr int kVirtualKeyRightAlt = 0xA5;

// The position in the table is the slot number, so the order must not change: kGameCursorArrow (0)
// and kGameCursorNone (1) index into it, as do the slots a game passes.
constexpr SystemCursor kCursorTable[kGameCursorSlots] = {
    SystemCursor::Arrow,       SystemCursor::Hidden, SystemCursor::Cross,    SystemCursor::IBeam,
    SystemCursor::SizeNESW,    SystemCursor::SizeNS, SystemCursor::SizeNWSE, SystemCursor::SizeWE,
    SystemCursor::UpArrow,     SystemCursor::Wait,   SystemCursor::Hand,     SystemCursor::No,
    SystemCursor::AppStarting, SystemCursor::Help,   SystemCursor::SizeAll,  SystemCursor::Hidden,
};

WindowInputHandlers s_input;
int s_currentCursor = kGameCursorArrow;
// Sole owner of the window. It is null before CreateGameWindow succeeds and after
// GameWindow_Destroy, so each use here tests it first.
std::unique_ptr<IWindow> s_window;
std::thread::id s_mainThread;

// Windows reports Alt and Control once by the shared code; the runner also reports the left or
// right key by itself, while Shift stays one code.
int SidedKey(const WindowMessage& message)
{
    // The extended bit tells the right key from the left: an extended Alt gives 0xA5, a plain one
    // 0xA4. Other keys give 0, which the callers take as no second report.
    if (message.virtualKey == kVirtualKeyAlt) return message.extended ? kVirtualKeyRightAlt : kVirtualKeyLeftAlt;
    if (message.virtualKey == kVirtualKeyControl)
        return message.extended ? kVirtualKeyRightControl : kVirtualKeyLeftControl;
    return 0;
}

void KeyDown(const WindowMessage& message)
{
    if (!s_input.keyDown) return;
    // The shared code goes first, then the sided one, so one press of the right Control reaches
    // the handler twice, as 0x11 and then 0xA3. KeyUp has to mirror this, or one of the two codes
    // would stay down.
    s_input.keyDown(message.virtualKey, message.repeat, message.modifiers);
    if (const int sided = SidedKey(message)) s_input.keyDown(sided, message.repeat, message.modifiers);
}

void KeyUp(const WindowMessage& message)
{
    if (!s_input.keyUp) return;
    s_input.keyUp(message.virtualKey, message.modifiers);
    if (const int sided = SidedKey(message)) s_input.keyUp(sided, message.modifiers);
}

// Records a new client size and starts the countdown that ApplyResizeCountdown works off inside a
// frame; nothing is resized here, because messages arrive outside the main lock.
void ScheduleResize(int width, int height)
{
    // Fullscreen sizes, and the ones the display layer causes by resizing its swap chain, are the
    // display layer's own.
    if (g_GraphicsDevice.windowFullscreen || g_GraphicsDevice.resizingSwapChain) return;
    // One size message is swallowed after each reset of the state, so the size reported for a
    // newly made window does not count as a resize.
    if (g_GameWindowState.skipFirstSize) {
        g_GameWindowState.skipFirstSize = false;
        return;
    }
    // While a countdown runs, further sizes neither restart it nor replace the recorded one.
    if (g_FrameClock.resetCountdown > 0) return;
    g_FrameClock.windowResized = true;
    // A side of 0 makes the whole size unknown: 0 x 600 is stored as -1 x -1, not as -1 x 600.
    const bool known = width != 0 && height != 0;
    g_GameWindowState.newClientWidth = known ? width : -1;
    g_GameWindowState.newClientHeight = known ? height : -1;
    g_FrameClock.resetCountdown = kResizeCountdown;
}

void ButtonDown(const WindowMessage& message)
{
    // The mouse stays captured while any button is held (SDL captures on its own; the count is
    // what the runner keeps).
    ++g_GameWindowState.captureCount;
    if (s_input.buttonDown) s_input.buttonDown(message.button, message.x, message.y);
}

void ButtonUp(const WindowMessage& message)
{
    // Held at 0, since a release can arrive for a press this window did not see; a negative count
    // would make the next press look like no button at all.
    g_GameWindowState.captureCount = std::max(0, g_GameWindowState.captureCount - 1);
    if (s_input.buttonUp) s_input.buttonUp(message.button, message.x, message.y);
}

void Touch(int record, const WindowMessage& message, bool down)
{
    // The record comes from the PointerEvents calls; one outside 0 to kPointerTouchDevices - 1 has
    // no touch device and is dropped.
    if (record >= 0 && record < kPointerTouchDevices && s_input.touch)
        s_input.touch(record, message.x, message.y, down);
}

void FocusGained()
{
    g_GraphicsDevice.windowActive = true;
    // Keys that went down or up while another program had the focus never reached the game.
    if (s_input.clearInput) s_input.clearInput();
    // The display is not reset here but by the frame loop after the countdown. Unlike
    // ScheduleResize, this leaves windowResized and the recorded client size alone.
    if (g_GraphicsDevice.fullscreenWanted && !g_GraphicsDevice.windowFullscreen) {
        g_DebugConsole->Output("Trying to reset display as we're not in fullscreen\n");
        g_FrameClock.resetCountdown = kResizeCountdown;
    }
}

void ToggleFullscreen()
{
    // Flips the current setting, and only when the game's options allow the shortcut.
    if (g_Options.altEnterFullscreen) Window_SetFullscreen(!Window_GetFullscreen());
}

void DevicesChanged()
{
    // Presence is refreshed before the handler runs, so a handler that rescans the slots finds the
    // new state.
    Joystick_RefreshPresence();
    if (s_input.devicesChanged) s_input.devicesChanged(!g_Switches.noDirectInput);
}

void Dispatch(const WindowMessage& message, void*)
{
    WndProc(message);
}

} // namespace

WindowInputHandlers& GameWindow_InputHandlers()
{
    return s_input;
}

void WndProc(const WindowMessage& message)
{
    switch (message.kind) {
    case WindowMessageKind::Close:
        g_ErrorConsole->Output("###game_end###254\n");
        // Closing only posts the quit message. The window stays alive until GameWindow_Destroy, so
        // the frame in progress can still use it.
        PostQuitMessageToWindow();
        break;
    case WindowMessageKind::Size:
        ScheduleResize(message.width, message.height);
        break;
    case WindowMessageKind::FocusGained:
        FocusGained();
        break;
    case WindowMessageKind::FocusLost:
        // Another program took over: the game gets its pause event. (A fullscreen window is
        // minimised and restored by the window system itself.)
        g_GraphicsDevice.windowActive = false;
        // A key held while the focus leaves would get no key-up here, so the input state is
        // cleared now as well as on return.
        if (s_input.clearInput) s_input.clearInput();
        Window_RequestPauseEvent();
        break;
    case WindowMessageKind::KeyDown:
        KeyDown(message);
        break;
    case WindowMessageKind::KeyUp:
        KeyUp(message);
        break;
    case WindowMessageKind::Char:
        if (s_input.character) s_input.character(message.text);
        break;
    case WindowMessageKind::MouseMove:
        if (s_input.mouseMove) s_input.mouseMove(message.x, message.y);
        break;
    case WindowMessageKind::ButtonDown:
        ButtonDown(message);
        break;
    case WindowMessageKind::ButtonUp:
        ButtonUp(message);
        break;
    case WindowMessageKind::Wheel:
        if (s_input.wheel) s_input.wheel(message.wheel, message.modifiers, message.x, message.y);
        break;
    case WindowMessageKind::PointerDown:
        Touch(PointerEvents_Down(message.pointerId, message.x, message.y), message, true);
        break;
    case WindowMessageKind::PointerUpdate:
        // An update counts as down, so a moving finger keeps its device pressed; only PointerUp
        // reports false.
        Touch(PointerEvents_Update(message.pointerId, message.x, message.y), message, true);
        break;
    case WindowMessageKind::PointerUp:
        Touch(PointerEvents_Up(message.pointerId, message.x, message.y), message, false);
        break;
    case WindowMessageKind::KeyMenuEnter:
        ToggleFullscreen();
        break;
    case WindowMessageKind::DeviceChange:
        DevicesChanged();
        break;
    }
}

// Width is fitted first, then height against what is left, and each proportional side is computed
// before the divisor is overwritten. With keep-aspect, 1600 x 1200 on a 1280 x 720 screen first
// becomes 1280 x 960; caption 23 and frame 4 leave 720 - 31 = 689, so the height becomes 689 and
// the width 1280 * 689 / 960 = 918. The 64-bit product keeps large sizes from overflowing.
void GameWindow_FitToScreen(int* width, int* height, int screenWidth, int screenHeight, uint32_t flags,
                            int captionHeight, int frameHeight)
{
    const bool keepAspect = (flags & GENERAL_FLAG_KEEP_ASPECT) != 0;
    if (*width > screenWidth) {
        if (keepAspect) *height = int(int64_t(*height) * screenWidth / *width);
        *width = screenWidth;
    }
    int available = screenHeight;
    if ((flags & GENERAL_FLAG_BORDERLESS) == 0) available -= captionHeight + 2 * frameHeight;
    if (*height > available) {
        if (keepAspect) *width = int(int64_t(*width) * available / *height);
        *height = available;
    }
}

WindowDesc GameWindow_Desc(int width, int height, uint32_t flags)
{
    WindowDesc desc;
    desc.width = width;
    desc.height = height;
    desc.resizable = (flags & GENERAL_FLAG_RESIZABLE) != 0;
    desc.borderless = (flags & GENERAL_FLAG_BORDERLESS) != 0;
    desc.fullscreen = (flags & GENERAL_FLAG_FULLSCREEN) != 0;
    return desc;
}

bool CreateGameWindow(int width, int height, bool hidden)
{
    const uint32_t flags = g_GeneralInfo.flags;
    int screenWidth = 0, screenHeight = 0;
    // Without a known desktop size the requested size is used unfitted.
    if (Window_GetDesktopSize(&screenWidth, &screenHeight))
        GameWindow_FitToScreen(&width, &height, screenWidth, screenHeight, flags, kStandInCaptionHeight,
                               kStandInFrameHeight);
    WindowDesc desc = GameWindow_Desc(width, height, flags);
    desc.title = g_GeneralInfo.displayName ? g_GeneralInfo.displayName : "";
    desc.visible = !hidden;
    g_RunnerLogConsole->Output("AdjustWindowRectEx\n");
    g_RunnerLogConsole->Output("RegisterClassEx\n");
    g_RunnerLogConsole->Output("CreateWindowEx\n");
    std::string error;
    s_window = Window_Create(desc, &error);
    if (!s_window) {
        g_ErrorConsole->Output("Failed to create mainwindow\n");
        g_ErrorConsole->Output("%s\n", error.c_str());
        return false;
    }
    // The driver the window runs on, for the log of a run whose window nobody saw: a developer's
    // trace, in the runner log that -verbose and -debugoutput show.
    if (const char* driver = Window_VideoDriverName()) g_RunnerLogConsole->Output("Video driver: %s\n", driver);
    // Both the data file's flag and the option must allow the cursor. Cursor and size limits are
    // applied after creation because both need s_window.
    const bool showCursor = (flags & GENERAL_FLAG_SHOW_CURSOR) != 0 && g_Options.showCursor;
    GameWindow_SetCursor(showCursor ? kGameCursorArrow : kGameCursorNone);
    GameWindow_ApplySizeLimits();
    return true;
}

void GameWindow_ApplySizeLimits()
{
    if (s_window)
        s_window->SetSizeLimits(Window_GetMinWidth(), Window_GetMinHeight(), Window_GetMaxWidth(),
                                Window_GetMaxHeight());
}

SystemCursor GameWindow_CursorOfSlot(int slot)
{
    // Slots outside the table hide the cursor instead of reading past it.
    return slot >= 0 && slot < kGameCursorSlots ? kCursorTable[slot] : SystemCursor::Hidden;
}

void GameWindow_SetCursor(int slot)
{
    // The slot is stored as given, even out of range, so GameWindow_CurrentCursor returns what was
    // asked for and not what is shown.
    s_currentCursor = slot;
    if (s_window) s_window->SetCursor(GameWindow_CursorOfSlot(slot));
}

int GameWindow_CurrentCursor()
{
    return s_currentCursor;
}

IWindow* GameWindow_Get()
{
    // The caller borrows the pointer; it dangles once GameWindow_Destroy has run.
    return s_window.get();
}

void GameWindow_Destroy()
{
    s_window.reset();
}

void ProcessMessages()
{
    // Until GameWindow_SetMainThread has run, s_mainThread is the default id, which equals no
    // running thread, so every call returns here.
    if (std::this_thread::get_id() != s_mainThread) return;
    // A quit signal counts as the quit message, whenever it came.
    if (!Window_PumpMessages(Dispatch, nullptr) || QuitSignals_Pending()) {
        // RunFrame tests g_RunState after its wait, so a quit seen while sleeping skips that
        // frame's body. quitSeen is kept besides because g_RunState is already 0 before the loop
        // starts and could not show an early quit.
        g_RunState = 0;
        g_GameWindowState.quitSeen = true;
    }
}

void PostQuitMessageToWindow()
{
    Window_PostQuitMessage();
}

void Window_BringToFront()
{
    IWindow* window = s_window.get();
    if (window == nullptr) return;
    window->Show();
    window->TakeInputFocus();
    // Above every other window for a moment, which window managers that refuse a plain raise
    // still honour, then back among them.
    window->SetAlwaysOnTop(false);
    window->SetAlwaysOnTop(true);
    window->SetAlwaysOnTop(false);
    window->Show();
}

void Window_ResetGlobals()
{
    // Replacing the whole struct also arms skipFirstSize again and forgets a quit already seen, so
    // this belongs before a run and not within one.
    g_GameWindowState = GameWindowState{};
    g_RunState = 0;
    g_FrameClock.waitingForDebugger = false;
}

void GameWindow_SetMainThread()
{
    s_mainThread = std::this_thread::get_id();
}
