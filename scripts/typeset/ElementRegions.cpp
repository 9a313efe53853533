// The text element's regions and its box cache: which named region of the shown page lies under a
// pointer, the region the shaders highlight, and the box of the text relative to its draw position
// once origin, scale, box fitting and rotation apply, with the six getters that read it. The box
// is recomputed only behind __bbox_dirty and the pointer's inverse matrix only when the element
// matrix or the world matrix it was made under changes, so a query every frame costs its reads.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The regions of the page the element shows, or undefined when it has no model or the page is
// not one of the model's: both answer as a page without regions would.
Value ShownRegions(PTObjectBase* self, PTObjectBase* other, const Value& model)
{
    if (!Call(f_is_struct, self, other, model)) return Undefined();
    const Value pages = Get(model, n___pages_array);
    const int32_t page = Get(self, n___page).ToInt32();
    if (page < 0 || Real(page) >= Call(f_array_length, self, other, pages)) return Undefined();
    return Get(pages.At(page), n___region_array);
}

// A getter's argument: undefined or missing counts as 0.
Value Position(const Value& argument)
{
    return argument.IsUndefined() ? Real(0) : argument;
}

// A getter's body: the box cache brought up to date, then one of its members. With both flags
// down __update_bbox_matrix would only test them, so they are tested here and the call is saved.
Value BoxMember(PTObjectBase* self, const Name& member)
{
    if (Get(self, n___scale_to_box_dirty) || Get(self, n___bbox_dirty))
        CallMember(Object(self), n___update_bbox_matrix, self);
    return Get(self, member);
}

// Whether the world matrix an inverse was made under (an array, or undefined before the first) is
// this one, number by number.
bool SameWorld(const Value& made, const double (&world)[16])
{
    if (made.IsUndefined()) return false;
    for (int32_t i = 0; i < 16; ++i)
        if (made.At(i).ToReal() != world[i]) return false;
    return true;
}

// matrix_transform_vertex's single-precision product of (x, y, 0) and a matrix: elements 0 and 1,
// without the array the built-in makes.
void TransformPoint(const Value& matrix, const Value& x, const Value& y, double* outX, double* outY)
{
    float m[16];
    for (int32_t i = 0; i < 16; ++i) m[i] = float(matrix.At(i).ToReal());
    const float fx = float(x.ToReal()), fy = float(y.ToReal()), fz = 0.0f;
    *outX = double(m[0] * fx + m[4] * fy + m[8] * fz + m[12]);
    *outY = double(m[1] * fx + m[5] * fy + m[9] * fz + m[13]);
}

} // namespace

