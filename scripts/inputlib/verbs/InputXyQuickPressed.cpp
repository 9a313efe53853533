// input_xy_quick_pressed: whether an analogue stick that drives four verbs (left, right, up, down)
// was flicked this frame: pushed past the verbs' upper threshold now, not on the analogue tick
// before, and near the centre or on the opposite side on one of the INPUT_QUICK_BUFFER analogue
// ticks before this one; of a player index (0 by default) or a player struct. A key or button
// driving any of the four, or an inactive verb, answers false.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The vector of the four histories' entry k: right less left, down less up.
void HistoryVector(const Value* histories, int32_t k, Value& hx, Value& hy)
{
    hx = histories[1].At(k) - histories[0].At(k);
    hy = histories[3].At(k) - histories[2].At(k);
}

} // namespace

//  1 function input_xy_quick_pressed(_verb_l, _verb_r, _verb_u, _verb_d, _player_index = 0) {
//  2     if (is_struct(_player_index)) { var _verb_state_dict = _player_index.__verb_state_dict; } else { __input_verify_player_index(_player_index); _verb_state_dict = global.__input_players[_player_index].__verb_state_dict; }
//  3     var _l = variable_struct_get(_verb_state_dict, _verb_l); var _r = variable_struct_get(_verb_state_dict, _verb_r);
//  4     var _u = variable_struct_get(_verb_state_dict, _verb_u); var _d = variable_struct_get(_verb_state_dict, _verb_d);
//  5     if (!is_struct(_l)) __input_error("Left verb not recognised (", _verb_l, ")");
//  6     if (!is_struct(_r)) __input_error("Right verb not recognised (", _verb_r, ")");
//  7     if (!is_struct(_u)) __input_error("Up verb not recognised (", _verb_u, ")");
//  8     if (!is_struct(_d)) __input_error("Down verb not recognised (", _verb_d, ")");
//  9     if (_l.__inactive || _r.__inactive || _u.__inactive || _d.__inactive) return false;
// 10     if (((_l.raw > 0) && !_l.raw_analogue) || ((_r.raw > 0) && !_r.raw_analogue) || ((_u.raw > 0) && !_u.raw_analogue) || ((_d.raw > 0) && !_d.raw_analogue)) return false;
// 11     var _min = 0; var _max = 0; var _count = 0;
// 12     with each of _l, _r, _u, _d whose raw > 0: { _min += min_threshold; _max += max_threshold; ++_count; }
// 13     if (_count <= 0) return false;
// 14     _min /= _count; _max /= _count;
// 15     var _dx = _r.raw - _l.raw; var _dy = _d.raw - _u.raw;
// 16     var _length = sqrt(_dx*_dx + _dy*_dy);
// 17     if (_length < _max) return false;
// 18     _dx /= _length; _dy /= _length;
// 19     var _hx = _r.__raw_history_array[1] - _l.__raw_history_array[1]; var _hy = _d.__raw_history_array[1] - _u.__raw_history_array[1];
// 20     if (sqrt(_hx*_hx + _hy*_hy) >= _max) return false;
// 21     var _k = 1;
// 22     repeat(INPUT_QUICK_BUFFER) {
// 23         _hx = _r.__raw_history_array[_k] - _l.__raw_history_array[_k]; _hy = _d.__raw_history_array[_k] - _u.__raw_history_array[_k];
// 24         if ((sqrt(_hx*_hx + _hy*_hy) < _min) || (dot_product(_dx, _dy, _hx, _hy) < -_min)) return true;
// 25         ++_k;
// 26     }
// 27     return false;
// 28 }
TWL_SCRIPT(input_xy_quick_pressed)
{
    const Value playerIndex = frame.Arg(4).IsUndefined() ? Real(0) : frame.Arg(4);
    frame.Line(2);
    Value dict;
    if (Call(f_is_struct, self, other, playerIndex)) {
        dict = Get(playerIndex, n___verb_state_dict);
    } else {
        Call(twl_Script___input_verify_player_index, self, other, playerIndex);
        dict = Get(GetGlobal(n___input_players).At(playerIndex), n___verb_state_dict);
    }
    frame.Line(3);
    Value states[4];
    for (int i = 0; i < 4; ++i) {
        if (i == 2) frame.Line(4);
        states[i] = Call(f_variable_struct_get, self, other, dict, frame.Arg(i));
    }
    const Value* const messages[] = {&kLeftVerbNotRecognised, &kRightVerbNotRecognised, &kUpVerbNotRecognised,
                                     &kDownVerbNotRecognised};
    for (int i = 0; i < 4; ++i) {
        frame.Line(5 + i);
        if (!Call(f_is_struct, self, other, states[i])) {
            ReportError(self, other, *messages[i], frame.Arg(i), kCloseBracket);
            return Undefined();
        }
    }
    frame.Line(9);
    for (const Value& state : states)
        if (Get(state, n___inactive)) return Bool(false);
    frame.Line(10);
    Value raw[4];
    for (int i = 0; i < 4; ++i) raw[i] = Get(states[i], n_raw);
    for (int i = 0; i < 4; ++i)
        if (raw[i] > Real(0) && !Get(states[i], n_raw_analogue)) return Bool(false);
    frame.Line(11);
    Value minimum = Real(0);
    Value maximum = Real(0);
    int count = 0;
    frame.Line(12);
    for (int i = 0; i < 4; ++i) {
        if (!(raw[i] > Real(0))) continue;
        minimum += Get(states[i], n_min_threshold);
        maximum += Get(states[i], n_max_threshold);
        ++count;
    }
    frame.Line(13);
    if (count <= 0) return Bool(false);
    frame.Line(14);
    minimum /= Real(count);
    maximum /= Real(count);
    frame.Line(15);
    Value dx = raw[1] - raw[0];
    Value dy = raw[3] - raw[2];
    frame.Line(16);
    const Value length = Call(f_sqrt, self, other, dx * dx + dy * dy);
    frame.Line(17);
    if (length < maximum) return Bool(false);
    frame.Line(18);
    dx /= length;
    dy /= length;
    frame.Line(19);
    Value histories[4];
    for (int i = 0; i < 4; ++i) histories[i] = Get(states[i], n___raw_history_array);
    Value hx, hy;
    HistoryVector(histories, 1, hx, hy);
    frame.Line(20);
    if (Call(f_sqrt, self, other, hx * hx + hy * hy) >= maximum) return Bool(false);
    frame.Line(22);
    const int32_t lookBack = INPUT_QUICK_BUFFER().ToInt32();
    for (int32_t k = 1; k <= lookBack; ++k) {
        frame.Line(23);
        HistoryVector(histories, k, hx, hy);
        frame.Line(24);
        if (Call(f_sqrt, self, other, hx * hx + hy * hy) < minimum ||
            Call(f_dot_product, self, other, dx, dy, hx, hy) < Real(0) - minimum)
            return Bool(true);
    }
    frame.Line(27);
    return Bool(false);
}
