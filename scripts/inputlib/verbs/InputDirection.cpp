// input_direction: the direction in degrees of input_xy's vector of four verbs (right 0, up 90),
// of a player index or a player struct; undefined when there is no input.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_direction(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = undefined, _most_recent = false) {
// 2     var _xy = input_xy(_verb_l, _verb_r, _verb_u, _verb_d, _player_index, _most_recent);
// 3     if ((_xy.x == 0) && (_xy.y == 0)) return undefined;
// 4     return point_direction(0, 0, _xy.x, _xy.y);
// 5 }
TWL_SCRIPT(input_direction)
{
    const Value mostRecent = frame.Arg(5).IsUndefined() ? Bool(false) : frame.Arg(5);
    frame.Line(2);
    const Value xy = Call(twl_Script_input_xy, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3),
                          frame.Arg(4), mostRecent);
    // Read at once: the next call of input_xy overwrites its one record.
    const Value x = Get(xy, n_x);
    const Value y = Get(xy, n_y);
    frame.Line(3);
    if (x == Real(0) && y == Real(0)) return Undefined();
    frame.Line(4);
    return Call(f_point_direction, self, other, Real(0), Real(0), x, y);
}
