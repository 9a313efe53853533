#pragma once
// The direct entries of draw_set_colour and draw_rectangle, which compiled scripts call with
// plain numbers: no values made, no built-in table searched. The drawing layer answers them
// through the hooks the shell's wiring fills.

#include <cstdint>

#include "core/Hook.h"

struct DrawDirectHooks {
    // The colour 0xBBGGRR with the current draw alpha on top.
    Required<void(uint32_t colour)> setColour;
    // The rectangle in the draw colour; outline counts when it is 1.
    Required<void(float x1, float y1, float x2, float y2, uint8_t outline)> rectangle;

    TWL_HOOK_FIELDS(setColour, rectangle)
};
DrawDirectHooks& DrawDirect_Hooks();

namespace twl {

inline void DrawSetColour_Fast(uint32_t colour)
{
    DrawDirect_Hooks().setColour(colour);
}

inline void DrawRectangle_Fast(float x1, float y1, float x2, float y2, bool outline)
{
    DrawDirect_Hooks().rectangle(x1, y1, x2, y2, outline ? 1 : 0);
}

} // namespace twl
