#include "platform/Clipboard.h"

#include <SDL.h>

// SDL keeps the clipboard with its video subsystem: without it there is no clipboard to read or
// write (a headless run). Drivers without a system clipboard, such as the offscreen one, keep
// the text inside the process.

bool Clipboard_HasText()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_HasClipboardText() == SDL_TRUE;
}

std::string Clipboard_GetText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

bool Clipboard_SetText(const char* text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text != nullptr ? text : "") == 0;
}
