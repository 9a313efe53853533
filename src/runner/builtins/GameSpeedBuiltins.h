#pragma once
// The game speed for scripts: game_set_speed and game_get_speed.

// Their rows, last of the miscellaneous group's own before the extension options.
void RegisterGameSpeedFunctions();
