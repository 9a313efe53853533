// input_system_export: the settings document (every player's record, the accessibility and
// mouse-capture settings) as a new tree, compact JSON text through json_stringify or pretty text
// through the library's writer.

#include "inputlib/profiles/SettingsDocument.h"

using namespace twl;
using namespace inputlib;
using namespace inputlib::document;

//  1 function input_system_export(_output_string = true, _prettify = false) {
//  2     var _players = array_create(INPUT_MAX_PLAYERS, undefined);
//  3     var _root = {
//  4         accessibility: {
//  5             momentary_state: global.__input_toggle_momentary_state,
//  6             momentary_verbs: variable_struct_get_names(global.__input_toggle_momentary_dict),
//  7             cooldown_state: global.__input_cooldown_state,
//  8             cooldown_verbs: variable_struct_get_names(global.__input_cooldown_dict),
//  9         },
// 10         mouse: {
// 11             capture: global.__input_mouse_capture,
// 12             sensitivity: global.__input_mouse_capture_sensitivity,
// 13         },
// 14         players: _players,
// 15     };
// 16     var _p = 0; repeat(INPUT_MAX_PLAYERS) { _players[@ _p] = global.__input_players[_p].__export(); ++_p; }
// 17     if (_output_string) return _prettify ? __input_snap_to_json(_root, true, true) : json_stringify(_root);
// 18     return _root;
// 19 }
TWL_SCRIPT(input_system_export)
{
    const Value outputString = frame.Arg(0) == Undefined() ? Bool(true) : frame.Arg(0);
    const Value prettify = frame.Arg(1) == Undefined() ? Bool(false) : frame.Arg(1);
    frame.Line(2);
    const Value maxPlayers = INPUT_MAX_PLAYERS();
    Value players = Call(f_array_create, self, other, maxPlayers, Undefined());
    frame.Line(3);
    const Value accessibility = Struct(
        {{n_momentary_state, GetGlobal(n___input_toggle_momentary_state)},
         {n_momentary_verbs,
          Call(f_variable_struct_get_names, self, other, GetGlobal(n___input_toggle_momentary_dict))},
         {n_cooldown_state, GetGlobal(n___input_cooldown_state)},
         {n_cooldown_verbs, Call(f_variable_struct_get_names, self, other, GetGlobal(n___input_cooldown_dict))}});
    const Value mouse = Struct({{n_capture, GetGlobal(n___input_mouse_capture)},
                                {n_sensitivity, GetGlobal(n___input_mouse_capture_sensitivity)}});
    const Value root = Struct({{n_accessibility, accessibility}, {n_mouse, mouse}, {n_players, players}});
    const int32_t count = maxPlayers.ToInt32();
    for (int32_t p = 0; p < count; ++p) {
        frame.Line(16);
        players.SetAt(p, CallMember(GetGlobal(n___input_players).At(p), n___export, self));
    }
    frame.Line(17);
    if (outputString) {
        if (prettify) return Call(twl_Script___input_snap_to_json, self, other, root, Bool(true), Bool(true));
        return Call(f_json_stringify, self, other, root);
    }
    frame.Line(18);
    return root;
}
