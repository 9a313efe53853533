// The player's virtual cursor (__input_class_cursor): its position in one coordinate space, the
// previous position, a box or circle limit, an elastic anchor, a timed translation and its speed;
// and three of its four methods: placing it, starting a translation and applying the limit. Its
// tick lives in CursorTick.cpp. None of them checks its arguments: the public functions do.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 25;

// A relative flag left out or undefined is false.
bool IsRelative(const Value& relative)
{
    return !relative.IsUndefined() && bool(relative);
}

} // namespace

//  1 static __set = function(_x, _y, _relative = false) {
//  2     if (_relative) {
//  3         __x += _x; __prev_x += _x;
//  4         __y += _y; __prev_y += _y;
//  5     } else {
//  6         __x = _x; __y = _y;
//  7         __prev_x = __x; __prev_y = __y;
//  8     }
//  9 };
TWL_SCRIPT(__input_class_cursor___set)
{
    const Value x = frame.Arg(0);
    const Value y = frame.Arg(1);
    frame.Line(2);
    if (IsRelative(frame.Arg(2))) {
        frame.Line(3);
        Set(self, n___x, Get(self, n___x) + x);
        Set(self, n___prev_x, Get(self, n___prev_x) + x);
        frame.Line(4);
        Set(self, n___y, Get(self, n___y) + y);
        Set(self, n___prev_y, Get(self, n___prev_y) + y);
    } else {
        frame.Line(6);
        Set(self, n___x, x);
        Set(self, n___y, y);
        frame.Line(7);
        Set(self, n___prev_x, Get(self, n___x));
        Set(self, n___prev_y, Get(self, n___y));
    }
    return Undefined();
}

// A negative or NaN duration would keep the fraction at 0 for good, so the translation would
// never end: it counts as 0 and the target is reached at the next tick.
//
//  1 static __translate = function(_x, _y, _duration, _relative = false) {
//  2     __translation_start_x = __x;
//  3     __translation_start_y = __y;
//  4     if (_relative) {
//  5         __translation_end_x = (__translation_start_x == undefined)? undefined : (__translation_start_x + _x);
//  6         __translation_end_y = (__translation_start_y == undefined)? undefined : (__translation_start_y + _y);
//  7     } else {
//  8         __translation_end_x = _x;
//  9         __translation_end_y = _y;
// 10     }
// 11     __translation_active = true;
// 12     __translation_start_time = __input_get_time();
// 13     if (is_numeric(_duration) && (is_nan(_duration) || (_duration < 0))) _duration = 0;   (an exact < 0)
// 14     __translation_end_time = __translation_start_time + _duration;
// 15 };
TWL_SCRIPT(__input_class_cursor___translate)
{
    const Value x = frame.Arg(0);
    const Value y = frame.Arg(1);
    Value duration = frame.Arg(2);
    frame.Line(2);
    const Value startX = Get(self, n___x);
    Set(self, n___translation_start_x, startX);
    frame.Line(3);
    const Value startY = Get(self, n___y);
    Set(self, n___translation_start_y, startY);
    frame.Line(4);
    if (IsRelative(frame.Arg(3))) {
        frame.Line(5);
        Set(self, n___translation_end_x, startX.IsUndefined() ? Undefined() : startX + x);
        frame.Line(6);
        Set(self, n___translation_end_y, startY.IsUndefined() ? Undefined() : startY + y);
    } else {
        frame.Line(8);
        Set(self, n___translation_end_x, x);
        frame.Line(9);
        Set(self, n___translation_end_y, y);
    }
    frame.Line(11);
    Set(self, n___translation_active, Bool(true));
    frame.Line(12);
    const Value start = Call(twl_Script___input_get_time, self, other);
    Set(self, n___translation_start_time, start);
    frame.Line(13);
    if (bool(Call(f_is_numeric, self, other, duration))) {
        const double length = duration.ToReal();
        if (length != length || length < 0) duration = Real(0);
    }
    frame.Line(14);
    Set(self, n___translation_end_time, start + duration);
    return Undefined();
}

