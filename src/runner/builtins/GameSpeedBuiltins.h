#pragma once
// The game speed for scripts: game_get_speed.

// Its row, last of the miscellaneous group's own before the extension options; game_set_speed
// joins it, before it, when scripts may change the speed.
void RegisterGameSpeedFunctions();
