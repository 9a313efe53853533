// Stand-in of input_xy until the verb value functions are built: the four verbs' values as two
// axes (right less left, down less up) from the player's verb states, in the one record the
// function keeps; a verb that is no basic verb is refused. In this game the cursor tick never
// asks (it defines no cursor verbs).

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(_result);

inline const Value& kLeftVerbNotRecognised = "Left verb not recognised ("_s;
inline const Value& kRightVerbNotRecognised = "Right verb not recognised ("_s;
inline const Value& kUpVerbNotRecognised = "Up verb not recognised ("_s;
inline const Value& kDownVerbNotRecognised = "Down verb not recognised ("_s;

} // namespace

//  1 function input_xy(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = 0, _most_recent = false) {
//  2     static _result = { x: 0, y: 0 };
//  3     <each verb that is no basic verb: __input_error("Left verb not recognised (", _verb_l, ")") and the right, up and down variants; return undefined>
//  4     var _verbs = global.__input_players[_player_index].__verb_state_dict;
//  5     _result.x = _verbs[$ _verb_r].value - _verbs[$ _verb_l].value;
//  6     _result.y = _verbs[$ _verb_d].value - _verbs[$ _verb_u].value;
//  7     return _result;
//  8 }
TWL_SCRIPT(input_xy)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__result, Struct({{n_x, Real(0)}, {n_y, Real(0)}}));
    }
    frame.Line(3);
    const Value basic = GetGlobal(n___input_basic_verb_dict);
    const Value* const messages[] = {&kLeftVerbNotRecognised, &kRightVerbNotRecognised, &kUpVerbNotRecognised,
                                     &kDownVerbNotRecognised};
    for (int i = 0; i < 4; ++i) {
        if (!bool(Call(f_variable_struct_exists, self, other, basic, frame.Arg(i)))) {
            ReportError(self, other, *messages[i], frame.Arg(i), kCloseBracket);
            return Undefined();
        }
    }
    frame.Line(4);
    const Value playerIndex = frame.Arg(4).IsUndefined() ? Real(0) : frame.Arg(4);
    const Value verbs = Get(GetGlobal(n___input_players).At(playerIndex), n___verb_state_dict);
    const auto value = [&](int i) { return Get(GetByName(verbs, frame.Arg(i)), n_value); };
    const Value result = Get(statics, n__result);
    frame.Line(5);
    Set(result, n_x, value(1) - value(0));
    frame.Line(6);
    Set(result, n_y, value(3) - value(2));
    return result;
}