//  1 static region_detect = function(_element_x, _element_y, _pointer_x, _pointer_y) {
//  2     var _model = __get_model(true);
//  3     if (!is_struct(_model) || (__page < 0) || (__page >= array_length(_model.__pages_array))) return undefined; var _regions = _model.__pages_array[__page].__region_array;
//  4     var _matrix = __update_matrix(_model, _element_x, _element_y);
//  5     var _world = matrix_get(matrix_world);
//  6     if ((__matrix_inverse == undefined) || !array_equals(__matrix_inverse_world, _world)) {
//  7         var _product = matrix_multiply(_matrix, _world);
//  8         __matrix_inverse = __typeset_matrix_inverse(_product); __matrix_inverse_world = _world;
//  9         if (__matrix_inverse == _product) __matrix_inverse = false;
// 10     }
// 11     if (!is_array(__matrix_inverse)) return undefined;
// 12     var _vector = matrix_transform_vertex(__matrix_inverse, _pointer_x, _pointer_y, 0);
// 13     var _px = _vector[0], _py = _vector[1];
// 14     var _result = undefined;
// 15     var _i = array_length(_regions) - 1;
// 16     repeat(array_length(_regions)) {
// 17         var _region = _regions[_i]; var _bbox_array = _region.__bbox_array;
// 18         var _j = 0;
// 19         repeat(array_length(_bbox_array)) {
// 20             var _bbox = _bbox_array[_j];
// 21             if ((_px >= _bbox.__x1) && (_py >= _bbox.__y1) && (_px <= _bbox.__x2) && (_py <= _bbox.__y2)) { _result = _region.__name; break; }
// 22             ++_j;
// 23         }
// 24         if (_result != undefined) break;
// 25         --_i;
// 26     }
// 27     return _result;
// 28 };
//
// The inverse is kept with the world matrix it was made under (line 6): a view or a pushed
// transform moves the drawn text, so the pointer must be mapped back through the new product. A
// product without an inverse (a scale of 0) shows nothing, so nothing is under the pointer (lines
// 9 and 11); __typeset_matrix_inverse hands such a product back unchanged after its warning.
// A call every frame makes no array: the world matrix is read through the kit's direct entry and
// compared number by number (a new array only when it differs), and the pointer is mapped as
// matrix_transform_vertex maps it, in single precision.
TWL_SCRIPT(__typeset_class_element_region_detect)
{
    const Value elementX = frame.Arg(0), elementY = frame.Arg(1), pointerX = frame.Arg(2), pointerY = frame.Arg(3);
    const Value me = Object(self);
    frame.Line(2);
    const Value model = CallMember(me, n___get_model, self, Bool(true));
    frame.Line(3);
    const Value regions = ShownRegions(self, other, model);
    if (regions.IsUndefined()) return Undefined();
    frame.Line(4);
    const Value matrix = CallMember(me, n___update_matrix, self, model, elementX, elementY);
    frame.Line(5);
    double current[16];
    MatrixGet_Fast(int32_t(matrix_world), current);
    frame.Line(6);
    if (Get(self, n___matrix_inverse).IsUndefined() || !SameWorld(Get(self, n___matrix_inverse_world), current)) {
        const Value world = Call(f_matrix_get, self, other, Real(matrix_world));
        frame.Line(7);
        const Value product = MultiplyMatrices(self, other, matrix, world);
        frame.Line(8);
        const Value inverse = Call(twl_Script___typeset_matrix_inverse, self, other, product);
        Set(self, n___matrix_inverse, inverse);
        Set(self, n___matrix_inverse_world, world);
        frame.Line(9);
        if (inverse == product) Set(self, n___matrix_inverse, Bool(false));
    }
    frame.Line(11);
    const Value inverse = Get(self, n___matrix_inverse);
    if (!Call(f_is_array, self, other, inverse)) return Undefined();
    frame.Line(12);
    double mappedX = 0, mappedY = 0;
    TransformPoint(inverse, pointerX, pointerY, &mappedX, &mappedY);
    frame.Line(13);
    const Value px = Real(mappedX), py = Real(mappedY);
    frame.Line(15);
    const int64_t count = RepeatCount(Call(f_array_length, self, other, regions));
    for (int64_t i = count - 1; i >= 0; --i) {
        frame.Line(17);
        const Value region = regions.At(int32_t(i));
        const Value boxes = Get(region, n___bbox_array);
        frame.Line(19);
        const int64_t boxCount = RepeatCount(Call(f_array_length, self, other, boxes));
        for (int64_t j = 0; j < boxCount; ++j) {
            frame.Line(20);
            const Value box = boxes.At(int32_t(j));
            frame.Line(21);
            if (px >= Get(box, n___x1) && py >= Get(box, n___y1) && px <= Get(box, n___x2) && py <= Get(box, n___y2))
                return Get(region, n___name);
        }
    }
    frame.Line(27);
    return Undefined();
}

