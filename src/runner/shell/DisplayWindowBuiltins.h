#pragma once
// The display_* and window_* built-ins: thin readers of their arguments over the window
// services, the game window and the graphics device's display queries.

// Their rows, first of the graphics group (through its hook).
void RegisterDisplayWindowFunctions();

// Moves the cursor to that client point while the window is active.
void Window_MouseSet(int x, int y);
