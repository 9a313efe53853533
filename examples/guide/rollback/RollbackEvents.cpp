// The guide's rollback (docs/guide/rollback.md): a sync test of two players, or with -single on
// the command line a single-player game. The controller names the managed player object and makes
// the game; the runner makes one racer a player at the start (event 77). Every step of every
// frame runs twice in a sync test, from a saved state the second time, and must come out the
// same: a racer moves by its player's input (player 0's from the keyboard's arrows, the other's
// invented by the sync test) and one pixel right a frame, wrapping in the room. The controller's
// Draw event, which runs once a displayed frame, logs the racers every 60 frames and ends the
// game after 180.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_rollback {

TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(frames);
TWL_NAME(player_id);
TWL_NAME(player_local);
TWL_NAME(right);
TWL_NAME(left);
TWL_NAME(up);
TWL_NAME(down);
TWL_NAME(num_players);
TWL_NAME(rollback_game_running);
TWL_NAME(rollback_current_frame);
TWL_NAME(rollback_event_param);

TWL_FUNCTION(rollback_define_player);
TWL_FUNCTION(rollback_create_game);
TWL_FUNCTION(rollback_get_input);
TWL_FUNCTION(parameter_count);
TWL_FUNCTION(parameter_string);
TWL_FUNCTION(instance_find);
TWL_FUNCTION(instance_number);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kRacer = 1; // obj_rollback_racer
constexpr double kRoomWidth = 96, kRoomHeight = 64;

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

bool Single(PTObjectBase* self, PTObjectBase* other)
{
    const int32_t count = Call(f_parameter_count, self, other).ToInt32();
    for (int32_t i = 1; i <= count; ++i)
        if (Call(f_parameter_string, self, other, Real(i)) == "-single"_s) return true;
    return false;
}

double Wrapped(double value, double size)
{
    return value < 0 ? value + size : value >= size ? value - size : value;
}

} // namespace guide_rollback

using namespace guide_rollback;

// 1 frames = 0;
// 2 rollback_define_player(obj_rollback_racer);
// 3 if (<-single on the command line>) rollback_create_game(1, false); else rollback_create_game(2);
TWL_OBJECT_EVENT(obj_rollback_ctl, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    Call(f_rollback_define_player, self, other, Real(kRacer));
    frame.Line(3);
    if (Single(self, other))
        Call(f_rollback_create_game, self, other, Real(1), Bool(false));
    else
        Call(f_rollback_create_game, self, other, Real(2));
}

// 1 show_debug_message("rollback: the game starts with " + string(rollback_event_param.num_players) + " players");
TWL_OBJECT_EVENT(obj_rollback_ctl, Other, 77)
{
    frame.Line(1);
    Call(f_show_debug_message, self, other,
         "rollback: the game starts with "_s +
             Text(self, other, Get(GetGlobal(n_rollback_event_param), n_num_players)) + " players"_s);
}

// 1 frames += 1;
// 2 if (frames % 60 == 0) with (obj_rollback_racer) show_debug_message("rollback: frame " + string(rollback_current_frame) + ": player " + string(player_id) + " (local " + string(player_local) + ") at " + string(x) + "," + string(y));
// 3 if (frames == 180) game_end();
TWL_OBJECT_EVENT(obj_rollback_ctl, Draw, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames).ToInt32() % 60 == 0) {
        const int32_t count = Call(f_instance_number, self, other, Real(kRacer)).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            const Value racer = Call(f_instance_find, self, other, Real(kRacer), Real(i));
            Call(f_show_debug_message, self, other,
                 "rollback: frame "_s + Text(self, other, GetGlobal(n_rollback_current_frame)) + ": player "_s +
                     Text(self, other, Get(racer, n_player_id)) + " (local "_s +
                     Text(self, other, Get(racer, n_player_local)) + ") at "_s + Text(self, other, Get(racer, n_x)) +
                     ","_s + Text(self, other, Get(racer, n_y)));
        }
    }
    frame.Line(3);
    if (Get(self, n_frames) == Real(180)) Call(f_game_end, self, other);
}

// 0 if (!rollback_game_running) exit;
// 1 var input = rollback_get_input();
// 2 x = wrap(x + 1 + input.right - input.left); y = wrap(y + input.down - input.up);
TWL_OBJECT_EVENT(obj_rollback_racer, Step, 0)
{
    if (!bool(GetGlobal(n_rollback_game_running))) return;
    frame.Line(1);
    const Value input = Call(f_rollback_get_input, self, other);
    frame.Line(2);
    const double dx = 1 + (Get(input, n_right) - Get(input, n_left)).ToReal();
    const double dy = (Get(input, n_down) - Get(input, n_up)).ToReal();
    Set(self, n_x, Real(Wrapped(Get(self, n_x).ToReal() + dx, kRoomWidth)));
    Set(self, n_y, Real(Wrapped(Get(self, n_y).ToReal() + dy, kRoomHeight)));
}
