/*
 * Feeds hand-built window messages to WndProc and checks the two places their effects show up: the
 * input handlers, which write to a text log, and the global state for the window, frame clock,
 * graphics device and pointer tables. The fixture installs logging handlers before a test and
 * removes them afterwards. Sizing, style and cursor choice are tested by calling their functions
 * directly, with no message. Because the state is global, tests that run through a table of cases
 * set or reset what they depend on inside the loop, and messages sent in a row build on each
 * other.
 */
#include "runner/shell/GameWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/GraphicsDevice.h"
#include "platform/Window.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/MainLoop.h"
#include "runner/data/Options.h"
#include "input/PointerEvents.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/shell/WindowServices.h"

namespace {

// The handlers capture nothing, so they share this log at namespace scope. Entries stand in call
// order, which lets a test check the sequence as well as the content.
std::vector<std::string> s_keys;

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives the fixture object, so entries from the previous test would otherwise
        // still be here.
        s_keys.clear();
        // Only the key code is logged; the other arguments are dropped, so no test here can notice
        // a change in them.
        GameWindow_InputHandlers().keyDown = [](int key, bool, uint32_t) {
            s_keys.push_back("down " + std::to_string(key));
        };
        GameWindow_InputHandlers().keyUp = [](int key, uint32_t) { s_keys.push_back("up " + std::to_string(key)); };
        GameWindow_InputHandlers().touch = [](int device, int x, int y, bool down) {
            s_keys.push_back("touch " + std::to_string(device) + " " + std::to_string(x) + "," + std::to_string(y) +
                             (down ? " down" : " up"));
        };
    }
    // The device's fullscreen wish and the switches are the process's, and the wiring does not
    // fill the input handlers yet: neither the reset nor the wiring puts these back.
    void TearDown() override
    {
        Window_SetFullscreen(false);
        g_Switches.noDirectInput = false;
        // Assigning a fresh struct also removes handlers that single tests add, such as clearInput
        // and devicesChanged, along with the static variables they write to.
        GameWindow_InputHandlers() = WindowInputHandlers{};
    }

    // Fields not set here keep the defaults of WindowMessage.
    static WindowMessage Key(WindowMessageKind kind, int key, bool extended)
    {
        WindowMessage message;
        message.kind = kind;
        message.virtualKey = key;
        message.extended = extended;
        return message;
    }

    static WindowMessage Pointer(WindowMessageKind kind, int id, int x, int y)
    {
        WindowMessage message;
        message.kind = kind;
        message.pointerId = id;
        message.x = x;
        message.y = y;
        return message;
    }
};

