// The text element's geometry: the scale-to-box factor, the element matrix draw multiplies into the
// world matrix, the two box queries that read the box cache (ElementRegions keeps it) and the
// debug outline of the wrap box. Every derived value sits behind a dirty flag, so
// an element drawn each frame at the same place rebuilds nothing.

#include "typeset/ElementDraw.h"

using namespace twl;
using namespace typeset;

namespace {

const Name* const kBoxX[4] = {&n_x0, &n_x1, &n_x2, &n_x3};
const Name* const kBoxY[4] = {&n_y0, &n_y1, &n_y2, &n_y3};

} // namespace

Value typeset::BuildMatrix(PTObjectBase* self, PTObjectBase* other, const Value& x, const Value& y, const Value& z,
                           const Value& angle, const Value& xscale, const Value& yscale)
{
    const Value zero = Real(0);
    return Call(f_matrix_build, self, other, x, y, z, zero, zero, angle, xscale, yscale, Real(1));
}

Value typeset::MultiplyMatrices(PTObjectBase* self, PTObjectBase* other, const Value& a, const Value& b)
{
    return Call(f_matrix_multiply, self, other, a, b);
}

Value typeset::EffectiveScale(PTObjectBase* self, const Value& model, const Name& userScale)
{
    return Get(self, n___scale_to_box_scale) * Get(model, n___fit_scale) * Get(self, userScale);
}

BoxCorners typeset::TransformCorners(PTObjectBase* self, PTObjectBase* other, const Value& matrix, const Value& left,
                                     const Value& top, const Value& right, const Value& bottom)
{
    BoxCorners c;
    const Value* xs[4] = {&left, &right, &left, &right};
    const Value* ys[4] = {&top, &top, &bottom, &bottom};
    for (int i = 0; i < 4; ++i) {
        const Value v = Call(f_matrix_transform_vertex, self, other, matrix, *xs[i], *ys[i], Real(0));
        c.x[i] = v.At(0);
        c.y[i] = v.At(1);
    }
    return c;
}

//  1 static __update_scale_to_box_scale = function() {
//  2     if (!__scale_to_box_dirty) return;
//  3     __scale_to_box_dirty = false;
//  4     var _model = __get_model(true);
//  5     var _xscale = 1, _yscale = 1;
//  6     if (__scale_to_box_max_width  > 0) _xscale = __scale_to_box_max_width  / (_model.__get_width()  + __padding_l + __padding_r);
//  7     if (__scale_to_box_max_height > 0) _yscale = __scale_to_box_max_height / (_model.__get_height() + __padding_t + __padding_b);
//  8     var _old = __scale_to_box_scale;
//  9     __scale_to_box_scale = min(1, _xscale, _yscale);
// 10     if (__scale_to_box_scale != _old) { __matrix_dirty = true; __bbox_dirty = true; }
// 11 };
//
// Without a model (empty text, flushed) there is no size to fit: the factor is 1.
TWL_SCRIPT(__typeset_class_element___update_scale_to_box_scale)
{
    frame.Line(2);
    if (!Get(self, n___scale_to_box_dirty)) return Undefined();
    frame.Line(3);
    Set(self, n___scale_to_box_dirty, Bool(false));
    frame.Line(4);
    const Value model = CallMember(Object(self), n___get_model, self, Bool(true));
    const bool hasModel = bool(Call(f_is_struct, self, other, model));
    frame.Line(5);
    Value xscale = Real(1), yscale = Real(1);
    frame.Line(6);
    const Value maxWidth = Get(self, n___scale_to_box_max_width);
    if (hasModel && maxWidth > Real(0))
        xscale = maxWidth /
                 (CallMember(model, n___get_width, self) + Get(self, n___padding_l) + Get(self, n___padding_r));
    frame.Line(7);
    const Value maxHeight = Get(self, n___scale_to_box_max_height);
    if (hasModel && maxHeight > Real(0))
        yscale = maxHeight /
                 (CallMember(model, n___get_height, self) + Get(self, n___padding_t) + Get(self, n___padding_b));
    frame.Line(8);
    const Value old = Get(self, n___scale_to_box_scale);
    frame.Line(9);
    const Value scale = Math_Min_Fast(Real(1), xscale, yscale);
    Set(self, n___scale_to_box_scale, scale);
    frame.Line(10);
    if (scale != old) {
        Set(self, n___matrix_dirty, Bool(true));
        Set(self, n___bbox_dirty, Bool(true));
    }
    return Undefined();
}