//  1 static region_set_active = function(_name, _colour, _blend) {
//  2     if (!is_string(_name)) { __region_active = undefined; __region_glyph_start = 0; __region_glyph_end = 0; __region_colour = 0; __region_blend = 0; return; }
//  3     var _model = __get_model(true); var _regions = (is_struct(_model) && (__page >= 0) && (__page < array_length(_model.__pages_array)))? _model.__pages_array[__page].__region_array : [];
//  4     var _i = 0;
//  5     repeat(array_length(_regions)) {
//  6         var _region = _regions[_i];
//  7         if (_region.__name == _name) {
//  8             __region_active = _name; __region_glyph_start = _region.__start_glyph; __region_glyph_end = _region.__end_glyph;
//  9             __region_colour = _colour; __region_blend = _blend;
// 10             return;
// 11         }
// 12         ++_i;
// 13     }
// 14     __typeset_error("Region \"", _name, "\" not found");
// 15 };
//
// Without a model, or on a page the model does not have, no region has the name (line 3).
TWL_SCRIPT(__typeset_class_element_region_set_active)
{
    const Value name = frame.Arg(0), colour = frame.Arg(1), blend = frame.Arg(2);
    frame.Line(2);
    if (!Call(f_is_string, self, other, name)) {
        Set(self, n___region_active, Undefined());
        for (const Name* field :
             {&n___region_glyph_start, &n___region_glyph_end, &n___region_colour, &n___region_blend})
            Set(self, *field, Real(0));
        return Undefined();
    }
    frame.Line(3);
    const Value regions = ShownRegions(self, other, CallMember(Object(self), n___get_model, self, Bool(true)));
    if (!regions.IsUndefined()) {
        frame.Line(5);
        const int64_t count = RepeatCount(Call(f_array_length, self, other, regions));
        for (int64_t i = 0; i < count; ++i) {
            frame.Line(6);
            const Value region = regions.At(int32_t(i));
            frame.Line(7);
            if (Get(region, n___name) == name) {
                frame.Line(8);
                Set(self, n___region_active, name);
                Set(self, n___region_glyph_start, Get(region, n___start_glyph));
                Set(self, n___region_glyph_end, Get(region, n___end_glyph));
                frame.Line(9);
                Set(self, n___region_colour, colour);
                Set(self, n___region_blend, blend);
                frame.Line(10);
                return Undefined();
            }
        }
    }
    frame.Line(14);
    ReportError(self, other, kRegionQuote, name, kRegionNotFound);
    return Undefined();
}

// 1 static region_get_active = function() { return __region_active; };
TWL_SCRIPT(__typeset_class_element_region_get_active)
{
    frame.Line(1);
    return Get(self, n___region_active);
}

