#pragma once
// The runner's clock for scripts: get_timer and its platform name Pelto_GetTimer.

// Their rows among the platform group's system and device built-ins.
void RegisterTimerFunctions();
