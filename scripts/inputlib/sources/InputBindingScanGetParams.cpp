// input_binding_scan_get_params: a player's binding scan lists as a new struct of two arrays of
// keys (the inputs' texts, not the values passed), undefined for a list not set.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_binding_scan_get_params(_player_index = 0) {
//  2     __input_initialize();
//  3     __input_verify_player_index(_player_index);
//  4     with (global.__input_players[_player_index]) {
//  5         return {
//  6             ignore_array: is_struct(__rebind_ignore_struct) ? variable_struct_get_names(__rebind_ignore_struct) : undefined,
//  7             allow_array: is_struct(__rebind_allow_struct) ? variable_struct_get_names(__rebind_allow_struct) : undefined,
//  8         };
//  9     }
// 10 }
TWL_SCRIPT(input_binding_scan_get_params)
{
    const Value player = CheckedPlayer(frame, self, other, frame.Arg(0));
    const auto keys = [&](const Name& member) {
        const Value set = Get(player, member);
        return Call(f_is_struct, self, other, set) ? Call(f_variable_struct_get_names, self, other, set) : Undefined();
    };
    frame.Line(6);
    const Value ignoreArray = keys(n___rebind_ignore_struct);
    frame.Line(7);
    const Value allowArray = keys(n___rebind_allow_struct);
    frame.Line(5);
    return Struct({{n_ignore_array, ignoreArray}, {n_allow_array, allowArray}});
}
