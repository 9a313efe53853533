#pragma once
// What the test games' native libraries share to put events on SDL's own queue inside the
// runner's process, as a person's devices would: the runner's first window and the push.

#include <SDL.h>

// The first window SDL knows, with its id; null when there is none.
inline SDL_Window* SdlWindowEvents_FirstWindow(Uint32* id)
{
    for (Uint32 candidate = 1; candidate < 64; ++candidate) {
        if (SDL_Window* window = SDL_GetWindowFromID(candidate)) {
            *id = candidate;
            return window;
        }
    }
    return nullptr;
}

// 0 when SDL queued the event, -1 when it refused it.
inline double SdlWindowEvents_Push(SDL_Event& event)
{
    return SDL_PushEvent(&event) == 1 ? 0 : -1;
}
