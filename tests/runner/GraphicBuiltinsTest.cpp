// The display, window and draw-state built-ins of the graphics group, called by name as compiled
// code calls them, over the runner's own wiring (no window: the window queries read 0).

#include "draw/GraphicBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/Array.h"
#include "core/FunctionTable.h"
#include "draw/DrawBuiltins.h"
#include "draw/DrawShapes.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "platform/FakeClock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/RoomRequest.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/FrameClock.h"

namespace {

using TV = TestValue;

// Calls the display, window and drawing built-ins by their script names and checks the effect
// through the matching getter, the C++ accessors or the frame clock. Call returns the raw value
// and Real narrows it to a number. Draw state, window settings and the frame clock are global and
// outlive a test, so tests that switch drawing or the window mode switch it back, and TearDown
// clears the countdown and sleep timing.
class GraphicBuiltins : public testing::Test {
protected:
    void SetUp() override { Graphic_RegisterFunctions(); }
    void TearDown() override
    {
        g_FrameClock.resetCountdown = 0;
        g_FramePacing.sleepTiming = false;
    }

    static TV Call(const char* name, std::vector<TV> args = {}) { return CallBuiltinByName(name, args); }
    // Any kind but a real gives NAN, which equals nothing, so an undefined result fails the
    // comparison instead of passing for 0.
    static double Real(const char* name, std::vector<TV> args = {})
    {
        const TV value = Call(name, std::move(args));
        return value.get()->Kind() == VALUE_REAL ? value.get()->val : NAN;
    }
    static std::vector<TV> Reals(std::initializer_list<double> values)
    {
        std::vector<TV> out;
        for (double v : values) out.push_back(TV::Real(v));
        return out;
    }
};

TEST_F(GraphicBuiltins, StubsReturnZeroOrNothing)
{
    for (const char* name : {"display_get_orientation", "window_get_showborder", "window_get_showicons",
                             "window_get_sizeable", "window_get_stayontop"})
        EXPECT_EQ(Real(name), 0.0) << name;
    for (const char* name : {"display_set_windows_alternate_sync", "display_set_ui_visibility"})
        EXPECT_EQ(Real(name, Reals({1})), 0.0) << name;
    // All of them get the same three arguments, whatever they would need; only the undefined
    // result matters.
    for (const char* name :
         {"window_default", "window_set_showborder", "window_set_showicons", "window_set_sizeable",
          "window_set_stayontop", "window_set_visible", "window_view_mouse_set", "window_views_mouse_set"})
        EXPECT_EQ(Call(name, Reals({1, 2, 3})).get()->Kind(), VALUE_UNDEFINED) << name;
}

TEST_F(GraphicBuiltins, SettingsReadBack)
{
    struct Case {
        const char* setter;
        std::vector<double> args;
        const char* getter;
        double expected;
    };
    // The rows run in order on shared state: the colour read after setting alpha to 0.5 is the one
    // stored by the row before, which shows that alpha leaves it alone. Values may come back
    // changed: 0xFF123456 loses its top byte, alpha is held to 0 to 1 with NaN taken as 0, a
    // circle precision of 30 reads 28, and the anti-aliasing level stays within 0 to 1.
    const Case cases[] = {
        {"display_set_timing_method", {0}, "display_get_timing_method", 0},
        {"display_set_timing_method", {2}, "display_get_timing_method", 0},
        {"display_set_timing_method", {1}, "display_get_timing_method", 1},
        {"display_set_sleep_margin", {7}, "display_get_sleep_margin", 7},
        {"window_set_colour", {255}, "window_get_colour", 255},
        {"window_set_color", {0xFF123456}, "window_get_color", 0x123456},
        {"window_set_cursor", {-5}, "window_get_cursor", -5},
        {"draw_set_colour", {0x00FF00}, "draw_get_colour", 0x00FF00},
        {"draw_set_alpha", {0.5}, "draw_get_colour", 0x00FF00},
        {"draw_set_alpha", {2}, "draw_get_alpha", 1},
        {"draw_set_alpha", {std::numeric_limits<double>::quiet_NaN()}, "draw_get_alpha", 0},
        {"draw_set_alpha", {1e30}, "draw_get_alpha", 1},
        {"draw_set_circle_precision", {30}, "draw_get_circle_precision", 28},
        {"draw_set_swf_aa_level", {3}, "draw_get_swf_aa_level", 1},
        {"draw_set_swf_aa_level", {-1}, "draw_get_swf_aa_level", 0},
    };
    for (const Case& c : cases) {
        std::vector<TV> args;
        for (double v : c.args) args.push_back(TV::Real(v));
        Call(c.setter, std::move(args));
        EXPECT_DOUBLE_EQ(Real(c.getter), c.expected) << c.setter << " " << c.args[0];
    }
    Call("draw_set_alpha", Reals({0.5}));
    // 0.5 * 255 is 127.5 and the fraction is dropped; rounding would give 128.
    EXPECT_EQ(GR_Draw_GetAlphaByte(), 127);
    Call("window_set_caption", {TV::String("Caption")});
    const TV caption = Call("window_get_caption");
    // Guards the string pointer read next, which is valid only for a string value.
    ASSERT_EQ(caption.get()->Kind(), VALUE_STRING);
    EXPECT_STREQ(caption.get()->pRefString->m_text, "Caption");
}

TEST_F(GraphicBuiltins, SizeAndModeChangesStartTheCountdown)
{
    g_FrameClock.resetCountdown = 0;
    // Either side being 0 makes the call do nothing, so both positions are tried before a real
    // size starts the countdown at 10.
    Call("window_set_size", Reals({0, 600}));
    EXPECT_EQ(g_FrameClock.resetCountdown, 0) << "a 0 side changes nothing";
    Call("window_set_size", Reals({800, 0}));
    EXPECT_EQ(g_FrameClock.resetCountdown, 0);
    Call("window_set_size", Reals({800, 600}));
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    Call("display_reset", Reals({4, 1}));
    // The reset replaces the running countdown of 10 with 1 instead of waiting for it or adding to
    // it.
    EXPECT_EQ(g_FrameClock.resetCountdown, 1);
    Call("display_reset", Reals({0}));
    EXPECT_EQ(g_FrameClock.resetCountdown, 1) << "one argument, as registered";
    g_FrameClock.resetCountdown = 0;
    // Starts from whichever mode is current and switches to the opposite, since setting the same
    // mode might not count as a change. The last call restores the mode for later tests.
    const bool full = Window_GetFullscreen();
    Call("window_set_fullscreen", {TV::Real(full ? 0 : 1)});
    EXPECT_EQ(g_FrameClock.resetCountdown, 10);
    EXPECT_EQ(Real("window_get_fullscreen"), full ? 0 : 1);
    Call("window_set_fullscreen", {TV::Real(full ? 1 : 0)});
}

TEST_F(GraphicBuiltins, DrawEventSwitchStopsTheDrawPass)
{
    Call("draw_enable_drawevent", Reals({0}));
    EXPECT_FALSE(Draw_DrawingEnabled());
    // The main loop asks this hook, so the switch has to be visible there as well as in
    // Draw_DrawingEnabled.
    EXPECT_FALSE(MainLoop_Services().automaticDraw());
    Call("draw_enable_drawevent", Reals({1}));
    EXPECT_TRUE(MainLoop_Services().automaticDraw());
}

TEST_F(GraphicBuiltins, AFrameWithDrawingOffRunsNoDrawPass)
{
    FakeClock clock{1'000'000, 1};
    // Installed before MainLoop_StartClock, so the loop's start and its frames are timed by the
    // same fake clock.
    ScopedClockSource source{clock};
    g_GeneralInfo.majorVersion = 2;
    g_RunState = 1;
    MainLoop_StartClock();
    // Static because the hook is a lambda without captures and could not reach a local. It is
    // zeroed separately, as a static initialiser would run only once if the test is repeated in
    // one process.
    static int s_drawPasses;
    s_drawPasses = 0;
    MainLoop_Services().drawFrame = [] { ++s_drawPasses; };
    RunFrame();
    EXPECT_EQ(s_drawPasses, 1);
    Call("draw_enable_drawevent", Reals({0}));
    RunFrame();
    // The frame still runs, but the count stays at 1; after switching on again the third frame
    // brings it to 2, not 3, so the skipped pass is not made up for.
    EXPECT_EQ(s_drawPasses, 1) << "no draw pass while drawing is off";
    Call("draw_enable_drawevent", Reals({1}));
    RunFrame();
    EXPECT_EQ(s_drawPasses, 2);
    g_RunState = 0;
}

TEST_F(GraphicBuiltins, RefusedInputsRaiseTheirMessages)
{
    EXPECT_EQ(RaisedText([&] { Call("draw_path", Reals({0, 1, 2, 0})); }), "Trying to drawn non-existing path.");
    for (double texture : {0.0, 100.0, 16384.0, 20000.0})
        EXPECT_EQ(RaisedText([&] {
                      Call("draw_primitive_begin_texture", Reals({4, texture}));
                  }),
                  "Illegal texture supplied.")
            << texture;
    // "(no error)" is what RaisedText gives when nothing was raised: without a texture argument
    // there is nothing to refuse.
    EXPECT_EQ(RaisedText([&] { Call("draw_primitive_begin", Reals({4})); }), "(no error)");
}

TEST_F(GraphicBuiltins, VisibleRectsGiveEightRealsPerDisplay)
{
    // Two displays side by side that meet at x = 1920. The window spans 1800 to 2000, so 120
    // pixels of its width fall on the first and 80 on the second.
    const WindowRect4 displays[2] = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    std::vector<double> out;
    ASSERT_EQ(Window_VisibleRectsOf(displays, 2, 1800, 100, 2000, 300, &out), 2);
    ASSERT_EQ(out.size(), 16u);
    // Each display adds its visible part as left, top, right, bottom, followed by its own full
    // rectangle in the same order.
    const std::vector<double> expected = {1800, 100, 1920, 300, 0,    0, 1920, 1080,
                                          1920, 100, 2000, 300, 1920, 0, 3840, 1080};
    EXPECT_EQ(out, expected);
    // Without a display the built-in gives an empty array.
    const TV rects = Call("window_get_visible_rects", Reals({0, 0, 10, 10}));
    ASSERT_EQ(rects.get()->Kind(), VALUE_ARRAY);
}

TEST_F(GraphicBuiltins, StartsInOpaqueWhiteAndResetsAtTheRunsEnd)
{
    EXPECT_EQ(GR_Draw_GetColour(), 0xFFFFFFFFu);
    Call("draw_set_colour", Reals({0x123456}));
    Call("draw_set_alpha", Reals({0.25}));
    Call("draw_set_circle_precision", Reals({8}));
    Call("draw_enable_drawevent", Reals({0}));
    GR_Draw_ResetState();
    // The reset goes to opaque black, not back to the white of the start, and the top byte of FF
    // shows that the alpha of 0.25 is gone too.
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF000000u);
    EXPECT_EQ(GR_Draw_GetCirclePrecision(), 24);
    // The reset also turns drawing back on, so this test needs no call of its own to undo the
    // switch.
    EXPECT_TRUE(Draw_DrawingEnabled());
}

} // namespace