//  1 static __update_matrix = function(_model, _x, _y) {
//  2     __update_scale_to_box_scale();
//  3     if (__matrix_dirty || (__matrix_x != _x) || (__matrix_y != _y)) {
//  4         __matrix_dirty = false; __matrix_inverse = undefined; __matrix_x = _x; __matrix_y = _y;
//  5         var _xoffset = -real(__origin_x), _yoffset = -real(__origin_y);
//  6         var _xscale = __scale_to_box_scale*_model.__fit_scale*__xscale, _yscale = __scale_to_box_scale*_model.__fit_scale*__yscale;
//  7         if (!_model.__pad_bbox_l) _xoffset += __padding_l; if (!_model.__pad_bbox_t) _yoffset += __padding_t;
//  8         if (!_model.__pad_bbox_r) _xoffset -= __padding_r; if (!_model.__pad_bbox_b) _yoffset -= __padding_b;
//  9         if ((_xscale == 1) && (_yscale == 1) && (__angle == 0)) __matrix = matrix_build(_xoffset + _x, _yoffset + _y, __z, 0, 0, 0, 1, 1, 1);
// 10         else __matrix = matrix_multiply(matrix_build(_xoffset, _yoffset, 0, 0, 0, 0, 1, 1, 1), matrix_multiply(matrix_build(0, 0, 0, 0, 0, 0, _xscale, _yscale, 1), matrix_multiply(matrix_build(0, 0, 0, 0, 0, __angle, 1, 1, 1), matrix_build(_x, _y, __z, 0, 0, 0, 1, 1, 1))));
// 11     }
// 12     return __matrix;
// 13 };
//
// Line 3 also rebuilds for another model, or the same model fitted at another scale, than the one
// the matrix was built for: a rebuilt model can bring a new fit scale while nothing else changed.
TWL_SCRIPT(__typeset_class_element___update_matrix)
{
    const Value model = frame.Arg(0), x = frame.Arg(1), y = frame.Arg(2);
    frame.Line(2);
    CallMember(Object(self), n___update_scale_to_box_scale, self);
    frame.Line(3);
    const Value fitScale = Get(model, n___fit_scale);
    if (!Element_MatrixHeld(self, model, x, y)) {
        frame.Line(4);
        Set(self, n___matrix_dirty, Bool(false));
        Set(self, n___matrix_inverse, Undefined());
        Set(self, n___matrix_x, x);
        Set(self, n___matrix_y, y);
        Set(self, n___matrix_model, model);
        Set(self, n___matrix_fit_scale, fitScale);
        frame.Line(5);
        Value xoffset = Real(0) - Real(Get(self, n___origin_x).ToReal());
        Value yoffset = Real(0) - Real(Get(self, n___origin_y).ToReal());
        frame.Line(6);
        const Value xscale = EffectiveScale(self, model, n___xscale);
        const Value yscale = EffectiveScale(self, model, n___yscale);
        const Value angle = Get(self, n___angle);
        frame.Line(7);
        if (!Get(model, n___pad_bbox_l)) xoffset += Get(self, n___padding_l);
        if (!Get(model, n___pad_bbox_t)) yoffset += Get(self, n___padding_t);
        frame.Line(8);
        if (!Get(model, n___pad_bbox_r)) xoffset -= Get(self, n___padding_r);
        if (!Get(model, n___pad_bbox_b)) yoffset -= Get(self, n___padding_b);
        frame.Line(9);
        const Value zero = Real(0), one = Real(1), z = Get(self, n___z);
        if (xscale == one && yscale == one && angle == zero) {
            Set(self, n___matrix, BuildMatrix(self, other, xoffset + x, yoffset + y, z, zero, one, one));
        } else {
            frame.Line(10);
            const Value a = BuildMatrix(self, other, xoffset, yoffset, zero, zero, one, one);
            const Value b = BuildMatrix(self, other, zero, zero, zero, zero, xscale, yscale);
            const Value c = BuildMatrix(self, other, zero, zero, zero, angle, one, one);
            const Value d = BuildMatrix(self, other, x, y, z, zero, one, one);
            Set(self, n___matrix,
                MultiplyMatrices(self, other, a,
                                 MultiplyMatrices(self, other, b, MultiplyMatrices(self, other, c, d))));
        }
    }
    frame.Line(12);
    return Get(self, n___matrix);
}

