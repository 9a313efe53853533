#pragma once
// The mouse-event pass that input raises its mouse events through (the legacy joystick stage
// too). A stand-in until input arrives: the pass itself, without the mouse state that decides
// when input raises it.

#include <cstdint>

// Mouse event (6, subtype) on every instance of every object listed for it, instances made
// during the pass excepted.
void PerformMouseEvent(int32_t subtype);
