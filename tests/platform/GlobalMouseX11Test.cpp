// The desktop's mouse on a real X server: a pointer warped by another program, as automation
// and remote-control tools move it (no motion of the device, which is all SDL's X11 driver follows),
// reads where the server has it, outside the runner's window as well as over it. Run on an X server
// of its own (platform_pointer_xvfb); skipped elsewhere.

#include "platform/Window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace {

class GlobalMouseOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("PLATFORM_X11") == nullptr)
            GTEST_SKIP() << "on an X server of its own only (platform_pointer_xvfb)";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server";
        WindowDesc desc;
        desc.title = "Global Mouse";
        desc.x = 100;
        desc.y = 80;
        desc.width = 160;
        desc.height = 120;
        desc.visible = true;
        std::string error;
        m_window = Window_Create(desc, &error);
        ASSERT_NE(m_window, nullptr) << error;
        Pump();
    }

    void TearDown() override
    {
        m_window.reset();
        if (m_display != nullptr) XCloseDisplay(m_display);
    }

    static void Pump()
    {
        Window_PumpMessages([](const WindowMessage&, void*) {}, nullptr);
    }

    // From this test's own connection, as another program would.
    void WarpTo(int x, int y)
    {
        XWarpPointer(m_display, 0, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    std::unique_ptr<IWindow> m_window;
};

TEST_F(GlobalMouseOnX11, APointerWarpedByAnotherProgramReadsWhereItIsInsideAndOutsideTheWindow)
{
    int left = 0, top = 0;
    m_window->GetPosition(&left, &top);
    const struct {
        const char* where;
        int x, y;
    } cases[] = {
        {"outside, right of and below the window", 900, 700},
        {"over the window", left + 30, top + 20},
        {"outside again, at the screen's top left", 3, 5},
        {"outside, left of the window", left - 40, top + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        WarpTo(c.x, c.y);
        Pump();
        int x = -1, y = -1;
        Window_GetGlobalMouse(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// A frame reads the pointer once: reads between two pumps give one place, and the next pump
// lets the next read see where the pointer has gone meanwhile.
TEST_F(GlobalMouseOnX11, ReadsBetweenTwoPumpsAgreeAndTheNextPumpSeesTheWarp)
{
    WarpTo(700, 600);
    Pump();
    int x = -1, y = -1;
    Window_GetGlobalMouse(&x, &y);
    ASSERT_EQ(x, 700);
    WarpTo(20, 30);
    Window_GetGlobalMouse(&x, &y);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 600);
    Pump();
    Window_GetGlobalMouse(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
}

} // namespace
