#pragma once
// The tick fixture's input rows (the tick, verbs and cursor games' schedules) sent to a running
// game as window messages, the pointer warped within an SDL window, and the lines such a game's
// test compares with its golden file.

#include <SDL.h>

#include <span>
#include <string>

#include "fixtures/tick/TickSchedule.h"

class TickInputSender {
public:
    // window: the SDL window the pointer is warped within (null when there is none yet).
    // buttonsAtPointer: the buttons pressed where the pointer was last warped, as a windowed game's
    // views read the press; otherwise at the window's corner.
    TickInputSender(SDL_Window* (*window)(), bool buttonsAtPointer)
        : m_window(window), m_buttonsAtPointer(buttonsAtPointer)
    {}

    // The rows of input sent after step (1 for the first frame's).
    void SendAfter(int step, std::span<const inputlib_tick::TickInputRow> rows);
    void Send(const inputlib_tick::TickInputRow& row);
    void Warp(int x, int y);

private:
    SDL_Window* (*m_window)();
    bool m_buttonsAtPointer;
    int m_x = 0;
    int m_y = 0;
};

// The runner's game window, null while there is none.
SDL_Window* TickGameWindow();
// The first window SDL knows (a headless game's: the input tests' own).
SDL_Window* TickFirstWindow();

// The game's lines (those beginning with prefix) and the library's from the game's first line on.
std::string TickGameLines(const std::string& text, const std::string& prefix);
