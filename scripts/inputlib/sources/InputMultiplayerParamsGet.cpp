// input_multiplayer_params_get: the multiplayer parameters, in one struct the function keeps and
// refills at every call.

#include "inputlib/sources/MultiplayerInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_multiplayer_params_get() {
//  2     static _struct = {};
//  3     __input_initialize();
//  4     _struct.min_players = global.__input_multiplayer_min;
//  5     _struct.max_players = global.__input_multiplayer_max;
//  6     _struct.drop_down = global.__input_multiplayer_drop_down;
//  7     return _struct;
//  8 }
TWL_SCRIPT(input_multiplayer_params_get)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(frame.Statics(), n__struct, Struct({}));
    }
    const Value result = Get(frame.Statics(), n__struct);
    frame.Line(3);
    Initialize(self, other);
    frame.Line(4);
    Set(result, n_min_players, GetGlobal(n___input_multiplayer_min));
    frame.Line(5);
    Set(result, n_max_players, GetGlobal(n___input_multiplayer_max));
    frame.Line(6);
    Set(result, n_drop_down, GetGlobal(n___input_multiplayer_drop_down));
    frame.Line(7);
    return result;
}
