#pragma once
// Audio system state that the device layer reads: the tick time of the current frame.

#include <cstdint>

// Clock_Microseconds read at the start of the frame's audio tick; 0 before the first tick.
// Sources started during a frame carry it as their play time, so the mixer can start them at
// the point in the next block that matches when the frame asked for them. Read by the game
// thread, the streaming threads and the device thread, hence atomic inside.
int64_t Audio_GetTickTime();
void Audio_SetTickTime(int64_t microseconds);
