#pragma once
// Time sources: trees of timers counted in frames or seconds that call a function when they
// expire; the script libraries run their per-frame ticks from them.

// The time-source stage of the game step.
void TimeSources_Update();
void RegisterTimeSourceFunctions();
