/* The floor of a windowed start-up: SDL's video, audio and events up, one 640 x 360 window with
 * a GL context, one cleared and presented frame, everything down again. What the runner does at
 * start-up beyond this is its own. Exit code 0 when the context was made, 3 when only the window
 * was, 1 when not even that. Built and run by tools/bench-startup.py. */
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 360,
                                          SDL_WINDOW_OPENGL);
    if (window == NULL) {
        fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    int code = 0;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context != NULL) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        SDL_GL_DeleteContext(context);
    } else {
        fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        code = 3;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
