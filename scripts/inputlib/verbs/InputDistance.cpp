// input_distance: the length of input_xy's vector of four verbs, of a player index or a player
// struct (player 0 when none is given).

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_distance(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = undefined, _most_recent = false) {
// 2     var _xy = input_xy(_verb_l, _verb_r, _verb_u, _verb_d, _player_index, _most_recent);
// 3     return point_distance(0, 0, _xy.x, _xy.y);
// 4 }
TWL_SCRIPT(input_distance)
{
    const Value mostRecent = frame.Arg(5).IsUndefined() ? Bool(false) : frame.Arg(5);
    frame.Line(2);
    const Value xy = Call(twl_Script_input_xy, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3),
                          frame.Arg(4), mostRecent);
    frame.Line(3);
    return Call(f_point_distance, self, other, Real(0), Real(0), Get(xy, n_x), Get(xy, n_y));
}
