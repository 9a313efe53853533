// The guide's paths and motion planning (docs/guide/paths.md). A patrol follows the game's path
// pth_patrol (four points, slower on the third leg, where each point's speed is a percentage) at
// 2 pixels a step and stops at its end. A seeker plans its own route on a motion-planning grid of
// 16-pixel cells whose middle column is blocked but for a gap at the bottom, and follows it at 3
// pixels a step. Each logs where it is every 20 frames and when its path ends; the patrol's end
// ends the game.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_paths {

TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(frames);
TWL_NAME(route);
TWL_NAME(path_position);

TWL_FUNCTION(path_start);
TWL_FUNCTION(path_get_length);
TWL_FUNCTION(path_get_number);
TWL_FUNCTION(path_add);
TWL_FUNCTION(path_delete);
TWL_FUNCTION(mp_grid_create);
TWL_FUNCTION(mp_grid_add_rectangle);
TWL_FUNCTION(mp_grid_path);
TWL_FUNCTION(mp_grid_destroy);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kPatrolPath = 0; // pth_patrol, the first of game.json's paths
constexpr double kPathActionStop = 0;

// "paths: <who> at <x>,<y>" and what follows.
void Where(PTObjectBase* self, PTObjectBase* other, const Value& who, const Value& more)
{
    Call(f_show_debug_message, self, other,
         "paths: "_s + who + " at "_s + Call(f_string, self, other, Get(self, n_x)) + ","_s +
             Call(f_string, self, other, Get(self, n_y)) + more);
}

} // namespace guide_paths

using namespace guide_paths;

// 1 frames = 0;
// 2 show_debug_message("paths: the patrol's path is " + string(path_get_length(pth_patrol)) + " pixels long");
// 3 path_start(pth_patrol, 2, path_action_stop, true);
TWL_OBJECT_EVENT(obj_paths_patrol, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    Call(f_show_debug_message, self, other,
         "paths: the patrol's path is "_s +
             Call(f_string, self, other, Call(f_path_get_length, self, other, Real(kPatrolPath))) + " pixels long"_s);
    frame.Line(3);
    Call(f_path_start, self, other, Real(kPatrolPath), Real(2), Real(kPathActionStop), Bool(true));
}

// 1 frames += 1;
// 2 if (frames % 20 == 0) show_debug_message("paths: the patrol at " + string(x) + "," + string(y) + ", " + string(path_position) + " of the way");
TWL_OBJECT_EVENT(obj_paths_patrol, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames).ToInt32() % 20 == 0)
        Where(self, other, "the patrol"_s,
              ", "_s + Call(f_string, self, other, Get(self, n_path_position)) + " of the way"_s);
}

// 1 show_debug_message("paths: the patrol at " + string(x) + "," + string(y) + ": end of its path on frame " + string(frames));
// 2 game_end();
TWL_OBJECT_EVENT(obj_paths_patrol, Other, 8)
{
    frame.Line(1);
    Where(self, other, "the patrol"_s,
          ": end of its path on frame "_s + Call(f_string, self, other, Get(self, n_frames)));
    frame.Line(2);
    Call(f_game_end, self, other);
}

// 1 var grid = mp_grid_create(0, 0, 10, 8, 16, 16);
// 2 mp_grid_add_rectangle(grid, 72, 0, 87, 95);
// 3 route = path_add();
// 4 var found = mp_grid_path(grid, route, x, y, 152, 56, true);
// 5 show_debug_message("paths: the seeker's route found " + string(found) + ", " + string(path_get_number(route)) + " points");
// 6 mp_grid_destroy(grid);
// 7 path_start(route, 3, path_action_stop, true);
TWL_OBJECT_EVENT(obj_paths_seeker, Create, 0)
{
    frame.Line(1);
    const Value grid = Call(f_mp_grid_create, self, other, Real(0), Real(0), Real(10), Real(8), Real(16), Real(16));
    frame.Line(2);
    Call(f_mp_grid_add_rectangle, self, other, grid, Real(72), Real(0), Real(87), Real(95));
    frame.Line(3);
    Set(self, n_route, Call(f_path_add, self, other));
    frame.Line(4);
    const Value found = Call(f_mp_grid_path, self, other, grid, Get(self, n_route), Get(self, n_x), Get(self, n_y),
                             Real(152), Real(56), Bool(true));
    frame.Line(5);
    Call(f_show_debug_message, self, other,
         "paths: the seeker's route found "_s + Call(f_string, self, other, found) + ", "_s +
             Call(f_string, self, other, Call(f_path_get_number, self, other, Get(self, n_route))) + " points"_s);
    frame.Line(6);
    Call(f_mp_grid_destroy, self, other, grid);
    frame.Line(7);
    Call(f_path_start, self, other, Get(self, n_route), Real(3), Real(kPathActionStop), Bool(true));
}

// 1 show_debug_message("paths: the seeker at " + string(x) + "," + string(y) + ": end of its route");
// 2 path_delete(route);
TWL_OBJECT_EVENT(obj_paths_seeker, Other, 8)
{
    frame.Line(1);
    Where(self, other, "the seeker"_s, ": end of its route"_s);
    frame.Line(2);
    Call(f_path_delete, self, other, Get(self, n_route));
}
