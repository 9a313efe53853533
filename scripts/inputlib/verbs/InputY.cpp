// input_y: the vertical part of input_xy's vector of four verbs (down less up), of a player index
// or a player struct (player 0 when none is given).

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

// 1 function input_y(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = undefined, _most_recent = false) {
// 2     return input_xy(_verb_l, _verb_r, _verb_u, _verb_d, _player_index, _most_recent).y;
// 3 }
TWL_SCRIPT(input_y)
{
    const Value mostRecent = frame.Arg(5).IsUndefined() ? Bool(false) : frame.Arg(5);
    frame.Line(2);
    return Get(Call(twl_Script_input_xy, self, other, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3),
                    frame.Arg(4), mostRecent),
               n_y);
}