//  1 static __update_bbox_matrix = function() {
//  2     __update_scale_to_box_scale();
//  3     if (!__bbox_dirty) return;
//  4     __bbox_dirty = false;
//  5     var _model = __get_model(true);
//  6     if (is_struct(_model)) {
//  7         var _xscale = __scale_to_box_scale*_model.__fit_scale*__xscale, _yscale = __scale_to_box_scale*_model.__fit_scale*__yscale;
//  8         var _bbox = _model.__get_bbox(__page, __padding_l, __padding_t, __padding_r, __padding_b);
//  9         __bbox_raw_width = 1 + _bbox.right - _bbox.left; __bbox_raw_height = 1 + _bbox.bottom - _bbox.top;
// 10         if ((_xscale == 1) && (_yscale == 1) && (__angle == 0)) {
// 11             __bbox_matrix = matrix_build(-__origin_x, -__origin_y, 0, 0, 0, 0, 1, 1, 1);
// 12             __bbox_aabb_left = -__origin_x + _bbox.left; (top, right, bottom likewise)
// 13             (the corners: aabb left/top, right/top, left/bottom, right/bottom)
// 14         } else {
// 15             __bbox_matrix = matrix_multiply(matrix_build(-__origin_x, -__origin_y, 0, 0, 0, 0, 1, 1, 1), matrix_multiply(matrix_build(0, 0, 0, 0, 0, 0, _xscale, _yscale, 1), matrix_build(0, 0, 0, 0, 0, __angle, 1, 1, 1)));
// 16             (each corner matrix_transform_vertex(__bbox_matrix, mx, my, 0) of (l, t), (r, t), (l, b), (r, b))
// 17             __bbox_aabb_left = min(x0, x1, x2, x3); __bbox_aabb_top = min(y0, ...); __bbox_aabb_right = max(x0, ...); __bbox_aabb_bottom = max(y0, ...);
// 18         }
// 19         __bbox_aabb_width = 1 + __bbox_aabb_right - __bbox_aabb_left; __bbox_aabb_height = 1 + __bbox_aabb_bottom - __bbox_aabb_top;
// 20     } else {
// 21         __bbox_matrix = matrix_build(-__origin_x, -__origin_y, 0, 0, 0, 0, 1, 1, 1);
// 22         (the edges and corners 0)
// 23         __bbox_raw_width = 1; __bbox_raw_height = 1; __bbox_aabb_width = 1; __bbox_aabb_height = 1;
// 24     }
// 25 };
//
// Without a model the sizes follow the zeroed box (line 23): left over from the last model, an
// emptied text would still measure as the text it was.
TWL_SCRIPT(__typeset_class_element___update_bbox_matrix)
{
    frame.Line(2);
    CallMember(Object(self), n___update_scale_to_box_scale, self);
    frame.Line(3);
    if (!Get(self, n___bbox_dirty)) return Undefined();
    frame.Line(4);
    Set(self, n___bbox_dirty, Bool(false));
    frame.Line(5);
    const Value model = CallMember(Object(self), n___get_model, self, Bool(true));
    const Value zero = Real(0), one = Real(1);
    const Value originX = Get(self, n___origin_x), originY = Get(self, n___origin_y);
    frame.Line(6);
    if (!Call(f_is_struct, self, other, model)) {
        frame.Line(21);
        Set(self, n___bbox_matrix, BuildMatrix(self, other, zero - originX, zero - originY, zero, zero, one, one));
        frame.Line(22);
        for (const Name* edge : {&n___bbox_aabb_left, &n___bbox_aabb_top, &n___bbox_aabb_right, &n___bbox_aabb_bottom})
            Set(self, *edge, zero);
        for (int i = 0; i < 4; ++i) {
            Set(self, *kObbX[i], zero);
            Set(self, *kObbY[i], zero);
        }
        frame.Line(23);
        for (const Name* size :
             {&n___bbox_raw_width, &n___bbox_raw_height, &n___bbox_aabb_width, &n___bbox_aabb_height})
            Set(self, *size, one);
        return Undefined();
    }
    frame.Line(7);
    const Value xscale = EffectiveScale(self, model, n___xscale);
    const Value yscale = EffectiveScale(self, model, n___yscale);
    frame.Line(8);
    const Value box = CallMember(model, n___get_bbox, self, Get(self, n___page), Get(self, n___padding_l),
                                 Get(self, n___padding_t), Get(self, n___padding_r), Get(self, n___padding_b));
    const Value left = Get(box, n_left), top = Get(box, n_top), right = Get(box, n_right), bottom = Get(box, n_bottom);
    frame.Line(9);
    Set(self, n___bbox_raw_width, one + right - left);
    Set(self, n___bbox_raw_height, one + bottom - top);
    frame.Line(10);
    if (xscale == one && yscale == one && Get(self, n___angle) == zero) {
        frame.Line(11);
        Set(self, n___bbox_matrix, BuildMatrix(self, other, zero - originX, zero - originY, zero, zero, one, one));
        frame.Line(12);
        const Value l = zero - originX + left, t = zero - originY + top;
        const Value r = zero - originX + right, b = zero - originY + bottom;
        Set(self, n___bbox_aabb_left, l);
        Set(self, n___bbox_aabb_top, t);
        Set(self, n___bbox_aabb_right, r);
        Set(self, n___bbox_aabb_bottom, b);
        frame.Line(13);
        const Value* xs[4] = {&l, &r, &l, &r};
        const Value* ys[4] = {&t, &t, &b, &b};
        for (int i = 0; i < 4; ++i) {
            Set(self, *kObbX[i], *xs[i]);
            Set(self, *kObbY[i], *ys[i]);
        }
    } else {
        frame.Line(15);
        const Value translate = BuildMatrix(self, other, zero - originX, zero - originY, zero, zero, one, one);
        const Value scale = BuildMatrix(self, other, zero, zero, zero, zero, xscale, yscale);
        const Value rotate = BuildMatrix(self, other, zero, zero, zero, Get(self, n___angle), one, one);
        const Value matrix = MultiplyMatrices(self, other, translate, MultiplyMatrices(self, other, scale, rotate));
        Set(self, n___bbox_matrix, matrix);
        frame.Line(16);
        const BoxCorners c = TransformCorners(self, other, matrix, left, top, right, bottom);
        for (int i = 0; i < 4; ++i) {
            Set(self, *kObbX[i], c.x[i]);
            Set(self, *kObbY[i], c.y[i]);
        }
        frame.Line(17);
        Set(self, n___bbox_aabb_left, Math_Min_Fast(c.x[0], c.x[1], c.x[2], c.x[3]));
        Set(self, n___bbox_aabb_top, Math_Min_Fast(c.y[0], c.y[1], c.y[2], c.y[3]));
        Set(self, n___bbox_aabb_right, Math_Max_Fast(c.x[0], c.x[1], c.x[2], c.x[3]));
        Set(self, n___bbox_aabb_bottom, Math_Max_Fast(c.y[0], c.y[1], c.y[2], c.y[3]));
    }
    frame.Line(19);
    Set(self, n___bbox_aabb_width, one + Get(self, n___bbox_aabb_right) - Get(self, n___bbox_aabb_left));
    Set(self, n___bbox_aabb_height, one + Get(self, n___bbox_aabb_bottom) - Get(self, n___bbox_aabb_top));
    return Undefined();
}

