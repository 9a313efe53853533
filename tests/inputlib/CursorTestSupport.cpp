/*
 * Puts a window of SDL's offscreen driver under each cursor test and drives the input library by
 * hand from there. In SetUp the window must exist before the pointer is warped into it, and
 * NewLines at the end discards what the start-up logged. Frame sends its messages before the input
 * update, so that update sees them. TearDown warps the pointer back while the window still exists,
 * then destroys it.
 */
#include "CursorTestSupport.h"

#include <SDL.h>

#include "input/InputUpdate.h"
#include "input/PlatformInfoBuiltins.h"
#include "platform/Window.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/shell/GameWindow.h"

using namespace twl;
using namespace inputlib;

void CursorTest::SetUp()
{
    PlayerTest::SetUp();
    UseOffscreenWindow(); // keeps the video driver loaded to the end, as the input tests do
    ASSERT_TRUE(CreateGameWindow(160, 120, false));
    GameWindow_SetMainThread();
    GameWindow_Get()->SetPosition(0, 0);
    PointAt(0, 0);    // where the library's start-up took the pointer to be
    StartManualPlay();
    Do(Player(0), n___source_add, GetGlobal(n___input_source_mouse));
    NewLines();
}

void CursorTest::TearDown()
{
    PointAt(0, 0); // SDL keeps the pointer for the tests that follow
    GameWindow_Destroy();
    PlayerTest::TearDown();
}

Value CursorTest::Cursor(int player)
{
    return Get(Player(player), n___cursor);
}

double CursorTest::Number(const Value& structure, const Name& member)
{
    return Get(structure, member).ToReal();
}

void CursorTest::PointAt(int x, int y)
{
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(GameWindow_Get()->GetNativeHandle()), x, y);
    // The warp leaves a motion event in SDL's queue; until the messages are pumped the library
    // would still read the old position.
    ProcessMessages();
}

void CursorTest::Frame(std::initializer_list<WindowMessage> messages)
{
    for (const WindowMessage& message : messages) Send(message);
    IO_UpdateFrame();
    if (Window_TakePauseEventRequest()) RequestPauseEvent();
    ProcessPauseEvent();
}

void CursorTest::Tick()
{
    Run(twl_Script_input_tick, Bool(true));
}

WindowMessage CursorTest::FocusLost()
{
    WindowMessage message;
    message.kind = WindowMessageKind::FocusLost;
    return message;
}

std::string TextOf(const Value& value)
{
    return Call(f_string, nullptr, nullptr, value).ToText();
}
