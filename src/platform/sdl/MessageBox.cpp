#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/QuitSignals.h"

namespace {

MessageBoxHandler s_handler = nullptr;

bool MessageBox_IsWindowlessDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL falls back to talking to X11 directly when the active driver has no message boxes, so
// the offscreen driver alone does not stop a box from appearing on a developer's desktop.
bool MessageBox_CanShow()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (MessageBox_IsWindowlessDriver(driver)) return false;
    if (driver == nullptr && MessageBox_IsWindowlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

Uint32 MessageBox_Flags(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxKind::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Plain:
        return 0;
    case MessageBoxKind::Information:
        break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

int MessageBox_Show(MessageBoxKind kind, const char* title, const char* text, const MessageBoxButton* buttons,
                    int buttonCount)
{
    if (s_handler != nullptr) return s_handler(kind, title, text, buttons, buttonCount);
    // Once a quit is asked for, nobody is there to answer.
    if (!MessageBox_CanShow() || buttonCount <= 0 || buttons == nullptr || QuitSignals_Pending()) return -1;

    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(buttonCount));
    for (int i = 0; i < buttonCount; ++i) {
        data[size_t(i)].flags = 0;
        data[size_t(i)].buttonid = buttons[i].id;
        data[size_t(i)].text = buttons[i].text;
    }
    // The first button answers Return, the last Escape, as the caller ordered them.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    SDL_MessageBoxData box{};
    box.flags = MessageBox_Flags(kind);
    box.window = nullptr;
    box.title = title ? title : "";
    box.message = text ? text : "";
    box.numbuttons = buttonCount;
    box.buttons = data.data();
    int chosen = -1;
    const QuitSignals_DialogScope waiting;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}

void MessageBox_SetHandler(MessageBoxHandler handler)
{
    s_handler = handler;
}