// 1 static get_left = function(_x = 0) { __update_bbox_matrix(); return _x + __bbox_aabb_left; };
TWL_SCRIPT(__typeset_class_element_get_left)
{
    const Value x = Position(frame.Arg(0));
    frame.Line(1);
    return x + BoxMember(self, n___bbox_aabb_left);
}

// 1 static get_top = function(_y = 0) { __update_bbox_matrix(); return _y + __bbox_aabb_top; };
TWL_SCRIPT(__typeset_class_element_get_top)
{
    const Value y = Position(frame.Arg(0));
    frame.Line(1);
    return y + BoxMember(self, n___bbox_aabb_top);
}

// 1 static get_right = function(_x = 0) { __update_bbox_matrix(); return _x + __bbox_aabb_right; };
TWL_SCRIPT(__typeset_class_element_get_right)
{
    const Value x = Position(frame.Arg(0));
    frame.Line(1);
    return x + BoxMember(self, n___bbox_aabb_right);
}

// 1 static get_bottom = function(_y = 0) { __update_bbox_matrix(); return _y + __bbox_aabb_bottom; };
TWL_SCRIPT(__typeset_class_element_get_bottom)
{
    const Value y = Position(frame.Arg(0));
    frame.Line(1);
    return y + BoxMember(self, n___bbox_aabb_bottom);
}

// 1 static get_width = function() { __update_bbox_matrix(); return __bbox_raw_width; };
TWL_SCRIPT(__typeset_class_element_get_width)
{
    frame.Line(1);
    return BoxMember(self, n___bbox_raw_width);
}

// 1 static get_height = function() { __update_bbox_matrix(); return __bbox_raw_height; };
TWL_SCRIPT(__typeset_class_element_get_height)
{
    frame.Line(1);
    return BoxMember(self, n___bbox_raw_height);
}
