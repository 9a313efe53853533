#pragma once
// The names the bouncer's events use: instance variables, built-ins and the game's assets.

#include "script/Kit.h"

namespace bouncer {

using namespace twl::literals;

// The assets, by their index in game.json's lists.
constexpr double kSndBounce = 0;
constexpr double kFntLabel = 0;
// The game ends itself after this many frames (or on Escape).
constexpr double kFrames = 300;
constexpr double kEscape = 27;

// Built-in instance variables and the ball's own.
TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(hspeed);
TWL_NAME(vspeed);
TWL_NAME(room_width);
TWL_NAME(room_height);
TWL_NAME(bounces);
TWL_NAME(frames);

TWL_FUNCTION(string);
TWL_FUNCTION(audio_play_sound);
TWL_FUNCTION(keyboard_check_pressed);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(game_end);
TWL_FUNCTION(draw_self);
TWL_FUNCTION(draw_set_font);
TWL_FUNCTION(draw_set_colour);
TWL_FUNCTION(draw_text);

} // namespace bouncer