// The general code is reported first, then the sided one, for both press and release. The table
// gives keys in hex and the log in decimal: 0x12 is 18, and the extended flag picks 165 over 164;
// for 0x11, which is 17, it picks 163 over 162. Shift gets no second code even though it also has
// two sides.
TEST_F(GameWindowTest, AltAndControlAlsoReportTheirSidedKeys)
{
    struct Case {
        const char* name;
        int key;
        bool extended;
        std::vector<std::string> expected;
    } cases[] = {
        {"right Alt", 0x12, true, {"down 18", "down 165", "up 18", "up 165"}},
        {"left Alt", 0x12, false, {"down 18", "down 164", "up 18", "up 164"}},
        {"left Control", 0x11, false, {"down 17", "down 162", "up 17", "up 162"}},
        {"right Control", 0x11, true, {"down 17", "down 163", "up 17", "up 163"}},
        {"Shift stays one code", 0x10, false, {"down 16", "up 16"}},
        {"F4 alone is a key", 0x73, false, {"down 115", "up 115"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so the log has to be emptied for each case.
        s_keys.clear();
        WndProc(Key(WindowMessageKind::KeyDown, c.key, c.extended));
        WndProc(Key(WindowMessageKind::KeyUp, c.key, c.extended));
        EXPECT_EQ(s_keys, c.expected);
    }
}

TEST_F(GameWindowTest, TwoButtonsPressedAndOneReleasedKeepTheCapture)
{
    WindowMessage message;
    message.kind = WindowMessageKind::ButtonDown;
    message.button = 1;
    WndProc(message);
    message.button = 2;
    WndProc(message);
    // The button field still holds 2, so this releases the second button and the count goes from 2
    // to 1.
    message.kind = WindowMessageKind::ButtonUp;
    WndProc(message);
    EXPECT_EQ(g_GameWindowState.captureCount, 1);
    // The first of these releases takes the count to 0 and the second is one too many: the count
    // must stay at 0 and not go negative.
    WndProc(message);
    WndProc(message);
    EXPECT_EQ(g_GameWindowState.captureCount, 0);
}

TEST_F(GameWindowTest, TheFirstSizeIsSkippedAndLaterOnesScheduleOneResize)
{
    WindowMessage size;
    size.kind = WindowMessageKind::Size;
    size.width = 800;
    size.height = 600;
    // This message is swallowed by the skip, which it also uses up, so the identical one that
    // follows is acted on.
    WndProc(size);
    EXPECT_FALSE(g_FrameClock.windowResized);
    EXPECT_EQ(g_FrameClock.resetCountdown, 0);

    WndProc(size);
    EXPECT_TRUE(g_FrameClock.windowResized);
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    // A value that is neither 0 nor 10 makes a restart visible: it would put the countdown back to
    // 10.
    g_FrameClock.resetCountdown = 4;
    size.width = 1024;
    WndProc(size); // a resize already counting down is not restarted
    EXPECT_EQ(g_FrameClock.resetCountdown, 4);
    // The message with width 1024 leaves the recorded size alone too, not just the countdown.
    EXPECT_EQ(g_GameWindowState.newClientWidth, 800);
}

TEST_F(GameWindowTest, FocusSetsTheActiveFlagAndLosingItClearsInputAndAsksForThePauseEvent)
{
    // Static so that the handler, which captures nothing, can reach it. It is zeroed by hand
    // because a static keeps its value if the test is repeated in one process.
    static int cleared = 0;
    cleared = 0;
    GameWindow_InputHandlers().clearInput = [] { ++cleared; };
    // Drops any request left from before, so the one found after the focus loss must come from
    // that message.
    Window_TakePauseEventRequest();
    WindowMessage message;
    message.kind = WindowMessageKind::FocusLost;
    WndProc(message);
    EXPECT_FALSE(g_GraphicsDevice.windowActive);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(Window_TakePauseEventRequest());
    message.kind = WindowMessageKind::FocusGained;
    WndProc(message);
    EXPECT_TRUE(g_GraphicsDevice.windowActive);
    EXPECT_FALSE(Window_TakePauseEventRequest());
}

// The height limit with a frame is 1080 - 23 - 2 * 4 = 1049, while the width limit is the full
// 1920. Borderless windows get all 1080 rows, so 1060 passes unchanged there. Without the aspect
// flag only the side that is too long is cut; with it, 3840 x 1000 halves to 1920 x 500. In the
// last case the width fit gives 1920 x 2160, still too tall, and the height fit then gives 1920 *
// 1049 / 2160, or 932.
TEST_F(GameWindowTest, ASizeTheScreenCannotHoldIsFitted)
{
    struct Case {
        int width, height;
        uint32_t flags;
        int wantWidth, wantHeight;
    };
    // Screen 1920 x 1080, caption 23, frames 4: 1049 rows are available with a frame.
    const Case cases[] = {
        {800, 600, 0, 800, 600},
        {3840, 1000, 0, 1920, 1000},
        {3840, 1000, GENERAL_FLAG_KEEP_ASPECT, 1920, 500},
        {1000, 2000, 0, 1000, 1049},
        {1000, 2098, GENERAL_FLAG_KEEP_ASPECT, 500, 1049},
        {1000, 2000, GENERAL_FLAG_BORDERLESS, 1000, 1080},
        {1000, 1060, GENERAL_FLAG_BORDERLESS, 1000, 1060},
        {3840, 4320, GENERAL_FLAG_KEEP_ASPECT, 932, 1049}, // both sides, in turn
    };
    for (const Case& c : cases) {
        // The function changes the size in place, so it works on copies and the case keeps its
        // input for the failure text.
        int width = c.width, height = c.height;
        GameWindow_FitToScreen(&width, &height, 1920, 1080, c.flags, 23, 4);
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
    }
}

// Without a window (or with one that has no cursors) the choice is still remembered.
TEST_F(GameWindowTest, TheCursorChoiceIsKeptWithoutAWindow)
{
    // A fatal check, since the rest proves the rule only while no window exists.
    ASSERT_EQ(GameWindow_Get(), nullptr);
    GameWindow_SetCursor(3);
    EXPECT_EQ(GameWindow_CurrentCursor(), 3);
    GameWindow_SetCursor(kGameCursorArrow);
    EXPECT_EQ(GameWindow_CurrentCursor(), kGameCursorArrow);
}

TEST_F(GameWindowTest, SizesOfTheDisplayLayersOwnAreNotScheduled)
{
    struct Case {
        const char* name;
        bool fullscreen, resizingSwapChain;
        int countdown;
    } cases[] = {
        {"windowed", false, false, 10},
        {"fullscreen", true, false, 0},
        {"the swap chain resizing", false, true, 0},
    };
    const GraphicsDeviceState saved = g_GraphicsDevice;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window_ResetGlobals();
        MainLoop_Reset();
        // With the skip still on, the single Size message would be swallowed and the countdown
        // would stay 0: the first case would fail and the other two would pass without testing
        // anything. It therefore has to come after the resets.
        g_GameWindowState.skipFirstSize = false;
        g_GraphicsDevice.windowFullscreen = c.fullscreen;
        g_GraphicsDevice.resizingSwapChain = c.resizingSwapChain;
        WindowMessage size;
        size.kind = WindowMessageKind::Size;
        size.width = 800;
        size.height = 600;
        WndProc(size);
        EXPECT_EQ(g_FrameClock.resetCountdown, c.countdown);
    }
    // A failed EXPECT does not leave the test, so the saved device state is put back even when a
    // case fails.
    g_GraphicsDevice = saved;
}

TEST_F(GameWindowTest, RegainingFocusOutOfAWantedFullscreenResetsTheDisplay)
{
    const GraphicsDeviceState saved = g_GraphicsDevice;
    // Wanted but not actual fullscreen is the mismatch that makes a focus gain start the
    // countdown. The second half makes the two agree and expects no countdown.
    g_GraphicsDevice.fullscreenWanted = true;
    g_GraphicsDevice.windowFullscreen = false;
    WindowMessage message;
    message.kind = WindowMessageKind::FocusGained;
    WndProc(message);
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    // Clears the 10 left by the first message, which would otherwise hide whether the second one
    // started a countdown.
    MainLoop_Reset();
    g_GraphicsDevice.windowFullscreen = true;
    WndProc(message);
    EXPECT_EQ(g_FrameClock.resetCountdown, 0);
    g_GraphicsDevice = saved;
}

TEST_F(GameWindowTest, TheWindowTakesItsStyleFromTheFlags)
{
    // The flags are independent of each other: the last case sets all three and none of them
    // switches another off.
    struct Case {
        const char* name;
        uint32_t flags;
        bool resizable, borderless, fullscreen;
    } cases[] = {
        {"fixed", 0, false, false, false},
        {"resizable", GENERAL_FLAG_RESIZABLE, true, false, false},
        {"borderless", GENERAL_FLAG_BORDERLESS, false, true, false},
        {"fullscreen", GENERAL_FLAG_FULLSCREEN, false, false, true},
        {"all", GENERAL_FLAG_RESIZABLE | GENERAL_FLAG_BORDERLESS | GENERAL_FLAG_FULLSCREEN, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowDesc desc = GameWindow_Desc(320, 200, c.flags);
        EXPECT_EQ(desc.width, 320);
        EXPECT_EQ(desc.height, 200);
        EXPECT_EQ(desc.resizable, c.resizable);
        EXPECT_EQ(desc.borderless, c.borderless);
        EXPECT_EQ(desc.fullscreen, c.fullscreen);
    }
}

TEST_F(GameWindowTest, TouchContactsFillThePendingPointerTable)
{
    using K = WindowMessageKind;
    // These steps are one sequence, not separate cases, and must stay in order. Contact 7 takes
    // record 0 and 9 takes record 1; releasing 7 frees record 0, which 8 then takes while 9 keeps
    // its own.
    struct Step {
        WindowMessageKind kind;
        int id, x, y;
        int record;
        uint32_t state;
        // The first number is the touch device, equal to the record index and not the pointer id.
        // A move is reported as down, and an empty list means the handler must not be called.
        std::vector<std::string> touches;
    } steps[] = {
        {K::PointerDown, 7, 10, 20, 0, kPointerStatePressed, {"touch 0 10,20 down"}},
        {K::PointerDown, 9, 30, 40, 1, kPointerStatePressed, {"touch 1 30,40 down"}},
        {K::PointerUpdate, 7, 11, 21, 0, kPointerStateMoved, {"touch 0 11,21 down"}},
        {K::PointerUp, 7, 12, 22, 0, 0, {"touch 0 12,22 up"}},
        {K::PointerUpdate, 7, 13, 23, 0, 0, {}}, // a released contact is not found again
        {K::PointerUp, 0, 13, 23, 0, 0, {}},     // nor is the released record's id 0
        {K::PointerDown, 8, 50, 60, 0, kPointerStatePressed, {"touch 0 50,60 down"}}, // the free record
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        s_keys.clear();
        WndProc(Pointer(step.kind, step.id, step.x, step.y));
        EXPECT_EQ(g_PendingPointerEvents[step.record].state, step.state);
        EXPECT_EQ(s_keys, step.touches);
    }
    // Record 0 now carries the id of its new contact, and record 1 still has the position from its
    // press, untouched by the steps for other ids.
    EXPECT_EQ(g_PendingPointerEvents[0].pointerId, 8);
    EXPECT_EQ(g_PendingPointerEvents[1].x, 30);

    EXPECT_EQ(g_FramePointerEvents[0].state, 0u); // the frame sees the table only when copied
    PointerEvents_CopyPendingToFrame();
    EXPECT_EQ(g_FramePointerEvents[0].state, kPointerStatePressed);
    EXPECT_EQ(g_FramePointerEvents[1].pointerId, 9);
}

TEST_F(GameWindowTest, APointerBeyondTheTenthKeepsItsRecordButMovesNoTouchDevice)
{
    // Ids start at 1 and take the records in order, so the next contact lands in the record at
    // index kPointerTouchDevices, the first without a touch device.
    for (int id = 1; id <= kPointerTouchDevices; ++id) WndProc(Pointer(WindowMessageKind::PointerDown, id, id, id));
    // The presses above did move touch devices, so their entries must go before the log is
    // expected to stay empty.
    s_keys.clear();
    WndProc(Pointer(WindowMessageKind::PointerDown, 99, 5, 6));
    WndProc(Pointer(WindowMessageKind::PointerUpdate, 99, 7, 8));
    EXPECT_TRUE(s_keys.empty());
    EXPECT_EQ(g_PendingPointerEvents[kPointerTouchDevices].pointerId, 99);
    EXPECT_EQ(g_PendingPointerEvents[kPointerTouchDevices].x, 7);
    WndProc(Pointer(WindowMessageKind::PointerUp, 99, 7, 8));
    EXPECT_EQ(g_PendingPointerEvents[kPointerTouchDevices].state, 0u);

    // A full table drops the next contact.
    for (int id = 100; id < 100 + kPointerEventRecords; ++id)
        WndProc(Pointer(WindowMessageKind::PointerDown, id, 0, 0));
    // Called directly because the result is the point here: -1 means no record was free. The first
    // contacts were never released, so the loop above sends more presses than there are free
    // records.
    EXPECT_EQ(PointerEvents_Down(1000, 0, 0), -1);
}

TEST_F(GameWindowTest, AltEnterTogglesFullscreenWhenTheOptionAllowsIt)
{
    struct Case {
        const char* name;
        bool allowed;
        bool startFullscreen;
        bool wantFullscreen;
    } cases[] = {
        {"windowed to fullscreen", true, false, true},
        {"fullscreen to windowed", true, true, false},
        {"not allowed", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Options.altEnterFullscreen = c.allowed;
        // Each case sets its own starting state, so the toggle made by the case before does not
        // carry over.
        Window_SetFullscreen(c.startFullscreen);
        WindowMessage message;
        message.kind = WindowMessageKind::KeyMenuEnter;
        WndProc(message);
        EXPECT_EQ(Window_GetFullscreen(), c.wantFullscreen);
    }
}

TEST_F(GameWindowTest, ADeviceChangeRescansTheGamepadsUnlessDirectInputIsOff)
{
    static std::vector<bool> scans;
    scans.clear();
    // The handler runs for both messages, switch or no switch. Only its argument changes: true
    // while DirectInput may be used, false once noDirectInput is set.
    GameWindow_InputHandlers().devicesChanged = [](bool directInput) { scans.push_back(directInput); };
    WindowMessage message;
    message.kind = WindowMessageKind::DeviceChange;
    WndProc(message);
    g_Switches.noDirectInput = true;
    WndProc(message);
    EXPECT_EQ(scans, (std::vector<bool>{true, false}));
}

} // namespace
