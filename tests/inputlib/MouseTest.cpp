// Window focus, the multi-monitor release and the mouse functions, a table each: the focus answer
// in a pause frame and without the flag; the release on the offscreen driver's one display (the
// window inside it, then moved outside) with macOS's rule through the platform accessor, and the
// mend: a list without a monitor keeps the capture; the button checks as a table of button states,
// the focus block, a tap click and buttons 7 and -2; the pointer readers in the mouse's own space;
// the bounds at the client area's corners; capture set and get.

#include "CursorTestSupport.h"

#include <functional>

#include "core/Array.h"
#include "core/FunctionTable.h"

using namespace twl;
using namespace inputlib;

namespace {

// Stands in for window_get_visible_rects and answers with an empty array, a state that the
// offscreen driver with its one display does not give by itself.
TWL_BUILTIN(F_NoMonitors)
{
    CreateArrayOfReals(result, 0);
}

const char* const kReleaseTrace = "Input: Window outside primary monitor, releasing mouse capture";

class Mouse : public CursorTest {
protected:
    // The tests of this fixture change the platform, so 0 is put back here, before the base class
    // takes its own state down.
    void TearDown() override
    {
        UsePlatform(0);
        CursorTest::TearDown();
    }
    // Asks one check for the buttons 0, 1, 2 and -1 and writes the answers as four digits in that
    // order. 0 stands for no button and -1 for any, so with only the left button down the text is
    // "0101".
    std::string Checks(CompiledFunction check)
    {
        std::string text;
        for (double button : {0.0, 1.0, 2.0, -1.0}) text += bool(Run(check, Real(button))) ? "1" : "0";
        return text;
    }
    // Reads the library's global directly, so the expectations on the release do not depend on the
    // getter, which is tested elsewhere.
    static bool Captured() { return bool(GetGlobal(n___input_mouse_capture)); }
};

TEST_F(Mouse, WindowFocusAndTheMultiMonitorRelease)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        double focus;
    };
    // The rows run in order on one state. The second ends with a frame that no tick follows, so
    // the question is asked within the pause frame. The third has no pause event, but the flag is
    // still clear from the row before, and that alone makes the answer 0.
    const Case focus[] = {
        {"focused, no pause event", [&] { FrameAndTick(); }, 1},
        {"the frame of the pause event",
         [&] {
             FrameAndTick({FocusLost()});
             Frame({FocusLost()});
         },
         0},
        {"the focus flag clear, no pause", [&] { FrameAndTick(); }, 0},
    };
    for (const Case& test : focus) {
        SCOPED_TRACE(test.name);
        test.act();
        EXPECT_EQ(Run(twl_Script_input_window_has_focus).ToReal(), test.focus);
    }
    // After the focus rows the flag is clear. A click sets it again, and its release leaves no
    // button held for the releases below.
    FrameAndTick({ButtonDown(1)});
    FrameAndTick({ButtonUp(1)});
    ASSERT_TRUE(GetGlobal(n___input_window_focus) == Bool(true));

    // Fetches the real function before the last row replaces it. The assertion stops the test if
    // the lookup fails, since there would then be nothing to put back at the end.
    FunctionEntry* entry = nullptr;
    BuiltinFunction visibleRects = nullptr;
    int32_t argumentCount = 0;
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("window_get_visible_rects"), &entry, &visibleRects,
                                       &argumentCount));
    // A row gives the capture before the call and after it, and the traces that the call itself
    // may write.
    struct Release {
        const char* name;
        double os;
        bool captured;
        std::function<void()> act;
        bool stillCaptured;
        Lines traces;
    };
    // The window stays where a row leaves it, so the order matters. In the last row it is still at
    // 5000, 5000, the position that released the capture one row earlier; that the capture is now
    // kept is therefore due to the empty list. That row also replaces the builtin, which would
    // affect any row placed after it.
    const Release releases[] = {
        {"Windows: nothing, wherever the window is",
         0,
         true,
         [] {
             CallBuiltin("window_set_position", {5000, 5000});
         },
         true,
         {}},
        {"macOS, not captured: nothing", 1, false, [] {}, false, {}},
        {"macOS, captured, the window inside the display: kept",
         1,
         true,
         [] {
             CallBuiltin("window_set_position", {0, 0});
         },
         true,
         {}},
        {"macOS, the window moved outside: released with one trace",
         1,
         true,
         [] {
             CallBuiltin("window_set_position", {5000, 5000});
         },
         false,
         {kReleaseTrace}},
        {"macOS, no monitor reported (the mend): kept",
         1,
         true,
         [] { Function_Replace("window_get_visible_rects", F_NoMonitors); },
         true,
         {}},
    };
    for (const Release& test : releases) {
        SCOPED_TRACE(test.name);
        UsePlatform(test.os);
        // The global is written directly and not through the capture function, so a row can begin
        // captured whatever the platform supports.
        SetGlobal(n___input_mouse_capture, Bool(test.captured));
        test.act();
        // Drops the lines written so far, so that the traces compared below come from the release
        // alone.
        NewLines();
        Run(twl_Script___input_release_multimonitor_cursor);
        EXPECT_EQ(Captured(), test.stillCaptured);
        EXPECT_EQ(InputLines(NewLines()), test.traces);
    }
    // The replacement is not undone by itself: without this line later calls of the builtin would
    // still get the empty list.
    Function_Replace("window_get_visible_rects", visibleRects);
    CallBuiltin("window_set_position", {0, 0});
    SetGlobal(n___input_mouse_capture, Bool(false));
}

