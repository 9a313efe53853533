#pragma once
// Window services the loader already needs: the window colour behind the game.
//
// The rest of the window services (coordinate conversion, cursor, caption) join this header
// when the window is built; until then the colour is only kept.

#include <cstdint>

// Keeps the colour with alpha 0xFF.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
