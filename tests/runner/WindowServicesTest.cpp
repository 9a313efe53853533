/*
 * Checks how a point in the window becomes a room position and back, how size, mode, colour,
 * cursor and caption requests are kept, and how a window rectangle is split over several displays.
 * The mapping tests first write the window and surface sizes into g_WindowDisplay, then record
 * views as drawn where they need them, and only then convert points, since each conversion reads
 * that recorded state. Much of what is tested lives in process-wide state. The fixture resets the
 * display state, the current room and the device mouse hook, while the tests that change the
 * graphics device or the reset countdown put those back themselves.
 */
#include "runner/shell/WindowServices.h"

#include <gtest/gtest.h>

#include "gfx/GraphicsDevice.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/data/Options.h"
#include "runner/world/Room.h"

#include "../support/FakeWindow.h"

namespace {

// The window reads the current room's size and views through the wiring: a room of 1280 x 720
// whose views all draw to the screen. The window's display state is the process's, which the
// reset leaves, and the wiring has no device mouse to put back.
class WindowServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_WindowDisplay = WindowDisplayState{};
        m_room.m_width = 1280;
        m_room.m_height = 720;
        for (RoomView& view : m_room.m_views) view.visible = true;
        Run_Room = &m_room;
    }
    // Runs after failed tests too, so neither a recorded size nor the stub mouse hook reaches the
    // next test.
    void TearDown() override
    {
        g_WindowDisplay = WindowDisplayState{};
        WindowServices_Room().deviceMousePosition = nullptr;
    }

    // Gives the window and the back buffer the same size, so the results depend only on how the
    // surface fits the window.
    static void Display(int windowW, int windowH, float surfaceW, float surfaceH, bool keepAspect)
    {
        g_WindowDisplay.windowWidth = g_WindowDisplay.backBufferWidth = windowW;
        g_WindowDisplay.windowHeight = g_WindowDisplay.backBufferHeight = windowH;
        g_WindowDisplay.appSurfaceWidth = surfaceW;
        g_WindowDisplay.appSurfaceHeight = surfaceH;
        g_WindowDisplay.keepAspect = keepAspect;
    }

    CRoom m_room;
};