//  1 static __limit = function() {
//  2     if ((__limit_l != undefined) && (__limit_t != undefined) && (__limit_r != undefined) && (__limit_b != undefined)) {
//  3         __x = clamp(__x, __limit_l, __limit_r);
//  4         __y = clamp(__y, __limit_t, __limit_b);
//  5     } else if ((__limit_x != undefined) && (__limit_y != undefined) && (__limit_radius != undefined)) {
//  6         var _dx = __x - __limit_x;
//  7         var _dy = __y - __limit_y;
//  8         var _d = sqrt(_dx*_dx + _dy*_dy);
//  9         if ((_d > 0) && (_d > __limit_radius)) {
// 10             var _k = __limit_radius / _d;
// 11             __x = __limit_x + _dx*_k;
// 12             __y = __limit_y + _dy*_k;
// 13         }
// 14     }
// 15 };
TWL_SCRIPT(__input_class_cursor___limit)
{
    frame.Line(2);
    const Value left = Get(self, n___limit_l);
    const Value top = Get(self, n___limit_t);
    const Value right = Get(self, n___limit_r);
    const Value bottom = Get(self, n___limit_b);
    if (!left.IsUndefined() && !top.IsUndefined() && !right.IsUndefined() && !bottom.IsUndefined()) {
        frame.Line(3);
        Set(self, n___x, Call(f_clamp, self, other, Get(self, n___x), left, right));
        frame.Line(4);
        Set(self, n___y, Call(f_clamp, self, other, Get(self, n___y), top, bottom));
        return Undefined();
    }
    frame.Line(5);
    const Value centreX = Get(self, n___limit_x);
    const Value centreY = Get(self, n___limit_y);
    const Value radius = Get(self, n___limit_radius);
    if (centreX.IsUndefined() || centreY.IsUndefined() || radius.IsUndefined()) return Undefined();
    frame.Line(6);
    const Value dx = Get(self, n___x) - centreX;
    frame.Line(7);
    const Value dy = Get(self, n___y) - centreY;
    frame.Line(8);
    const Value distance = Call(f_sqrt, self, other, dx * dx + dy * dy);
    frame.Line(9);
    if (distance > Real(0) && distance > radius) {
        frame.Line(10);
        const Value k = radius / distance;
        frame.Line(11);
        Set(self, n___x, centreX + dx * k);
        frame.Line(12);
        Set(self, n___y, centreY + dy * k);
    }
    return Undefined();
}

namespace {

// The four methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___set, twl_Script___input_class_cursor___set},
    {n___translate, twl_Script___input_class_cursor___translate},
    {n___tick, twl_Script___input_class_cursor___tick},
    {n___limit, twl_Script___input_class_cursor___limit},
};

} // namespace

//  1 function __input_class_cursor() constructor {
//  2     static __set = function(_x, _y, _relative = false) { ... };   (and __translate, __tick and __limit, lines 2 to 5)
//  6     __player = undefined;
//  7     __prev_x = 0;
//  8     __prev_y = 0;
//  9     __x = 0;
// 10     __y = 0;
// 11     __limit_l = undefined;
// 12     __limit_t = undefined;
// 13     __limit_r = undefined;
// 14     __limit_b = undefined;
// 15     __limit_x = undefined;
// 16     __limit_y = undefined;
// 17     __limit_radius = undefined;
// 18     __elastic_x = undefined;
// 19     __elastic_y = undefined;
// 20     __elastic_strength = 0;
// 21     __translation_active = false;
// 22     __translation_start_x = undefined;
// 23     __translation_start_y = undefined;
// 24     __translation_start_time = undefined;
// 25     __translation_end_x = undefined;
// 26     __translation_end_y = undefined;
// 27     __translation_end_time = undefined;
// 28     __using_mouse = false;
// 29     __speed = INPUT_CURSOR_START_SPEED;
// 30     __coord_space = INPUT_COORD_SPACE.ROOM;   (an int64)
// 31 }
TWL_CONSTRUCTOR(__input_class_cursor)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    const Value zero = Real(0);
    const Value unset = Undefined();
    const struct {
        int line;
        const Name& member;
        Value value;
    } members[] = {
        {6, n___player, unset},
        {7, n___prev_x, zero},
        {8, n___prev_y, zero},
        {9, n___x, zero},
        {10, n___y, zero},
        {11, n___limit_l, unset},
        {12, n___limit_t, unset},
        {13, n___limit_r, unset},
        {14, n___limit_b, unset},
        {15, n___limit_x, unset},
        {16, n___limit_y, unset},
        {17, n___limit_radius, unset},
        {18, n___elastic_x, unset},
        {19, n___elastic_y, unset},
        {20, n___elastic_strength, zero},
        {21, n___translation_active, Bool(false)},
        {22, n___translation_start_x, unset},
        {23, n___translation_start_y, unset},
        {24, n___translation_start_time, unset},
        {25, n___translation_end_x, unset},
        {26, n___translation_end_y, unset},
        {27, n___translation_end_time, unset},
        {28, n___using_mouse, Bool(false)},
        {29, n___speed, INPUT_CURSOR_START_SPEED()},
        {30, n___coord_space, Int64(kCoordSpaceRoom)},
    };
    static_assert(std::size(members) == kMemberCount);
    for (const auto& member : members) {
        frame.Line(member.line);
        Set(self, member.member, member.value);
    }
    return Undefined();
}