TEST_F(Mouse, ButtonChecks)
{
    // Each row: the frame's messages, then the answers for 0, 1, 2 and -1 of the three checks.
    struct Row {
        const char* name;
        std::function<void()> act;
        const char* held;
        const char* pressed;
        const char* released;
    };
    // Each row continues from the buttons the row before left down. When the right button goes
    // down with the left held, held is "0111" but pressed is "0011", because the left is no longer
    // new. When the left goes up, released is "0101" while held stays "0011" for the right.
    const Row rows[] = {
        {"no button", [&] { FrameAndTick(); }, "1000", "1000", "1000"},
        {"the left button goes down", [&] { FrameAndTick({ButtonDown(1)}); }, "0101", "0101", "1000"},
        {"the left button held, the right goes down", [&] { FrameAndTick({ButtonDown(2)}); }, "0111", "0011", "1000"},
        {"the left goes up, the right held", [&] { FrameAndTick({ButtonUp(1)}); }, "0011", "1000", "0101"},
        {"the right goes up", [&] { FrameAndTick({ButtonUp(2)}); }, "1000", "1000", "0011"},
        {"a tap: a release whose press no tick saw",
         [&] {
             // A frame without a tick: the press arrives and is over before the library looks. The
             // tap flag makes up for it, so the button counts as held and pressed for this one
             // tick, while the released check answers only for -1.
             Frame({ButtonDown(1)});
             FrameAndTick({ButtonUp(1)});
             // Inside a lambda a failed ASSERT leaves the lambda only; the row's three checks
             // still run afterwards.
             ASSERT_TRUE(bool(GetGlobal(n___input_tap_click)));
         },
         "0101", "0101", "0001"},
        {"blocked after the window came back: only no button, whatever is held",
         [&] {
             FrameAndTick({FocusLost()});
             Frame({FocusLost()});
             Tick();
             // Both buttons really go down here, which is what gives the row its meaning: the
             // checks answer as if nothing were held because of the block, not because of the
             // buttons.
             FrameAndTick({ButtonDown(1), ButtonDown(2)});
             ASSERT_TRUE(bool(GetGlobal(n___input_window_focus_block_mouse)));
         },
         "1000", "1000", "1000"},
        {"released: the block ends",
         [&] {
             // The block ends in the tick that sees the buttons up, so that tick already reports
             // both releases: "0111".
             FrameAndTick({ButtonUp(1), ButtonUp(2)});
         },
         "1000", "1000", "0111"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(Checks(twl_Script_input_mouse_check), row.held);
        EXPECT_EQ(Checks(twl_Script_input_mouse_check_pressed), row.pressed);
        EXPECT_EQ(Checks(twl_Script_input_mouse_check_released), row.released);
    }
    // A button is down, so an answer of true for 7 or -2 could not stay hidden behind an empty
    // state. Unknown buttons must give false and raise nothing.
    FrameAndTick({ButtonDown(2)});
    for (double button : {7.0, -2.0}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(ThrownMessageOf([&] { EXPECT_FALSE(bool(Run(twl_Script_input_mouse_check, Real(button)))); }),
                  "(no error)");
    }
}

TEST_F(Mouse, PointerBoundsAndCapture)
{
    // The first position gives the tick something to compare with; the second then makes a
    // movement of 3 across and 4 down.
    PointAt(30, 40);
    FrameAndTick();
    PointAt(33, 44);
    FrameAndTick();
    EXPECT_EQ(Run(twl_Script_input_mouse_x).ToReal(), 33);
    EXPECT_EQ(Run(twl_Script_input_mouse_dy).ToReal(), 4);
    EXPECT_TRUE(bool(Run(twl_Script_input_mouse_moved)));
    EXPECT_EQ(Run(twl_Script_input_mouse_coord_space_get).ToInt64(), 0);
    // Plants -7 in entry 1, the GUI one, without a tick. The next read can return -7 only if the
    // reader picks its entry by the mouse's own space.
    Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_x), Real(1), Real(-7));
    Run(twl_Script_input_mouse_coord_space_set, Int64(kCoordSpaceGui));
    EXPECT_EQ(Run(twl_Script_input_mouse_x).ToReal(), -7) << "the GUI entry of the last tick";
    EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get).ToReal(), 0) << "no cursor's space changed";
    FrameAndTick();
    FrameAndTick();
    EXPECT_FALSE(bool(Run(twl_Script_input_mouse_moved)));
    EXPECT_EQ(Run(twl_Script_input_mouse_dx).ToReal(), 0);
    // The planted -7 is gone: the ticks fill the GUI entry again from the pointer, which has not
    // moved.
    EXPECT_EQ(Run(twl_Script_input_mouse_x).ToReal(), 33);

    // The desktop cursor against the client area: the pointer at a window corner, the window
    // moved by a pixel (SDL keeps a warp inside the window).
    struct Corner {
        const char* name;
        int x, y, windowX, windowY;
        bool inside;
    };
    // The client area is 160 by 120, so 159, 119 is its last pixel. With the window moved to -1
    // the pointer set at 159 lies at 160, which is already outside: the upper bounds are
    // exclusive.
    for (const Corner& corner :
         {Corner{"top left", 0, 0, 0, 0, true}, Corner{"bottom right", 159, 119, 0, 0, true},
          Corner{"x at the width", 159, 0, -1, 0, false}, Corner{"y at the height", 0, 119, 0, -1, false},
          Corner{"left of the window", 0, 0, 1, 0, false}}) {
        SCOPED_TRACE(corner.name);
        // The pointer is placed first and the window moved afterwards; the other way round the
        // pointer could not end up outside the window.
        PointAt(corner.x, corner.y);
        CallBuiltin("window_set_position", {double(corner.windowX), double(corner.windowY)});
        EXPECT_EQ(bool(Run(twl_Script_input_mouse_in_bounds)), corner.inside);
    }
    CallBuiltin("window_set_position", {0, 0});

    // Fetches a new record on every call, so each expectation sees the state of that moment as
    // capture and sensitivity.
    const auto capture = [&] {
        const Value record = Run(twl_Script_input_mouse_capture_get);
        return TextOf(Get(record, n_capture)) + " " + TextOf(Get(record, n_sensitivity));
    };
    EXPECT_EQ(capture(), "0 0") << "sensitivity false before the first set";
    SetGlobal(n___input_frame, Real(20));
    // Without a second argument the sensitivity becomes 1, and the frame number set above is kept
    // as the start of the capture.
    Run(twl_Script_input_mouse_capture_set, Bool(true));
    EXPECT_EQ(capture(), "1 1");
    EXPECT_EQ(GetGlobal(n___input_mouse_capture_frame).ToReal(), 20);
    // Capturing again while captured changes the sensitivity only. The start stays at frame 20
    // although the counter now says 23.
    SetGlobal(n___input_frame, Real(23));
    Run(twl_Script_input_mouse_capture_set, Bool(true), Real(2));
    EXPECT_EQ(capture(), "1 2");
    EXPECT_EQ(GetGlobal(n___input_mouse_capture_frame).ToReal(), 20) << "the capture frame kept";
    Set(Run(twl_Script_input_mouse_capture_get), n_capture, Bool(false));
    EXPECT_TRUE(Captured()) << "the record is a copy";
    // Letting go also puts the sensitivity back to the default 1; the 2 from before is not
    // remembered.
    Run(twl_Script_input_mouse_capture_set, Bool(false));
    EXPECT_EQ(capture(), "0 1");
    UsePlatform(4);
    NewLines();
    // On this platform the request is refused as a whole: one trace is written, and neither the
    // capture nor the sensitivity of 3 is taken over.
    Run(twl_Script_input_mouse_capture_set, Bool(true), Real(3));
    EXPECT_EQ(InputLines(NewLines()), (Lines{"Input: Mouse capture unsupported for this platform"}));
    EXPECT_EQ(capture(), "0 1");
}

} // namespace