// With the aspect kept, the surface is scaled by the smaller of the two ratios and centred. In the
// first case these are 1280/640 = 2 and 720/480 = 1.5, so the surface is 960 wide and (1280 - 960)
// / 2 = 160 is left on each side. The rectangle holds right and bottom edges, not a width and
// height: 160 + 960 = 1120.
TEST_F(WindowServicesTest, LetterboxOffsetsAndTheSurfacesRectangle)
{
    struct Case {
        const char* name;
        int windowW, windowH;
        float surfaceW, surfaceH;
        bool keepAspect;
        int xo, yo;
        WindowRect4 rect;
    } cases[] = {
        {"wider window", 1280, 720, 640, 480, true, 160, 0, {160, 0, 1120, 720}},
        {"taller window", 640, 720, 640, 360, true, 0, 180, {0, 180, 640, 540}},
        {"same aspect", 1280, 720, 640, 360, true, 0, 0, {0, 0, 1280, 720}},
        {"stretched", 1280, 720, 640, 480, false, 0, 0, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display(c.windowW, c.windowH, c.surfaceW, c.surfaceH, c.keepAspect);
        // Starting from -1 shows that a zero offset was really written.
        int xo = -1, yo = -1;
        Window_LetterboxOffsets(&xo, &yo);
        EXPECT_EQ(xo, c.xo);
        EXPECT_EQ(yo, c.yo);
        const WindowRect4 rect = GetApplicationSurfaceDisplayRect();
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
    }
}

// No view is recorded here, so the surface's rectangle maps onto the whole room: 960 window pixels
// span 1280 room units. A point in the bar is not clamped: (80 - 160) * 1280 / 960 = -106.67,
// which is cut towards zero to -106. Without a room only the offset is taken off, 640 - 160 = 480,
// with no scaling.
TEST_F(WindowServicesTest, WindowToRoomThroughTheLetterboxWithoutViews)
{
    struct Case {
        const char* name;
        bool room;
        int x, y;
        int roomX, roomY;
    } cases[] = {
        {"left bar edge", true, 160, 0, 0, 0},
        {"surface centre", true, 640, 360, 640, 360},
        {"right edge", true, 1120, 720, 1280, 720},
        {"in the bar", true, 80, 10, -106, 10},
        {"no room: offsets only", false, 640, 360, 480, 360},
    };
    Display(1280, 720, 640, 480, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run_Room = c.room ? &m_room : nullptr;
        int roomX = 0, roomY = 0;
        ConvertWindowToRoomPosition(c.x, c.y, &roomX, &roomY);
        EXPECT_EQ(roomX, c.roomX);
        EXPECT_EQ(roomY, c.roomY);
    }
}

// Both views cover the point (100, 50). View 1 wins and adds its room origin, giving (1100, 2050).
// Once it has a surface it is passed over, although it is still recorded as drawn, and view 0
// answers instead.
TEST_F(WindowServicesTest, TheHigherViewTakesTheMouseAndSurfaceViewsNever)
{
    Display(640, 360, 640, 360, false);
    Window_RecordDrawnView(0, 0, 0, 640, 360, 0, 0, 640, 360, 0, -1, -1);
    Window_RecordDrawnView(1, 0, 0, 320, 180, 1000, 2000, 320, 180, 0, -1, -1);
    EXPECT_EQ(Window_DrawnViewCount(), 2);
    int roomX = 0, roomY = 0;
    ConvertWindowToRoomPosition(100, 50, &roomX, &roomY);
    EXPECT_EQ(roomX, 1100);
    EXPECT_EQ(roomY, 2050);
    EXPECT_EQ(Window_GetViewAtPosition(100, 50), 1);

    m_room.m_views[1].surfaceId = 3; // view 1 draws into a surface
    ConvertWindowToRoomPosition(100, 50, &roomX, &roomY);
    EXPECT_EQ(roomX, 100);
    EXPECT_EQ(Window_GetViewAtPosition(100, 50), 0);

    // Hiding the same view twice lowers the count once, from 2 to 1.
    View_Hide(0);
    View_Hide(0);
    EXPECT_EQ(Window_DrawnViewCount(), 1);
    EXPECT_FALSE(Window_ConvertToViewPosition(40, 1, 1, &roomX, &roomY)); // beyond the table
}

// The port and the view are both 200 x 200 and centred on (100, 100), so the angle alone moves the
// point. At 90 degrees (150, 100), 50 right of the centre, becomes (100, 150), 50 below it, and
// the inverse must bring it back.
TEST_F(WindowServicesTest, ARotatedLegacyViewAndItsInverse)
{
    Display(200, 200, 200, 200, false);
    Window_RecordDrawnView(0, 0, 0, 200, 200, 0, 0, 200, 200, 90, -1, -1);
    int roomX = 0, roomY = 0;
    ASSERT_TRUE(Window_ConvertToViewPosition(0, 150, 100, &roomX, &roomY));
    EXPECT_EQ(roomX, 100); // right of the port centre maps below the view centre
    EXPECT_EQ(roomY, 150);
    int windowX = 0, windowY = 0;
    Window_ConvertRoomToWindowPosition(0, 100, 150, &windowX, &windowY);
    EXPECT_EQ(windowX, 150);
    EXPECT_EQ(windowY, 100);
    Window_ConvertRoomToWindowPosition(40, 2.5f, 3.5f, &windowX, &windowY); // no such slot: rounded to even
    EXPECT_EQ(windowX, 2);
    EXPECT_EQ(windowY, 4);
}

// The colour keeps its low 24 bits and drops the top byte. A null caption is stored as an empty
// one.
TEST_F(WindowServicesTest, ColourCursorAndCaptionAreKept)
{
    Window_SetColour(0x12345678);
    EXPECT_EQ(Window_GetColour(), 0x345678u);
    Window_SetCursor(-20);
    EXPECT_EQ(Window_GetCursor(), -20);
    Window_SetCaption(nullptr);
    EXPECT_EQ(Window_GetCaption(), "");
    Window_SetCaption("Lanes");
    EXPECT_EQ(Window_GetCaption(), "Lanes");
}

// A size change is recorded as pending and a countdown is started, rather than being applied at
// once. A countdown of 1 stays as it is, and another is raised to at least 10: 0 and 4 become 10,
// while 25 stays.
TEST_F(WindowServicesTest, SizeAndModeChangesWaitForTheDisplayLayer)
{
    struct Case {
        bool fullscreen;
        int countdown, width, height;
        // A pending width of -1 means that no size has been requested.
        int wantCountdown, wantPendingWidth;
    };
    // Without a window the client size reads 0 by 0, so every positive size is a change.
    const Case cases[] = {
        {false, 0, 0, 100, 0, -1},                                    // a zero width changes nothing
        {false, 0, 800, 600, 10, 800},  {false, 1, 800, 600, 1, 800}, // about to apply: stays 1
        {false, 25, 800, 600, 25, 800}, {false, 4, 800, 600, 10, 800},
        {true, 0, 800, 600, 0, 800}, // fullscreen: only recorded
    };
    for (const Case& c : cases) {
        g_GraphicsDevice = GraphicsDeviceState{};
        g_GraphicsDevice.fullscreenWanted = c.fullscreen;
        g_FrameClock.resetCountdown = c.countdown;
        Window_SetSize(c.width, c.height);
        EXPECT_EQ(g_FrameClock.resetCountdown, c.wantCountdown) << c.width << " " << c.countdown;
        EXPECT_EQ(g_GraphicsDevice.pendingWidth, c.wantPendingWidth);
    }

    g_GraphicsDevice = GraphicsDeviceState{};
    // Going fullscreen must save this back buffer size as the windowed size to return to.
    g_GraphicsDevice.backBufferWidth = 1024;
    g_GraphicsDevice.backBufferHeight = 768;
    g_FrameClock.resetCountdown = 0;
    Window_SetFullscreen(false); // unchanged: nothing happens
    EXPECT_EQ(g_FrameClock.resetCountdown, 0);
    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    EXPECT_EQ(g_GraphicsDevice.savedWindowedWidth, 1024);
    EXPECT_EQ(g_GraphicsDevice.savedWindowedHeight, 768);

    // Cleared first, so that the flag read below can only come from Window_SetRectangle.
    Window_ClearKeepPosition();
    Window_SetRectangle(10, 20, 640, 480);
    EXPECT_TRUE(Window_GetKeepPosition());
    Window_ClearKeepPosition();
    // The fixture resets neither of these, and a countdown left running would carry over into
    // later tests.
    g_GraphicsDevice = GraphicsDeviceState{};
    g_FrameClock.resetCountdown = 0;
}

// Odd remainders are rounded down: (1921 - 800) / 2 = 560.5 gives 560, and (1080 - 601) / 2 =
// 239.5 gives 239.
TEST_F(WindowServicesTest, CentredPositionUsesIntegerDivision)
{
    int x = 0, y = 0;
    Window_CentredPosition(1921, 1080, 800, 601, &x, &y);
    EXPECT_EQ(x, 560);
    EXPECT_EQ(y, 239);
}

// Window_ViewMouseGetX takes a view slot, while Window_ViewsMouseGetX takes a device and finds the
// view under it. The view shows 320 x 240 room units in a 640 x 480 port, so device 0 at (100, 50)
// reads 1000 + 50 and 2000 + 25.
TEST_F(WindowServicesTest, MouseGettersReadTheDevicesThroughTheViews)
{
    Display(640, 480, 640, 480, false);
    // Each device reports a different x, so a result tells which device was asked.
    WindowServices_Room().deviceMousePosition = [](int device, int* x, int* y) {
        *x = 100 + device;
        *y = 50;
    };
    Window_RecordDrawnView(0, 0, 0, 640, 480, 1000, 2000, 320, 240, 0, -1, -1);
    EXPECT_EQ(Window_MouseGetX(), 100);
    EXPECT_EQ(Window_MouseGetY(), 50);
    EXPECT_EQ(Window_ViewMouseGetX(0), 1050);
    EXPECT_EQ(Window_ViewMouseGetY(0), 2025);
    EXPECT_EQ(Window_ViewMouseGetX(5), 0); // not drawn
    // Device 2 is at x = 102, which is halved to 51 and added to 1000.
    EXPECT_EQ(Window_ViewsMouseGetX(2), 1051);
    // The stub would answer for device 10 as well, so the 0 shows that the device number is
    // refused before the hook's answer is used.
    EXPECT_EQ(Window_ViewsMouseGetX(10), 0);
    EXPECT_EQ(Window_ViewsMouseGetY(10), 0);
    Run_Room = nullptr;
    EXPECT_EQ(Window_ViewsMouseGetX(3), 103); // no room: window space
}

// Each display adds eight numbers: the visible part of the window, then the display's own
// rectangle, both as left, top, right, bottom. The window from 1800 to 2000 is split at x = 1920.
// A display it does not touch still adds its eight, with zeros for the visible part, so entries
// stay in step with the displays.
TEST_F(WindowServicesTest, VisibleRectsClipToEachDisplay)
{
    const WindowRect4 displays[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {-800, 0, 0, 600}};
    std::vector<double> out;
    ASSERT_EQ(Window_VisibleRectsOf(displays, 3, 1800, 100, 2000, 300, &out), 3);
    ASSERT_EQ(out.size(), 24u);
    const std::vector<double> want = {1800, 100, 1920, 300, 0,    0, 1920, 1080, //
                                      1920, 100, 2000, 300, 1920, 0, 3200, 1024, //
                                      0,    0,   0,    0,   -800, 0, 0,    600};
    EXPECT_EQ(out, want);
    // The vector still holds the 24 numbers from above, so this also shows that old results are
    // cleared.
    EXPECT_EQ(Window_VisibleRectsOf(nullptr, 0, 0, 0, 1, 1, &out), 0);
    EXPECT_TRUE(out.empty());
}

// Several values can share a slot, such as -12 and -21 for the hand, so a slot cannot be turned
// back into the value that was set.
TEST_F(WindowServicesTest, CursorValuesSelectTheirSystemCursors)
{
    struct Case {
        int32_t value;
        int slot;
        SystemCursor cursor;
    };
    const Case cases[] = {
        {0, 0, SystemCursor::Arrow},     {-2, 0, SystemCursor::Arrow},         {-1, 1, SystemCursor::Hidden},
        {-5, 1, SystemCursor::Hidden},   {-3, 2, SystemCursor::Cross},         {-4, 3, SystemCursor::IBeam},
        {-6, 4, SystemCursor::SizeNESW}, {-7, 5, SystemCursor::SizeNS},        {-8, 6, SystemCursor::SizeNWSE},
        {-9, 7, SystemCursor::SizeWE},   {-10, 8, SystemCursor::UpArrow},      {-11, 9, SystemCursor::Wait},
        {-12, 10, SystemCursor::Hand},   {-21, 10, SystemCursor::Hand},        {-13, 11, SystemCursor::No},
        {-18, 11, SystemCursor::No},     {-19, 12, SystemCursor::AppStarting}, {-22, 14, SystemCursor::SizeAll},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window_CursorSlotOf(c.value), c.slot) << c.value;
        EXPECT_EQ(GameWindow_CursorOfSlot(c.slot), c.cursor) << c.value;
    }
    // Values with no slot give -1, which leaves the cursor shown as it was.
    for (int32_t none : {-20, 1, -23, 100}) EXPECT_EQ(Window_CursorSlotOf(none), -1) << none;
    EXPECT_EQ(GameWindow_CursorOfSlot(13), SystemCursor::Help); // loaded, never selected
    EXPECT_EQ(GameWindow_CursorOfSlot(15), SystemCursor::Hidden);

    g_Options.showCursor = true;
    Window_SetCursor(-3);
    EXPECT_EQ(GameWindow_CurrentCursor(), 2);
    Window_SetCursor(-20); // the value changes, the cursor shown does not
    EXPECT_EQ(Window_GetCursor(), -20);
    EXPECT_EQ(GameWindow_CurrentCursor(), 2);
    // With the option off the value is still stored, but slot 2 from the earlier -3 stays the
    // current cursor.
    g_Options.showCursor = false;
    Window_SetCursor(-4);
    EXPECT_EQ(Window_GetCursor(), -4);
    EXPECT_EQ(GameWindow_CurrentCursor(), 2);
    g_Options.showCursor = true;
    // The current cursor is not part of the fixture's reset, so the arrow is put back here.
    GameWindow_SetCursor(kGameCursorArrow);
    Window_SetCursor(0);
}

