#pragma once
// The start-up sequence around the data file: read it, the header pass, the main pass and the
// preparation, each failure ending start-up with its message.

// Loads and prepares the game the switches name. The exit code: 0 when the game is ready, 1
// when it must not start ("Failed to load the game" on the debug console for a load that
// failed after the file was read).
int Startup_LoadGame();
