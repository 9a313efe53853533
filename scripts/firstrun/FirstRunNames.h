#pragma once
// The names and built-in links of the first-run game's events.

#include "script/Kit.h"

namespace firstrun {

using namespace twl::literals;

// The frames the game plays before it ends itself.
constexpr double kFrames = 120;

TWL_NAME(frames);
TWL_FUNCTION(string);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(draw_set_colour);
TWL_FUNCTION(draw_rectangle);
TWL_FUNCTION(game_end);

} // namespace firstrun
