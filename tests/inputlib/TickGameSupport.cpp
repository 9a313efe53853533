/*
 * Turns input rows into key, button and focus messages or a pointer warp, finds the window they
 * concern, and cuts a text down to chosen lines. SendAfter picks the rows of one step, in their
 * order, and passes each to Send. The order matters because Warp stores the position that later
 * button messages may carry.
 */
#include "TickGameSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "InputTestSupport.h"
#include "SdlWindowEvents.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"

using inputlib_tick::TickInput;
using inputlib_tick::TickInputRow;

namespace {

WindowMessage FocusMessage(WindowMessageKind kind)
{
    WindowMessage message;
    message.kind = kind;
    return message;
}

} // namespace

void TickInputSender::SendAfter(int step, std::span<const TickInputRow> rows)
{
    for (const TickInputRow& row : rows)
        if (row.afterStep == step) Send(row);
}

void TickInputSender::Send(const TickInputRow& row)
{
    // With m_buttonsAtPointer off, buttons are sent at 0, 0 wherever the last warp went.
    const int x = m_buttonsAtPointer ? m_x : 0;
    const int y = m_buttonsAtPointer ? m_y : 0;
    switch (row.kind) {
    case TickInput::KeyDown:
        ::Send(KeyDown(row.a));
        // The leading :: is needed, since a plain Send would find this class's own member and not
        // the free function.
        break;
    case TickInput::KeyUp:
        ::Send(KeyUp(row.a));
        break;
    case TickInput::ButtonDown:
        ::Send(ButtonDown(row.a, x, y));
        break;
    case TickInput::ButtonUp:
        ::Send(ButtonUp(row.a, x, y));
        break;
    case TickInput::Warp:
        Warp(row.a, row.b);
        break;
    case TickInput::FocusLost:
        ::Send(FocusMessage(WindowMessageKind::FocusLost));
        break;
    case TickInput::FocusGained:
        ::Send(FocusMessage(WindowMessageKind::FocusGained));
        break;
    default:
        ADD_FAILURE() << "the fixture sends no such input";
    }
}

void TickInputSender::Warp(int x, int y)
{
    m_x = x;
    m_y = y;
    if (SDL_Window* window = m_window()) SDL_WarpMouseInWindow(window, x, y);
}

SDL_Window* TickGameWindow()
{
    IWindow* window = GameWindow_Get();
    return window ? static_cast<SDL_Window*>(window->GetNativeHandle()) : nullptr;
}

SDL_Window* TickFirstWindow()
{
    Uint32 id = 0;
    return SdlWindowEvents_FirstWindow(&id);
}

std::string TickGameLines(const std::string& text, const std::string& prefix)
{
    std::string lines;
    bool started = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Once set, started stays set, so "Input: " lines before the first prefix line are
        // dropped. With prefix "T", the lines "Input: a", "T 1", "x", "Input: b" leave "T 1" and
        // "Input: b".
        started = started || line.rfind(prefix, 0) == 0;
        if (started && (line.rfind(prefix, 0) == 0 || line.rfind("Input: ", 0) == 0)) lines += line + "\n";
    }
    return lines;
}
