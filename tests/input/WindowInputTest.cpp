// Window messages through the window procedure, the per-frame update, and the frame state the
// built-ins and variables read: each case is a script of messages, system key states, updates
// and checks.

#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"

namespace {

// Plays scripted window messages and faked system key states against the input code, with updates
// between them, and checks what the frame state and the script variables show. Messages gather
// until IO_UpdateFrame turns them into pressed, held and released values, so a check sees the
// result of the latest update plus whatever scripts assigned since. The table's cases run in one
// test, which resets the shared global state before each. An update has to follow that reset,
// because the first one drops keys sent before it. Further tests cover start-up, focus and touch.
constexpr int kA = 65;
constexpr int kB = 66;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kAlt = 18;

// kind picks the fields that count: message for Message, code and down for SystemKey, run for Run,
// none for Update.
struct Step {
    enum Kind { Message, SystemKey, Update, Run } kind;
    WindowMessage message{};
    int code = 0;
    bool down = false;
    // A plain function pointer, so the lambdas in the table cannot capture; they reach the state
    // through F() and the variable helpers.
    void (*run)() = nullptr;
};

Step Msg(const WindowMessage& message)
{
    return {Step::Message, message};
}

Step System(int code, bool down)
{
    return {Step::SystemKey, {}, code, down};
}

Step Frame()
{
    return {Step::Update};
}

Step Then(void (*run)())
{
    return {Step::Run, {}, 0, false, run};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const IOFrameInput& F()
{
    return g_IOFrame;
}

std::string KeyboardString()
{
    return ReadVariable("keyboard_string").text;
}

const Case kCases[] = {
    {"a key pressed and released between updates is pressed and released, not held",
     {Msg(KeyDown(kA)), Msg(KeyUp(kA)), Frame(), Then([] {
          // Both messages came before one update, so the frame shows both edges although the key
          // is already up and held is 0.
          EXPECT_EQ(F().keyPressed[kA], 1);
          EXPECT_EQ(F().keyReleased[kA], 1);
          EXPECT_EQ(F().keyHeld[kA], 0);
      })}},
    {"auto-repeat sets pressed once; releasing the repeated key leaves no current key",
     {Msg(KeyDown(kB)), Msg(KeyDown(kA)), Frame(), Then([] { EXPECT_EQ(F().keyPressed[kA], 1); }),
      Msg(KeyDown(kA, false, true)), Msg(KeyDown(kA, false, true)), Frame(), Then([] {
          EXPECT_EQ(F().keyPressed[kA], 0);
          EXPECT_EQ(F().keyHeld[kA], 1);
          EXPECT_EQ(F().currentKey, kA);
          EXPECT_EQ(F().lastKey, kA);
      }),
      Msg(KeyUp(kA)), Frame(), Then([] {
          // B is still down, yet it does not become current again: the fallback is not a search of
          // the held keys. The next case, without auto-repeat, does go back to the earlier key.
          EXPECT_EQ(F().currentKey, 0);
          EXPECT_EQ(F().keyHeld[kB], 1);
      })}},
    {"A, B, release B returns to A; releasing A then gives no key",
     {Msg(KeyDown(kA)), Msg(KeyDown(kB)), Frame(), Then([] { EXPECT_EQ(ReadVariable("keyboard_key").real, kB); }),
      Msg(KeyUp(kB)), Frame(), Then([] { EXPECT_EQ(ReadVariable("keyboard_key").real, kA); }), Msg(KeyUp(kA)), Frame(),
      Then([] {
          // keyboard_lastkey keeps the last key pressed, so releasing A leaves it at B.
          EXPECT_EQ(ReadVariable("keyboard_key").real, 0);
          EXPECT_EQ(ReadVariable("keyboard_lastkey").real, kB);
      })}},
    {"right Control sets 17 and 163, left Alt 18 and 164",
     {Msg(KeyDown(kControl, true)), Msg(KeyDown(kAlt, false)), Frame(), Then([] {
          // The second argument of KeyDown marks the right-hand key: true gives 163 beside 17,
          // false gives 164 beside 18, and the opposite sides 162 and 165 stay up.
          EXPECT_EQ(F().keyHeld[kControl], 1);
          EXPECT_EQ(F().keyHeld[163], 1);
          EXPECT_EQ(F().keyHeld[162], 0);
          EXPECT_EQ(F().keyHeld[kAlt], 1);
          EXPECT_EQ(F().keyHeld[164], 1);
          EXPECT_EQ(F().keyHeld[165], 0);
      }),
      Msg(KeyUp(kControl, true)), Frame(), Then([] {
          EXPECT_EQ(F().keyReleased[163], 1);
          EXPECT_EQ(F().keyHeld[163], 0);
      })}},
    {"the sided Shift comes from the system's key state while the shared Shift is held",
     {System(160, true), Msg(KeyDown(kShift)), Frame(), Then([] {
          EXPECT_EQ(F().keyHeld[160], 1);
          EXPECT_EQ(F().keyPressed[160], 1);
          EXPECT_EQ(F().keyHeld[161], 0);
      }),
      Frame(), Then([] {
          EXPECT_EQ(F().keyHeld[160], 1);
          EXPECT_EQ(F().keyPressed[160], 0);
      }),
      System(160, false), Msg(KeyUp(kShift)), Frame(), Then([] {
          // The step after this one puts 161 down in the system with 16 already up, and 161 is not
          // held: the sided state counts while the shared key is down.
          EXPECT_EQ(F().keyHeld[160], 0);
          EXPECT_EQ(F().keyReleased[160], 1);
      }),
      System(161, true), Frame(), Then([] { EXPECT_EQ(F().keyHeld[161], 0); })}},
    // Mended: the button-up kept no press, so a click shorter than a frame was lost.
    {"a button pressed and released between updates is pressed and released, not held, as a key is",
     {Msg(ButtonDown(1, 3, 4)), Msg(ButtonUp(1, 3, 4)), Frame(), Then([] {
          EXPECT_EQ(F().buttonPressed[0][0], 1);
          EXPECT_EQ(F().buttonReleased[0][0], 1);
          EXPECT_EQ(F().buttonHeld[0][0], 0);
          EXPECT_EQ(F().lastButton[0], 1);
          EXPECT_EQ(F().button[0], 0);
          EXPECT_EQ(Check("mouse_check_button_pressed", {1}), 1);
          EXPECT_EQ(Check("mouse_check_button_released", {1}), 1);
      }),
      Frame(), Then([] {
          EXPECT_EQ(F().buttonPressed[0][0], 0);
          EXPECT_EQ(F().buttonReleased[0][0], 0);
      }),
      // A press that reached an earlier frame is not pressed again by its release.
      Msg(ButtonDown(2, 3, 4)), Frame(), Msg(ButtonUp(2, 3, 4)), Frame(), Then([] {
          EXPECT_EQ(F().buttonPressed[0][1], 0);
          EXPECT_EQ(F().buttonReleased[0][1], 1);
      })}},
    {"a character at 1023 code points restarts the string from its last one",
     {Then([] {
          // 1022 letters and the z make 1023 code points, which still read back whole. The next
          // character then drops everything but the z, giving "z!".
          for (int i = 0; i < 1022; ++i) Send(Typed("a"));
          Send(Typed("z"));
      }),
      Frame(), Then([] { EXPECT_EQ(KeyboardString(), std::string(1022, 'a') + "z"); }), Msg(Typed("!")), Frame(),
      Then([] { EXPECT_EQ(KeyboardString(), "z!"); })}},
    {"backspace on an empty string changes only the last character",
     {Msg(Typed("\b")), Frame(), Then([] {
          // Backspace is character 8 and is recorded even with nothing to delete. Below, it takes
          // the y off "xy" and the tab adds nothing, which leaves "x".
          EXPECT_EQ(KeyboardString(), "");
          EXPECT_EQ(F().lastChar, 8);
      }),
      Msg(Typed("x")), Msg(Typed("y")), Msg(Typed("\b")), Msg(Typed("\t")), Frame(),
      Then([] { EXPECT_EQ(KeyboardString(), "x"); })}},
    {"a character above the basic plane is one code point", {Msg(Typed("\xF0\x9F\x98\x80")), Frame(), Then([] {
                                                                 // Four UTF-8 bytes become the single value 0x1F600,
                                                                 // and a zero ends the string right after it.
                                                                 EXPECT_EQ(F().inputString[0], 0x1F600u);
                                                                 EXPECT_EQ(F().inputString[1], 0u);
                                                                 EXPECT_EQ(F().lastChar, 0x1F600);
                                                                 EXPECT_EQ(KeyboardString(), "\xF0\x9F\x98\x80");
                                                                 EXPECT_EQ(ReadVariable("keyboard_lastchar").text,
                                                                           "\xF0\x9F\x98\x80");
                                                             })}},
    {"keyboard_string set to 2000 characters reads back its first 1024, and lasts",
     {Then([] {
          // An assignment may fill 1024 code points, one more than typing reaches. Reading it
          // again after an update shows that the update does not put back older text.
          WriteVariable("keyboard_string", std::string(2000, 'q').c_str());
          EXPECT_EQ(KeyboardString(), std::string(1024, 'q'));
      }),
      Frame(), Then([] { EXPECT_EQ(KeyboardString(), std::string(1024, 'q')); })}},
    {"keyboard_lastkey assigned: keyboard_key reads 0 from the next frame while the key is held",
     {Msg(KeyDown(kA)), Frame(), Then([] {
          EXPECT_EQ(ReadVariable("keyboard_key").real, kA);
          WriteVariable("keyboard_lastkey", 90);
          EXPECT_EQ(ReadVariable("keyboard_key").real, kA);
      }),
      Frame(), Then([] {
          EXPECT_EQ(ReadVariable("keyboard_key").real, 0);
          EXPECT_EQ(ReadVariable("keyboard_lastkey").real, 90);
          EXPECT_EQ(F().keyHeld[kA], 1);
      })}},
    {"keyboard_key and mouse_button assigned last until the next update",
     {Msg(KeyDown(kA)), Frame(), Then([] {
          // Both values are overwritten at the next update: the key goes back to A, which is still
          // down, and the button to 0, since none is.
          WriteVariable("keyboard_key", 70);
          WriteVariable("mouse_button", 2);
          EXPECT_EQ(ReadVariable("keyboard_key").real, 70);
          EXPECT_EQ(ReadVariable("mouse_button").real, 2);
      }),
      Frame(), Then([] {
          EXPECT_EQ(ReadVariable("keyboard_key").real, kA);
          EXPECT_EQ(ReadVariable("mouse_button").real, 0);
      })}},
    {"the wheel and the mouse position reach the frame once",
     {Msg(MouseMove(12, 34)), Msg(Wheel(120)), Frame(), Then([] {
          EXPECT_EQ(Check("mouse_wheel_up", {}), 1);
          EXPECT_EQ(Check("mouse_wheel_down", {}), 0);
          EXPECT_EQ(ReadVariable("mouse_x").real, 12);
          EXPECT_EQ(ReadVariable("mouse_y").real, 34);
      }),
      Frame(), Then([] { EXPECT_EQ(Check("mouse_wheel_up", {}), 0); })}},
    // Mended: a negative code is ignored like one above 255, wherever it would index a key.
    {"a negative mapped code or keyboard_key never indexes the keys",
     {Then([] {
          WriteVariable("keyboard_key", -3);
          EXPECT_EQ(ReadVariable("keyboard_key").real, 0);
          // Mapped to -5, A's down and up must pass without touching the key arrays, while B
          // between them works as usual. With both released, no current key remains.
          CallBuiltin("keyboard_set_map", {kA, -5});
      }),
      Msg(KeyDown(kA)), Msg(KeyDown(kB)), Msg(KeyUp(kB)), Msg(KeyUp(kA)), Frame(), Then([] {
          EXPECT_EQ(F().keyReleased[kB], 1);
          EXPECT_EQ(F().currentKey, 0);
          EXPECT_EQ(Check("keyboard_check_released", {1}), 1);
      })}},
    // Mended: keyboard_lastchar takes the string's first code point, not its first byte.
    {"keyboard_lastchar assigned takes the first whole character", {Then([] {
         // The bytes C3 A9 are one code point, 0xE9; the t and the second such pair after it are
         // ignored, and an empty string gives 0.
         WriteVariable("keyboard_lastchar", "\xC3\xA9t\xC3\xA9");
         EXPECT_EQ(F().lastChar, 0xE9);
         EXPECT_EQ(ReadVariable("keyboard_lastchar").text, "\xC3\xA9");
         WriteVariable("keyboard_lastchar", "");
         EXPECT_EQ(F().lastChar, 0);
         WriteVariable("keyboard_lastchar", 65); // not a string: ignored
         EXPECT_EQ(F().lastChar, 0);
     })}},
};

class WindowInput : public InputTest {};

TEST_F(WindowInput, MessagesThroughTheWindowProcedureAndTheUpdate)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Order matters: the reset clears what the previous case left, and the update straight
        // after uses up the start-up drop of keys. Without it a case's first KeyDown would be
        // lost.
        Input_Reset();
        IO_UpdateFrame();
        // The faked system keys are put up by hand; the sided Shift case ends with 161 down, which
        // could leak into a later case that holds Shift.
        for (int code = 0; code < 256; ++code) FakeKeyDown(code, false);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Message:
                Send(step.message);
                break;
            case Step::SystemKey:
                FakeKeyDown(step.code, step.down);
                break;
            case Step::Update:
                IO_UpdateFrame();
                break;
            case Step::Run:
                step.run();
                break;
            }
        }
    }
}

