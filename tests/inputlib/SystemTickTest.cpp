// The system tick, one tick after another as the window sends its messages: the frame after the
// window lost focus, the mouse blocked after the click that brings it back, the pointer's
// movement in device space (2 is no movement, 2.01 is), the tap counter, the Alt+Space release,
// the gamepad slots left alone in ticks 1 to 10 and filled in tick 11, a pad ticked, a pad gone,
// the runner's count dropping below the arrays' length, the source modes that run no step; and
// the captured pointer's warm-up, measured from the centre of a scrolled camera's view.

#include "PlayerTestSupport.h"

#include <functional>

#include "InputTestSupport.h"
#include "input/InputUpdate.h"
#include "input/PlatformInfoBuiltins.h"
#include "layer/CameraBuiltins.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/shell/GameWindow.h"
#include "runner/world/Room.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int kKeyA = 65;
constexpr int kAlt = 18;
constexpr int kSpace = 32;

TWL_NAME(inputlib_test_kept);

class SystemTick : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseOffscreenWindow(); // the queue the runner's own key releases go through
        IO_UpdateFrame();     // the first update drops what came before it, as the runner's first frame does
        UseGameProfiles();
        SetGlobal(n___input_source_mode, Int64(kSourceModeManual));
        NewLines();
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        PlayerTest::TearDown();
    }
    Lines Tick()
    {
        Run(twl_Script___input_system_tick);
        return InputLines(NewLines());
    }
    // The window's messages, then the frame's input update as the main loop makes it: a focus
    // lost since the last frame pauses this one.
    static void Frame(std::initializer_list<WindowMessage> messages)
    {
        for (const WindowMessage& message : messages) Send(message);
        IO_UpdateFrame();
        if (Window_TakePauseEventRequest()) RequestPauseEvent();
        ProcessPauseEvent();
    }
    static WindowMessage Focus(WindowMessageKind kind)
    {
        WindowMessage message;
        message.kind = kind;
        return message;
    }
    static double At(const Name& global, int index) { return GetGlobal(global).At(index).ToReal(); }
    static Value Status(const Name& record) { return GetGlobal(record); }
    static std::string Codes(const Name& record, const Name& member)
    {
        return Call(f_string, nullptr, nullptr, Get(Status(record), member)).ToText();
    }
};

