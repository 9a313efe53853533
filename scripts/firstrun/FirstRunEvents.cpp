// The first-run game: one object counts the frames it is stepped and drawn, says how many it saw
// and ends the game after kFrames, so that a run of the runner program proves the whole road (the
// data file loaded, the code bound, the window, frames stepped and drawn, the game's end).

#include "firstrun/FirstRunNames.h"

using namespace twl;
using namespace firstrun;

// 1 frames = 0;
TWL_OBJECT_EVENT(obj_first_run, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
}

// 1 frames += 1;
// 2 if (frames >= 120) {
// 3     show_debug_message("first run: " + string(frames) + " frames stepped and drawn");
// 4     game_end();
// 5 }
TWL_OBJECT_EVENT(obj_first_run, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames) >= Real(kFrames)) {
        frame.Line(3);
        Call(f_show_debug_message, self, other,
             "first run: "_s + Call(f_string, self, other, Get(self, n_frames)) + " frames stepped and drawn"_s);
        frame.Line(4);
        Call(f_game_end, self, other);
    }
}

// 1 draw_set_colour(c_orange);
// 2 draw_rectangle(frames, 100, frames + 64, 164, false);
TWL_OBJECT_EVENT(obj_first_run, Draw, 0)
{
    frame.Line(1);
    Call(f_draw_set_colour, self, other, Real(0x40A0FF));
    frame.Line(2);
    const Value x = Get(self, n_frames);
    Call(f_draw_rectangle, self, other, x, Real(100), x + Real(64), Real(164), Bool(false));
}