// The frame's input update records the window's client size for the mouse's mapping, whatever
// size the graphics device last applied: after fullscreen and back, a drag or any other change a
// click lands where it was made (a click at (320, 40) of a 640 x 360 window is (640, 80) of the
// 1280 x 720 room, not the half of it that a kept fullscreen size gave).
TEST_F(WindowServicesTest, TheMouseIsMappedThroughTheWindowsSizeAfterEveryChange)
{
    CFakeWindow window;
    GraphicsDeviceState& g = g_GraphicsDevice;
    // A whole copy is kept because the device is about to point at a window that lives only in
    // this test.
    const GraphicsDeviceState kept = g;
    g.window = &window;
    // The device's own record stays at a fullscreen monitor's size throughout.
    g.windowWidth = g.backBufferWidth = 1280;
    g.windowHeight = g.backBufferHeight = 1024;
    // The room is stretched over the window on each axis separately: at 1280 x 1024 the y is 40 *
    // 720 / 1024 = 28.125, cut to 28. A client size of 0 by 0 falls back to the device's record,
    // which gives the same result.
    struct Case {
        const char* name;
        int width, height;
        int roomX, roomY;
    } cases[] = {
        {"back from fullscreen", 640, 360, 640, 80},
        {"dragged wider", 1280, 360, 320, 80},
        {"fullscreen", 1280, 1024, 320, 28},
        {"no size reported: the device's", 0, 0, 320, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.width = c.width;
        window.height = c.height;
        // This is the step that records the new size, so it must run between the resize and the
        // conversion.
        MainLoop_Services().inputUpdate();
        int roomX = 0, roomY = 0;
        ConvertWindowToRoomPosition(320, 40, &roomX, &roomY);
        EXPECT_EQ(roomX, c.roomX);
        EXPECT_EQ(roomY, c.roomY);
    }
    // Must happen before the window is destroyed, or the device would keep a pointer to it.
    g = kept;
}

} // namespace