TEST_F(SystemTick, TicksOneAfterAnotherAsTheWindowSendsItsMessages)
{
    ConnectPads(1);
    PutGamepad(1); // a struct in an empty slot, whose triggers the pause switches off
    TakeGamepadLog();
    const double deviceX = Check("display_mouse_get_x", {}) - Check("window_get_x", {});
    const double deviceY = Check("display_mouse_get_y", {}) - Check("window_get_y", {});
    struct Step {
        const char* name;
        std::function<void()> act;
        int ticks;
        Lines traces;
        std::function<void()> expect;
    };
    const Step steps[] = {
        {"a key held",
         [] { Frame({KeyDown(kKeyA)}); },
         1,
         {},
         [] { EXPECT_EQ(Check("keyboard_check", {kKeyA}), 1.0); }},
        {"the frame after focus is lost: focus off, keys dropped, triggers off, pointer frozen",
         [] {
             Frame({Focus(WindowMessageKind::FocusLost)});
             Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_x), Real(2), Real(-40));
         },
         1,
         {},
         [&] {
             EXPECT_FALSE(GetGlobal(n___input_window_focus));
             EXPECT_EQ(Check("keyboard_check", {kKeyA}), 0.0) << "io_clear dropped the held key";
             EXPECT_EQ(TakeGamepadLog(), (Lines{"trigger 1 32775 off undefined", "trigger 1 32776 off undefined"}));
             EXPECT_EQ(At(n___input_pointer_x, 2), -40) << "an unfocused window measures nothing";
             EXPECT_EQ(At(n___input_pointer_dx, 2), 0);
             Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_gamepads), Real(1), Undefined());
         }},
        {"focus back by a click: the mouse is blocked",
         [] { Frame({ButtonDown(1)}); },
         1,
         {},
         [] {
             EXPECT_TRUE(GetGlobal(n___input_window_focus));
             EXPECT_TRUE(GetGlobal(n___input_window_focus_block_mouse));
             EXPECT_EQ(GetGlobal(n___input_tap_presses).ToReal(), 1) << "the press is counted until its release";
         }},
        {"the button still held keeps the block",
         [] { Frame({}); },
         1,
         {},
         [] { EXPECT_TRUE(GetGlobal(n___input_window_focus_block_mouse)); }},
        {"released: the block ends and the tap counters reset without a click",
         [] { Frame({ButtonUp(1)}); },
         1,
         {},
         [] {
             EXPECT_FALSE(GetGlobal(n___input_window_focus_block_mouse));
             EXPECT_FALSE(GetGlobal(n___input_tap_click));
             EXPECT_EQ(GetGlobal(n___input_tap_presses).ToReal() + GetGlobal(n___input_tap_releases).ToReal(), 0);
         }},
        {"a release whose press no tick counted is a tap click",
         [] {
             Frame({ButtonDown(1)});
             Frame({ButtonUp(1)});
         },
         1,
         {},
         [] { EXPECT_TRUE(GetGlobal(n___input_tap_click)); }},
        {"a device-space movement of exactly 2 does not count",
         [&] {
             Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_x), Real(2), Real(deviceX - 2));
             Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_y), Real(2), Real(deviceY));
             Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_x), Real(0), Real(-500));
         },
         1,
         {},
         [] {
             EXPECT_FALSE(GetGlobal(n___input_pointer_moved)) << "nor does a large room-space one";
             EXPECT_NEAR(At(n___input_pointer_dx, 2), 2, 1e-9);
             EXPECT_GT(At(n___input_pointer_dx, 0), 400);
         }},
        {"2.01 does",
         [&] { Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_pointer_x), Real(2), Real(deviceX - 2.01)); },
         1,
         {},
         [] { EXPECT_TRUE(GetGlobal(n___input_pointer_moved)); }},
        {"Alt held and Space pressed: all four keys released, as the next update shows",
         [] {
             Frame({KeyDown(kAlt), KeyDown(kSpace)});
         },
         1,
         {},
         [] {
             EXPECT_EQ(Check("keyboard_check", {kAlt}), 1.0);
             ProcessMessages(); // the releases are the runner's own key messages
             Frame({});
             for (int key : {kAlt, kSpace, 164, 165}) EXPECT_EQ(Check("keyboard_check", {double(key)}), 0.0) << key;
         }},
        {"tick 10 leaves a connected pad alone",
         [] {},
         1,
         {},
         [] {
             EXPECT_TRUE(GetGlobal(n___input_gamepads).At(0).IsUndefined());
             EXPECT_EQ(Codes(n___input_gamepads_status, n_gamepads), "[ 0,0,0,0,0,0,0,0,0,0,0,0 ]");
         }},
        {"tick 11 makes its struct and reports it",
         [] {},
         1,
         {"Input: Gamepad 0 connected",
          "Input: New gamepad = \"" + CallBuiltin("gamepad_get_description", {0}).text + "\", GUID=\"" +
              CallBuiltin("gamepad_get_guid", {0}).text +
              "\", buttons = " + Call(f_string, nullptr, nullptr, Real(Check("gamepad_button_count", {0}))).ToText() +
              ", axes = " + Call(f_string, nullptr, nullptr, Real(Check("gamepad_axis_count", {0}))).ToText() +
              ", hats = " + Call(f_string, nullptr, nullptr, Real(Check("gamepad_hat_count", {0}))).ToText(),
          // The new struct's discovery: an XInput slot is named and typed without a lookup, and
          // mapped by the library's XInput layout.
          "Input: Gamepad 0 has a custom mapping, clearing Tarnwick's native mapping string",
          "Input: Gamepad 0 discovered, type = \"xbox one\" (CommunityLikeXBox, guessed=1), description = "
          "\"XInput\" (vendor=, product=)"},
         [] {
             EXPECT_TRUE(bool(Call(f_is_struct, nullptr, nullptr, GetGlobal(n___input_gamepads).At(0))));
             EXPECT_TRUE(Get(Status(n___input_gamepads_status), n_any_changed) == Bool(true));
             EXPECT_EQ(Codes(n___input_gamepads_status, n_new_connections), "[ 0 ]");
             EXPECT_EQ(Codes(n___input_gamepads_status, n_gamepads), "[ 1,0,0,0,0,0,0,0,0,0,0,0 ]");
         }},
        {"a pad still there keeps its struct and is ticked",
         [&] {
             SetGlobal(n_inputlib_test_kept, GetGlobal(n___input_gamepads).At(0));
             Do(Player(1), n___source_add, GamepadSource(0));
         },
         1,
         {},
         [] {
             EXPECT_TRUE(GetGlobal(n___input_gamepads).At(0) == GetGlobal(n_inputlib_test_kept));
             EXPECT_EQ(Codes(n___input_gamepads_status, n_gamepads), "[ 2,0,0,0,0,0,0,0,0,0,0,0 ]");
             EXPECT_TRUE(Get(Status(n___input_gamepads_status), n_any_changed) == Bool(false));
         }},
        {"the pad gone: slot emptied, its source taken from the player, reported once",
         [&] { DisconnectPads(); },
         1,
         {"Input: Gamepad 0 disconnected", "Input: Player 1 gamepad disconnected"},
         [] {
             EXPECT_TRUE(GetGlobal(n___input_gamepads).At(0).IsUndefined());
             EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(1), n___source_array)).ToReal(), 0);
             EXPECT_EQ(Codes(n___input_gamepads_status, n_new_disconnections), "[ 0 ]");
             EXPECT_EQ(Codes(n___input_gamepads_status, n_gamepads), "[ -1,0,0,0,0,0,0,0,0,0,0,0 ]");
         }},
        {"the next tick reports it disconnected",
         [] {},
         1,
         {},
         [] {
             EXPECT_EQ(Codes(n___input_gamepads_status, n_gamepads), "[ 0,0,0,0,0,0,0,0,0,0,0,0 ]");
             EXPECT_EQ(Codes(n___input_gamepads_status, n_new_disconnections), "[  ]");
         }},
        {"the runner's count below the arrays' length: they keep it, the status is cut",
         [] {
             for (int i = 0; i < 2; ++i) {
                 Call(f_array_push, nullptr, nullptr, GetGlobal(n___input_gamepads), Undefined());
                 Call(f_array_push, nullptr, nullptr, Get(GetGlobal(n___input_gamepads_status), n_gamepads), Real(0));
             }
         },
         1,
         {},
         [] {
             EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetGlobal(n___input_gamepads)).ToReal(), 14);
             EXPECT_EQ(
                 Call(f_array_length, nullptr, nullptr, Get(Status(n___input_gamepads_status), n_gamepads)).ToReal(),
                 Check("gamepad_get_device_count", {}));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        Lines traces;
        for (int t = 0; t < step.ticks; ++t) {
            const Lines more = Tick();
            traces.insert(traces.end(), more.begin(), more.end());
        }
        EXPECT_EQ(traces, step.traces);
        step.expect();
    }
}

