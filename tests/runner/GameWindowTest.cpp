#include "runner/GameWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Window.h"
#include "runner/GeneralInfo.h"
#include "runner/MainLoop.h"

namespace {

std::vector<std::string> s_keys;

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_keys.clear();
        Window_ResetGlobals();
        MainLoop_Reset();
        GameWindow_InputHandlers() = WindowInputHandlers{};
        GameWindow_InputHandlers().keyDown = [](int key, bool, uint32_t) { s_keys.push_back("down " + std::to_string(key)); };
        GameWindow_InputHandlers().keyUp = [](int key, uint32_t) { s_keys.push_back("up " + std::to_string(key)); };
    }
    void TearDown() override
    {
        GameWindow_InputHandlers() = WindowInputHandlers{};
        Window_ResetGlobals();
        MainLoop_Reset();
    }

    static WindowMessage Key(WindowMessageKind kind, int key, bool extended)
    {
        WindowMessage message;
        message.kind = kind;
        message.virtualKey = key;
        message.extended = extended;
        return message;
    }
};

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
    message.kind = WindowMessageKind::ButtonUp;
    WndProc(message);
    EXPECT_EQ(g_GameWindowState.captureCount, 1);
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
    WndProc(size);
    EXPECT_FALSE(g_GameWindowState.windowResized);
    EXPECT_EQ(g_FrameClock.resetCountdown, 0);

    WndProc(size);
    EXPECT_TRUE(g_GameWindowState.windowResized);
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    g_FrameClock.resetCountdown = 4;
    size.width = 1024;
    WndProc(size); // a resize already counting down is not restarted
    EXPECT_EQ(g_FrameClock.resetCountdown, 4);
    EXPECT_EQ(g_GameWindowState.newClientWidth, 800);
}

TEST_F(GameWindowTest, FocusSetsTheActiveFlagAndLosingItClearsInput)
{
    static int cleared = 0;
    cleared = 0;
    GameWindow_InputHandlers().clearInput = [] { ++cleared; };
    WindowMessage message;
    message.kind = WindowMessageKind::FocusLost;
    WndProc(message);
    EXPECT_FALSE(g_GameWindowState.active);
    EXPECT_EQ(cleared, 1);
    message.kind = WindowMessageKind::FocusGained;
    WndProc(message);
    EXPECT_TRUE(g_GameWindowState.active);
}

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
        int width = c.width, height = c.height;
        GameWindow_FitToScreen(&width, &height, 1920, 1080, c.flags, 23, 4);
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
    }
}

// Without a window (or with one that has no cursors) the choice is still remembered.
TEST_F(GameWindowTest, TheCursorChoiceIsKeptWithoutAWindow)
{
    ASSERT_EQ(GameWindow_Get(), nullptr);
    GameWindow_SetCursor(3);
    EXPECT_EQ(GameWindow_CurrentCursor(), 3);
    GameWindow_SetCursor(kGameCursorArrow);
    EXPECT_EQ(GameWindow_CurrentCursor(), kGameCursorArrow);
}

} // namespace
