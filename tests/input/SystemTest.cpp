// What goes through the real windowing system, on SDL's offscreen driver: keys the built-ins
// post arrive as window messages at the next pump; the clipboard; the error dialog answered
// through the message-box seam.

#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "core/ErrorReport.h"
#include "input/ErrorDialog.h"
#include "input/InputUpdate.h"
#include "input/WindowHandleBuiltins.h"
#include "platform/Clipboard.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"

namespace {

class SystemInput : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        UseOffscreenWindow();
    }

    void TearDown() override
    {
        MessageBox_SetHandler(nullptr);
        InputTest::TearDown();
    }
};

TEST_F(SystemInput, APostedKeyIsHeldAfterTheNextPumpAndUpdate)
{
    CallBuiltin("keyboard_key_press", {65});
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {65}), 0); // not pumped yet
    ProcessMessages();
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {65}), 1);
    EXPECT_EQ(Check("keyboard_check_pressed", {65}), 1);
    CallBuiltin("keyboard_key_release", {65});
    ProcessMessages();
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {65}), 0);
    EXPECT_EQ(Check("keyboard_check_released", {65}), 1);
    // A sided code goes as its key: right Control arrives as 17 and 163.
    CallBuiltin("keyboard_key_press", {163});
    ProcessMessages();
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check", {17}), 1);
    EXPECT_EQ(Check("keyboard_check", {163}), 1);
    CallBuiltin("keyboard_key_release", {163});
    ProcessMessages();
}

TEST_F(SystemInput, NumLockIsSentOnlyWhenItsToggleDiffers)
{
    FakeToggled(144, true);
    CallBuiltin("keyboard_set_numlock", {1});
    ProcessMessages();
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check_pressed", {144}), 0);
    EXPECT_EQ(Check("keyboard_check_released", {144}), 0);

    FakeToggled(144, false);
    CallBuiltin("keyboard_set_numlock", {1});
    ProcessMessages();
    IO_UpdateFrame();
    EXPECT_EQ(Check("keyboard_check_pressed", {144}), 1);
    EXPECT_EQ(Check("keyboard_check_released", {144}), 1);
    // The windowing system's own toggle followed.
    Keys_SetFake(nullptr);
    EXPECT_TRUE(Keys_IsToggled(144));
    Keys_SetToggled(144, false);
    EXPECT_FALSE(Keys_IsToggled(144));
}

TEST_F(SystemInput, ClipboardTextRoundTripsAndAnEmptySetEmptiesIt)
{
    const char* text = "gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB2";
    CallBuiltinText("clipboard_set_text", text);
    EXPECT_EQ(Check("clipboard_has_text", {}), 1);
    EXPECT_EQ(CallBuiltin("clipboard_get_text", {}).text, text);
    EXPECT_EQ(CallBuiltinText("clipboard_set_text", "").kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Check("clipboard_has_text", {}), 0);
    const CallResult empty = CallBuiltin("clipboard_get_text", {});
    EXPECT_EQ(empty.kind, uint32_t(VALUE_STRING));
    EXPECT_EQ(empty.text, "");
}

std::vector<int> s_answers;
std::vector<std::string> s_shown;

int Answer(MessageBoxKind, const char* title, const char* text, const MessageBoxButton*, int)
{
    s_shown.push_back(std::string(title) + ": " + text);
    if (s_answers.empty()) return -1;
    const int answer = s_answers.front();
    s_answers.erase(s_answers.begin());
    return answer;
}

// The box's buttons by their ids: Abort 1, Ignore 0, Copy 2, Clear 3.
TEST_F(SystemInput, TheErrorDialogCopiesClearsAndAnswers)
{
    MessageBox_SetHandler(Answer);
    const ErrorDialogRecord record{"the error\r\nat line 3", true};

    Clipboard_SetText("before");
    s_answers = {2, 0};
    s_shown.clear();
    EXPECT_EQ(ShowErrorDialog(record), 0);
    EXPECT_EQ(Clipboard_GetText(), "the error\r\nat line 3");
    EXPECT_EQ(s_shown.size(), 2u);

    Clipboard_SetText("before");
    s_answers = {3, 2, 1};
    s_shown.clear();
    EXPECT_EQ(ShowErrorDialog(record), 1);
    EXPECT_EQ(Clipboard_GetText(), "before");
    EXPECT_EQ(s_shown,
              (std::vector<std::string>{"Code Error: the error\r\nat line 3", "Code Error:  ", "Code Error:  "}));

    // No box can be shown: Abort at once.
    s_answers.clear();
    EXPECT_EQ(ShowErrorDialog(record), 1);
    MessageBox_SetHandler(nullptr);
    EXPECT_EQ(ShowErrorDialog(record), 1);
}

TEST_F(SystemInput, AnErrorThatAllowsNoIgnoreCannotBeIgnored)
{
    MessageBox_SetHandler([](MessageBoxKind, const char*, const char*, const MessageBoxButton* buttons, int count) {
        for (int i = 0; i < count; ++i)
            if (std::string(buttons[i].text) == "Ignore") return buttons[i].id;
        return 0; // the id Ignore would have
    });
    EXPECT_EQ(ShowErrorDialog(ErrorDialogRecord{"fatal", false}), 1);
    EXPECT_EQ(ShowErrorDialog(ErrorDialogRecord{"fatal", true}), 0);
}

TEST_F(SystemInput, TheWindowHandleAndFocusAreTheGameWindows)
{
    const CallResult none = CallBuiltin("window_handle", {});
    EXPECT_EQ(none.kind, uint32_t(VALUE_PTR));
    EXPECT_EQ(none.pointer, nullptr);
    EXPECT_FALSE(Window_HasFocus());
    EXPECT_EQ(CallBuiltin("window_device", {}).kind, uint32_t(VALUE_PTR));

    // The tests' own window keeps the video driver up while the game's comes and goes.
    ASSERT_TRUE(CreateGameWindow(32, 24, true));
    const CallResult handle = CallBuiltin("window_handle", {});
    EXPECT_NE(handle.pointer, nullptr);
    EXPECT_EQ(handle.pointer, GameWindow_Get()->GetNativeHandle());
    EXPECT_EQ(Window_HasFocus(), GameWindow_Get()->HasInputFocus());
    GameWindow_Destroy();
}

// Bringing the game to the front (the debugger link's call) shows a hidden window and leaves it
// among the other windows, not kept above them (which the offscreen driver never keeps a window
// anyway); without a window it does nothing.
TEST_F(SystemInput, TheWindowBroughtToTheFrontIsShownAndNotKeptOnTop)
{
    Window_BringToFront();
    ASSERT_TRUE(CreateGameWindow(32, 24, true));
    IWindow* window = GameWindow_Get();
    ASSERT_FALSE(window->IsVisible());
    Window_BringToFront();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->IsAlwaysOnTop());
    GameWindow_Destroy();
}

} // namespace
