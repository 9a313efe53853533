#pragma once
// The direct entries of draw_set_colour and draw_rectangle, which compiled scripts call with
// plain numbers, and of the draw state text draws read: no values made, no built-in table
// searched. The drawing layer answers them through the hooks the shell's wiring fills.

#include <cstdint>

#include "core/Hook.h"

// The draw state as draw_get_font, font_exists of that font, draw_get_halign, draw_get_valign,
// draw_get_colour and draw_get_alpha answer.
struct DrawTextState {
    double font;
    bool fontExists;
    double halign, valign, colour, alpha;
};

struct DrawDirectHooks {
    // The colour 0xBBGGRR with the current draw alpha on top.
    Required<void(uint32_t colour)> setColour;
    // The rectangle in the draw colour; outline counts when it is 1.
    Required<void(float x1, float y1, float x2, float y2, uint8_t outline)> rectangle;
    Required<void(DrawTextState* state)> textState;

    TWL_HOOK_FIELDS(setColour, rectangle, textState)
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

inline DrawTextState DrawTextState_Fast()
{
    DrawTextState state{};
    DrawDirect_Hooks().textState(&state);
    return state;
}

} // namespace twl