bool typeset::Element_MatrixHeld(PTObjectBase* self, const Value& model, const Value& x, const Value& y)
{
    return !Get(self, n___matrix_dirty) && !(Get(self, n___matrix_x) != x) && !(Get(self, n___matrix_y) != y) &&
           Get(self, n___matrix_model) == model && !(Get(self, n___matrix_fit_scale) != Get(model, n___fit_scale));
}

Value typeset::Element_HeldMatrix(PTObjectBase* self, const Value& model, const Value& x, const Value& y)
{
    if (Get(self, n___scale_to_box_dirty) || !Element_MatrixHeld(self, model, x, y)) return Undefined();
    return Get(self, n___matrix);
}

//  1 static get_bbox = function(_x = 0, _y = 0) {
//  2     __update_bbox_matrix();
//  3     return { x: _x, y: _y, left: _x + __bbox_aabb_left, top: _y + __bbox_aabb_top, right: _x + __bbox_aabb_right, bottom: _y + __bbox_aabb_bottom,
//  4              width: __bbox_aabb_width, height: __bbox_aabb_height, x0: _x + __bbox_obb_x0, y0: _y + __bbox_obb_y0, (... x3, y3) };
//  5 };
TWL_SCRIPT(__typeset_class_element_get_bbox)
{
    const Value x = frame.Arg(0).IsUndefined() ? Real(0) : frame.Arg(0);
    const Value y = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    frame.Line(2);
    CallMember(Object(self), n___update_bbox_matrix, self);
    frame.Line(3);
    const Value box = Struct({{n_x, x},
                              {n_y, y},
                              {n_left, x + Get(self, n___bbox_aabb_left)},
                              {n_top, y + Get(self, n___bbox_aabb_top)},
                              {n_right, x + Get(self, n___bbox_aabb_right)},
                              {n_bottom, y + Get(self, n___bbox_aabb_bottom)},
                              {n_width, Get(self, n___bbox_aabb_width)},
                              {n_height, Get(self, n___bbox_aabb_height)}});
    for (int i = 0; i < 4; ++i) {
        Set(box, *kBoxX[i], x + Get(self, *kObbX[i]));
        Set(box, *kBoxY[i], y + Get(self, *kObbY[i]));
    }
    return box;
}