// Modes 0, 3 and 4 run neither the join step nor hot-swap: a key held gives player 0 nothing;
// in mode 2 it hands the keyboard over.
TEST_F(SystemTick, OnlyHotSwapModeHandsASourceOver)
{
    Frame({KeyDown(kKeyA)});
    for (int64_t mode : {kSourceModeManual, kSourceModeMixed, kSourceModeMultidevice, kSourceModeHotswap}) {
        SCOPED_TRACE(mode);
        SetGlobal(n___input_source_mode, Int64(mode));
        Tick();
        EXPECT_EQ(bool(Run(twl_Script_input_source_using, KeyboardSource(), Real(0))), mode == kSourceModeHotswap);
    }
}

// While captured, the cursor is re-centred every tick, nothing is measured until the 11th tick
// after capture began, and the room-space centre is the scrolled view's own.
TEST_F(SystemTick, TheCapturedPointerWarmsUpAndIsMeasuredFromTheViewsCentre)
{
    RegisterCameraFunctions(); // as the runner's start-up does
    CRoom room;
    room.m_width = 640;
    room.m_height = 360;
    Run_Room = &room;
    const double camera = Check("camera_create", {});
    CallBuiltin("camera_set_view_pos", {camera, 100, 50});
    CallBuiltin("camera_set_view_size", {camera, 64, 48});
    WriteVariable("view_enabled", 1);
    CallBuiltin("view_set_visible", {0, 1});
    CallBuiltin("view_set_camera", {0, camera});
    SetGlobal(n___input_mouse_capture, Bool(true));
    SetGlobal(n___input_mouse_capture_sensitivity, Real(1));
    SetGlobal(n___input_mouse_capture_frame, GetGlobal(n___input_frame));
    for (int tick = 1; tick <= 11; ++tick) {
        SCOPED_TRACE(tick);
        Tick();
        const double roomX = Check("device_mouse_x", {0});
        if (tick <= 10) {
            EXPECT_EQ(At(n___input_pointer_dx, 0), 0);
        } else {
            EXPECT_DOUBLE_EQ(At(n___input_pointer_dx, 0), roomX - (100 + 64 / 2.0))
                << "the view's position plus half its size";
        }
    }
}

} // namespace
