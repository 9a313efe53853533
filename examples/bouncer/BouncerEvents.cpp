// The bouncer: one ball crosses the room, turns at its edges with a sound, and counts its bounces
// on screen; after kFrames frames (or on Escape) it says how often it bounced and ends the game.
// Each event is written with the compiled-script kit, its script source numbered above it.

#include "BouncerNames.h"

using namespace twl;
using namespace bouncer;

// 1 hspeed = 4; vspeed = 3;
// 2 bounces = 0; frames = 0;
TWL_OBJECT_EVENT(obj_ball, Create, 0)
{
    frame.Line(1);
    Set(self, n_hspeed, Real(4));
    Set(self, n_vspeed, Real(3));
    frame.Line(2);
    Set(self, n_bounces, Real(0));
    Set(self, n_frames, Real(0));
}

// 1 frames += 1;
// 2 if (x < 8 || x > room_width - 8) { hspeed = -hspeed; bounces += 1; audio_play_sound(snd_bounce, 1, false); }
// 3 if (y < 8 || y > room_height - 8) { vspeed = -vspeed; bounces += 1; audio_play_sound(snd_bounce, 1, false); }
// 4 if (frames >= 300 || keyboard_check_pressed(vk_escape)) {
// 5     show_debug_message("bouncer: the ball bounced " + string(bounces) + " times in " + string(frames) + " frames");
// 6     game_end();
// 7 }
TWL_OBJECT_EVENT(obj_ball, Step, 0)
{
    const auto bounce = [&](const Name& speed) {
        Set(self, speed, Real(0) - Get(self, speed));
        Set(self, n_bounces, Get(self, n_bounces) + Real(1));
        Call(f_audio_play_sound, self, other, Real(kSndBounce), Real(1), Bool(false));
    };
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    const Value x = Get(self, n_x);
    if (x < Real(8) || x > GetGlobal(n_room_width) - Real(8)) bounce(n_hspeed);
    frame.Line(3);
    const Value y = Get(self, n_y);
    if (y < Real(8) || y > GetGlobal(n_room_height) - Real(8)) bounce(n_vspeed);
    frame.Line(4);
    if (Get(self, n_frames) >= Real(kFrames) ||
        static_cast<bool>(Call(f_keyboard_check_pressed, self, other, Real(kEscape)))) {
        frame.Line(5);
        Call(f_show_debug_message, self, other,
             "bouncer: the ball bounced "_s + Call(f_string, self, other, Get(self, n_bounces)) + " times in "_s +
                 Call(f_string, self, other, Get(self, n_frames)) + " frames"_s);
        frame.Line(6);
        Call(f_game_end, self, other);
    }
}

// 1 draw_self();
// 2 draw_set_font(fnt_label); draw_set_colour(c_white);
// 3 draw_text(8, 8, "Bounces: " + string(bounces));
TWL_OBJECT_EVENT(obj_ball, Draw, 0)
{
    frame.Line(1);
    Call(f_draw_self, self, other);
    frame.Line(2);
    Call(f_draw_set_font, self, other, Real(kFntLabel));
    Call(f_draw_set_colour, self, other, Real(0xFFFFFF));
    frame.Line(3);
    Call(f_draw_text, self, other, Real(8), Real(8), "Bounces: "_s + Call(f_string, self, other, Get(self, n_bounces)));
}
