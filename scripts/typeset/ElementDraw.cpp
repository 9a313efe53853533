// The text element's draw: the model for the current settings (built on a miss), the element's
// animation clock advanced once a library frame, the blink state, the text shaders' uniforms for
// the font kinds the model uses, then the current page submitted through the element matrix, the
// world matrix put back, and the null element returned. The world matrix is read, multiplied and
// put back through the kit's direct matrix entries: the built-ins would make three arrays a draw.
// The steps after the model lookup are ElementDraw.h's, which the convenience draw shares.

#include "typeset/ElementDraw.h"

using namespace twl;
using namespace typeset;

//  1 static draw = function(_x, _y, _typist = undefined) {
//  2     static _typeset_state = __typeset_get_state();
//  3     static _null = new __typeset_class_null_element();
//  4     var _scope = other;
//  5     var _model = __get_model(true);
//  6     if (!is_struct(_model)) return undefined;
//  7     if (__last_drawn < _typeset_state.__frames) __animation_time = (__animation_time + __animation_speed*delta_time/16666) mod 16383;
//  8     __last_drawn = _typeset_state.__frames;
//  9     var _on = _typeset_state.__blink_on_duration, _off = _typeset_state.__blink_off_duration;
// 10     __animation_blink_state = ((_on + _off) > 0)? ((((__animation_time + _typeset_state.__blink_time_offset) mod (_on + _off)) < _on)? 1 : 0) : true;
// 11     if (_model.__uses_standard_font) __set_standard_uniforms(_typist, _scope);
// 12     if (_model.__uses_msdf_font) __set_msdf_uniforms(_typist, _scope);
// 13     var _old_matrix = matrix_get(matrix_world);
// 14     matrix_set(matrix_world, matrix_multiply(__update_matrix(_model, _x, _y), _old_matrix));
// 15     _model.__submit(__page, __msdf_feather_thickness, (__msdf_border_thickness > 0) || (__msdf_shadow_alpha > 0));
// 16     matrix_set(matrix_world, _old_matrix);
// 17     return _null;
// 18 };
TWL_SCRIPT(__typeset_class_element_draw)
{
    const Value x = frame.Arg(0), y = frame.Arg(1), typist = frame.Arg(2);
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__typeset_state, Call(twl_Script___typeset_get_state, self, other));
        frame.Line(3);
        Set(statics, n__null, New(twl_Script___typeset_class_null_element, self, other));
    }
    frame.Line(4);
    frame.Line(5);
    const Value me = Object(self);
    const Value model = CallMember(me, n___get_model, self, Bool(true));
    frame.Line(6);
    if (!Call(f_is_struct, self, other, model)) return Undefined();
    ElementDraw_Prepare(&frame, self, other, Get(statics, n__typeset_state), model, typist);
    frame.Line(13);
    double oldMatrix[16] = {};
    MatrixGet_Fast(int32_t(matrix_world), oldMatrix);
    frame.Line(14);
    const Value matrix = CallMember(me, n___update_matrix, self, model, x, y);
    ElementDraw_Submit(&frame, self, model, matrix, oldMatrix);
    frame.Line(17);
    return Get(statics, n__null);
}

void typeset::ElementDraw_Prepare(Frame* frame, PTObjectBase* self, PTObjectBase* scope, const Value& state,
                                  const Value& model, const Value& typist)
{
    const auto line = [&](int32_t n) {
        if (frame) frame->Line(n);
    };
    const Value me = Object(self);
    line(7);
    const Value frames = Get(state, n___frames);
    if (Get(self, n___last_drawn) < frames) {
        const Value step = Get(self, n___animation_speed) * GetInstanceFreeBuiltin(n_delta_time) /
                           Real(kAnimationTimeUnit);
        Set(self, n___animation_time, (Get(self, n___animation_time) + step) % Real(kAnimationTimeWrap));
    }
    line(8);
    Set(self, n___last_drawn, frames);
    line(9);
    const Value on = Get(state, n___blink_on_duration), off = Get(state, n___blink_off_duration);
    line(10);
    const Value period = on + off;
    Value blink = Bool(true);
    if (period > Real(0))
        blink = Real((Get(self, n___animation_time) + Get(state, n___blink_time_offset)) % period < on ? 1 : 0);
    Set(self, n___animation_blink_state, blink);
    line(11);
    if (Get(model, n___uses_standard_font)) CallMember(me, n___set_standard_uniforms, self, typist, Object(scope));
    line(12);
    if (Get(model, n___uses_msdf_font)) CallMember(me, n___set_msdf_uniforms, self, typist, Object(scope));
}

void typeset::ElementDraw_Submit(Frame* frame, PTObjectBase* self, const Value& model, const Value& matrix,
                                 const double (&oldMatrix)[16])
{
    double elementMatrix[16], product[16];
    for (int32_t i = 0; i < 16; ++i) elementMatrix[i] = matrix.At(i).ToReal();
    MatrixMultiply_Fast(elementMatrix, oldMatrix, product);
    MatrixSet_Fast(int32_t(matrix_world), product);
    if (frame) frame->Line(15);
    const bool doubleDraw = Get(self, n___msdf_border_thickness) > Real(0) ||
                            Get(self, n___msdf_shadow_alpha) > Real(0);
    CallMember(model, n___submit, self, Get(self, n___page), Get(self, n___msdf_feather_thickness), Bool(doubleDraw));
    if (frame) frame->Line(16);
    MatrixSet_Fast(int32_t(matrix_world), oldMatrix);
}
