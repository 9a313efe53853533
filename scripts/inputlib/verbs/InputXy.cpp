// input_xy: four verbs of a player (an index, 0 by default, or a player struct) as one vector, x
// to the right and y down, at most 1 long: keys and buttons give plain steps and override sticks,
// a stick's vector gets a radial dead zone from the thresholds of the axes that drive it. The
// result is one struct kept by the function, which every call overwrites.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(_result);
TWL_FUNCTION(min);
TWL_FUNCTION(max);

inline const Value& kPlayerConstructor = "__input_class_player"_s;

} // namespace

//  1 function input_xy(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = 0, _most_recent = false) {
//  2     static _result = { x: 0, y: 0 };
//  3     if (is_struct(_player_index) && (instanceof(_player_index) == "__input_class_player")) { var _verb_state_dict = _player_index.__verb_state_dict; } else { __input_verify_player_index(_player_index); _verb_state_dict = global.__input_players[_player_index].__verb_state_dict; }
//  4     var _l = variable_struct_get(_verb_state_dict, _verb_l); var _r = ...; var _u = ...; var _d = ...;
//  5     if (!is_struct(_l)) __input_error("Left verb not recognised (", _verb_l, ")"); <and the right, up and down verbs>
//  6     var _vl = _l.__inactive ? 0 : _l.raw; <and _vr, _vu, _vd>
//  7     var _digital = ((_vl > 0) && !_l.raw_analogue) || ((_vr > 0) && !_r.raw_analogue) || ((_vu > 0) && !_u.raw_analogue) || ((_vd > 0) && !_d.raw_analogue);
//  8     if (_digital) { if (_l.raw_analogue) _vl = 0; if (_r.raw_analogue) _vr = 0; if (_u.raw_analogue) _vu = 0; if (_d.raw_analogue) _vd = 0; }
//  9     var _x = _vr - _vl; var _y = _vd - _vu;
// 10     if (_most_recent) {
// 11         if ((_vl > 0) && (_vr > 0)) _x = (_l.press_time > _r.press_time) ? -_vl : _vr;
// 12         if ((_vu > 0) && (_vd > 0)) _y = (_u.press_time > _d.press_time) ? -_vu : _vd;
// 13     }
// 14     var _d = sqrt(_x*_x + _y*_y);
// 15     if (_d <= 0) { _result.x = 0; _result.y = 0; return _result; }
// 16     if (INPUT_2D_CLAMP || !_digital) { _x /= max(1, _d); _y /= max(1, _d); _d = min(1, _d); }
// 17     if (!_digital) {
// 18         var _count = 0; var _min = 0; var _max = 0;
// 19         <over the verbs with v > 0, left, right, up, down: ++_count; _min += min_threshold; _max += max_threshold>
// 20         if (_count <= 0) { _x = 0; _y = 0; }
// 21         else {
// 22             _min /= _count; _max /= _count;
// 23             var _coeff = (_max > _min) ? clamp((_d - _min) / (_max - _min), 0, 1) : ((_d >= _max) ? 1 : 0);
// 24             _x *= _coeff; _y *= _coeff;
// 25         }
// 26     }
// 27     _result.x = _x; _result.y = _y;
// 28     return _result;
// 29 }
TWL_SCRIPT(input_xy)
{
    const Value playerIndex = frame.Arg(4).IsUndefined() ? Real(0) : frame.Arg(4);
    const Value mostRecent = frame.Arg(5).IsUndefined() ? Bool(false) : frame.Arg(5);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__result, Struct({{n_x, Real(0)}, {n_y, Real(0)}}));
    }
    const Value result = Get(statics, n__result);
    frame.Line(3);
    Value dict;
    if (Call(f_is_struct, self, other, playerIndex) &&
        Call(f_instanceof, self, other, playerIndex) == kPlayerConstructor) {
        dict = Get(playerIndex, n___verb_state_dict);
    } else {
        // Another struct is no index: the check reports it as an invalid one.
        if (Call(f_is_struct, self, other, playerIndex)) {
            ReportError(self, other, kInvalidPlayerIndex, playerIndex, kCloseBracket);
            return Undefined();
        }
        Call(twl_Script___input_verify_player_index, self, other, playerIndex);
        dict = Get(GetGlobal(n___input_players).At(playerIndex), n___verb_state_dict);
    }
    frame.Line(4);
    Value states[4];
    for (int i = 0; i < 4; ++i) states[i] = Call(f_variable_struct_get, self, other, dict, frame.Arg(i));
    frame.Line(5);
    const Value* const messages[] = {&kLeftVerbNotRecognised, &kRightVerbNotRecognised, &kUpVerbNotRecognised,
                                     &kDownVerbNotRecognised};
    for (int i = 0; i < 4; ++i) {
        if (!Call(f_is_struct, self, other, states[i])) {
            ReportError(self, other, *messages[i], frame.Arg(i), kCloseBracket);
            return Undefined();
        }
    }
    frame.Line(6);
    Value v[4];
    bool analogue[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = Get(states[i], n___inactive) ? Real(0) : Get(states[i], n_raw);
        analogue[i] = bool(Get(states[i], n_raw_analogue));
    }
    frame.Line(7);
    bool digital = false;
    for (int i = 0; i < 4; ++i) digital = digital || (v[i] > Real(0) && !analogue[i]);
    frame.Line(8);
    if (digital)
        for (int i = 0; i < 4; ++i)
            if (analogue[i]) v[i] = Real(0);
    frame.Line(9);
    Value x = v[1] - v[0];
    Value y = v[3] - v[2];
    frame.Line(10);
    if (mostRecent) {
        frame.Line(11);
        if (v[0] > Real(0) && v[1] > Real(0))
            x = Get(states[0], n_press_time) > Get(states[1], n_press_time) ? Real(0) - v[0] : v[1];
        frame.Line(12);
        if (v[2] > Real(0) && v[3] > Real(0))
            y = Get(states[2], n_press_time) > Get(states[3], n_press_time) ? Real(0) - v[2] : v[3];
    }
    frame.Line(14);
    Value d = Call(f_sqrt, self, other, x * x + y * y);
    frame.Line(15);
    if (d <= Real(0)) {
        Set(result, n_x, Real(0));
        Set(result, n_y, Real(0));
        return result;
    }
    frame.Line(16);
    if (INPUT_2D_CLAMP() || !digital) {
        const Value scale = Call(f_max, self, other, Real(1), d);
        x /= scale;
        y /= scale;
        d = Call(f_min, self, other, Real(1), d);
    }
    frame.Line(17);
    if (!digital) {
        frame.Line(18);
        int count = 0;
        Value minimum = Real(0);
        Value maximum = Real(0);
        frame.Line(19);
        for (int i = 0; i < 4; ++i) {
            if (!(v[i] > Real(0))) continue;
            ++count;
            minimum += Get(states[i], n_min_threshold);
            maximum += Get(states[i], n_max_threshold);
        }
        frame.Line(20);
        if (count <= 0) {
            x = Real(0);
            y = Real(0);
        } else {
            frame.Line(22);
            minimum /= Real(count);
            maximum /= Real(count);
            frame.Line(23);
            // Equal thresholds would divide by zero: the edge is then a step at the threshold.
            const Value coefficient = maximum > minimum ? Call(f_clamp, self, other,
                                                               (d - minimum) / (maximum - minimum), Real(0), Real(1))
                                                        : Real(d >= maximum ? 1 : 0);
            frame.Line(24);
            x *= coefficient;
            y *= coefficient;
        }
    }
    frame.Line(27);
    Set(result, n_x, x);
    Set(result, n_y, y);
    frame.Line(28);
    return result;
}