//  1 static get_bbox_revealed = function(_x, _y, _typist = undefined) {
//  2     if ((_typist == undefined) && (__tw_reveal == undefined)) return get_bbox(_x, _y);
//  3     var _model = __get_model(true);
//  4     if (!is_struct(_model)) return { left: _x, top: _y, right: _x, bottom: _y, width: 1, height: 1, x0: _x, y0: _y, (... x3, y3) };
//  5     var _end = (_typist != undefined)? _typist.__window_array[_typist.__window_index] : __tw_reveal;
//  6     var _bbox = _model.__get_bbox_revealed(__page, 0, _end, __padding_l, __padding_t, __padding_r, __padding_b);
//  7     __update_bbox_matrix();
//  8     var _xscale = __scale_to_box_scale*_model.__fit_scale*__xscale, _yscale = __scale_to_box_scale*_model.__fit_scale*__yscale;
//  9     if ((_xscale == 1) && (_yscale == 1) && (__angle == 0)) { (the box less the origin, at x and y) }
// 10     else { (the corners through __bbox_matrix, at x and y; the edges their hull) }
// 11     return { left: _l, top: _t, right: _r, bottom: _b, width: 1 + _r - _l, height: 1 + _b - _t, x0: ..., y3: ... };
// 12 };
TWL_SCRIPT(__typeset_class_element_get_bbox_revealed)
{
    const Value x = frame.Arg(0), y = frame.Arg(1), typist = frame.Arg(2);
    const Value me = Object(self);
    frame.Line(2);
    if (typist == Undefined() && Get(self, n___tw_reveal) == Undefined()) return CallMember(me, n_get_bbox, self, x, y);
    frame.Line(3);
    const Value model = CallMember(me, n___get_model, self, Bool(true));
    Value xs[4], ys[4], l, t, r, b;
    frame.Line(4);
    if (!Call(f_is_struct, self, other, model)) {
        l = r = x;
        t = b = y;
        for (int i = 0; i < 4; ++i) {
            xs[i] = x;
            ys[i] = y;
        }
    } else {
        frame.Line(5);
        const Value end = typist != Undefined() ? Get(typist, n___window_array).At(Get(typist, n___window_index))
                                                : Get(self, n___tw_reveal);
        frame.Line(6);
        const Value box = CallMember(model, n___get_bbox_revealed, self, Get(self, n___page), Real(0), end,
                                     Get(self, n___padding_l), Get(self, n___padding_t), Get(self, n___padding_r),
                                     Get(self, n___padding_b));
        const Value left = Get(box, n_left), top = Get(box, n_top), right = Get(box, n_right),
                    bottom = Get(box, n_bottom);
        frame.Line(7);
        CallMember(me, n___update_bbox_matrix, self);
        frame.Line(8);
        const Value xscale = EffectiveScale(self, model, n___xscale);
        const Value yscale = EffectiveScale(self, model, n___yscale);
        frame.Line(9);
        if (xscale == Real(1) && yscale == Real(1) && Get(self, n___angle) == Real(0)) {
            const Value ox = x - Get(self, n___origin_x), oy = y - Get(self, n___origin_y);
            l = ox + left;
            t = oy + top;
            r = ox + right;
            b = oy + bottom;
            const Value* cx[4] = {&l, &r, &l, &r};
            const Value* cy[4] = {&t, &t, &b, &b};
            for (int i = 0; i < 4; ++i) {
                xs[i] = *cx[i];
                ys[i] = *cy[i];
            }
        } else {
            frame.Line(10);
            const BoxCorners c = TransformCorners(self, other, Get(self, n___bbox_matrix), left, top, right, bottom);
            for (int i = 0; i < 4; ++i) {
                xs[i] = x + c.x[i];
                ys[i] = y + c.y[i];
            }
            l = Math_Min_Fast(xs[0], xs[1], xs[2], xs[3]);
            t = Math_Min_Fast(ys[0], ys[1], ys[2], ys[3]);
            r = Math_Max_Fast(xs[0], xs[1], xs[2], xs[3]);
            b = Math_Max_Fast(ys[0], ys[1], ys[2], ys[3]);
        }
    }
    frame.Line(11);
    const Value one = Real(1);
    const Value box = Struct(
        {{n_left, l}, {n_top, t}, {n_right, r}, {n_bottom, b}, {n_width, one + r - l}, {n_height, one + b - t}});
    for (int i = 0; i < 4; ++i) {
        Set(box, *kBoxX[i], xs[i]);
        Set(box, *kBoxY[i], ys[i]);
    }
    return box;
}

//  1 static debug_draw_bbox = function(_x, _y) {
//  2     var _old_colour = draw_get_colour(); draw_set_colour(c_red);
//  3     switch (__starting_halign) { case 1: _x -= __wrap_max_width/2; break; case 2: _x -= __wrap_max_width; break; }
//  4     switch (__starting_valign) { case 1: _y -= __wrap_max_height/2; break; case 2: _y -= __wrap_max_height; break; }
//  5     draw_rectangle(_x, _y, _x + __wrap_max_width, _y + __wrap_max_height, true);
//  6     draw_rectangle(_x + 1, _y + 1, _x + __wrap_max_width - 1, _y + __wrap_max_height - 1, true);
//  7     draw_set_colour(_old_colour);
//  8     return self;
//  9 };
TWL_SCRIPT(__typeset_class_element_debug_draw_bbox)
{
    Value x = frame.Arg(0), y = frame.Arg(1);
    frame.Line(2);
    const Value oldColour = Call(f_draw_get_colour, self, other);
    Call(f_draw_set_colour, self, other, Real(255));
    const Value w = Get(self, n___wrap_max_width), h = Get(self, n___wrap_max_height);
    const Value two = Real(2), one = Real(1), yes = Bool(true);
    frame.Line(3);
    const Value halign = Get(self, n___starting_halign);
    if (QuietEqual(halign, one))
        x -= w / two;
    else if (QuietEqual(halign, two))
        x -= w;
    frame.Line(4);
    const Value valign = Get(self, n___starting_valign);
    if (QuietEqual(valign, one))
        y -= h / two;
    else if (QuietEqual(valign, two))
        y -= h;
    frame.Line(5);
    Call(f_draw_rectangle, self, other, x, y, x + w, y + h, yes);
    frame.Line(6);
    Call(f_draw_rectangle, self, other, x + one, y + one, x + w - one, y + h - one, yes);
    frame.Line(7);
    Call(f_draw_set_colour, self, other, oldColour);
    frame.Line(8);
    return Object(self);
}