// Whatever scripts set before the first update survives it; keys the window sent before it are
// dropped (start-up input is stale by the first frame).
TEST_F(WindowInput, TheFirstUpdateKeepsWhatScriptsSetBeforeIt)
{
    // No update follows the reset here, unlike in the table's runner, so the KeyDown below counts
    // as start-up input.
    Input_Reset();
    Send(KeyDown(kA));
    WriteVariable("keyboard_string", "ready");
    WriteVariable("keyboard_lastkey", 13);
    IO_UpdateFrame();
    EXPECT_EQ(ReadVariable("keyboard_string").text, "ready");
    EXPECT_EQ(ReadVariable("keyboard_lastkey").real, 13);
    EXPECT_EQ(Check("keyboard_check", {kA}), 0);
    Send(Typed("!"));
    IO_UpdateFrame();
    EXPECT_EQ(ReadVariable("keyboard_string").text, "ready!");
}

// Focus going or coming clears the keyboard and the mouse, not the typed string.
TEST_F(WindowInput, FocusChangesClearKeysAndButtonsButKeepTheString)
{
    for (WindowMessageKind focus : {WindowMessageKind::FocusLost, WindowMessageKind::FocusGained}) {
        Input_Reset();
        // An update before the input, so that the key is not dropped as start-up input and the
        // later zeros come from the focus change.
        IO_UpdateFrame();
        Send(KeyDown(kA));
        Send(ButtonDown(2));
        Send(Typed("k"));
        // This update brings the key, button and letter into the frame, so there is something for
        // the focus message to clear.
        IO_UpdateFrame();
        WindowMessage message;
        message.kind = focus;
        Send(message);
        IO_UpdateFrame();
        EXPECT_EQ(Check("keyboard_check", {kA}), 0);
        EXPECT_EQ(Check("mouse_check_button", {2}), 0);
        EXPECT_EQ(ReadVariable("keyboard_string").text, "k");
    }
}

// Touch contacts of devices 1-9 press and release their first button.
TEST_F(WindowInput, TouchContactsDriveTheirDevicesButtons)
{
    WindowMessage touch;
    touch.kind = WindowMessageKind::PointerDown;
    touch.pointerId = 7;
    touch.x = 20;
    touch.y = 30;
    Send(touch); // record 0: the mouse's device, which the contact words leave alone
    touch.pointerId = 8;
    Send(touch); // record 1: device 1
    IO_UpdateFrame();
    EXPECT_EQ(Check("device_mouse_check_button_pressed", {1, 1}), 1);
    EXPECT_EQ(Check("device_mouse_check_button", {1, 1}), 1);
    EXPECT_EQ(Check("device_mouse_x_to_gui", {1}), 20);
    touch.kind = WindowMessageKind::PointerUp;
    // The message still carries pointer 8, so this lifts the second contact; pointer 7 stays down.
    Send(touch);
    IO_UpdateFrame();
    EXPECT_EQ(Check("device_mouse_check_button_released", {1, 1}), 1);
    EXPECT_EQ(Check("device_mouse_check_button", {1, 1}), 0);
}

} // namespace
