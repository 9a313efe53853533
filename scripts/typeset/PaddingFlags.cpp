// Generator stage 10 (__typeset_gen_10_set_padding_flags): on which sides of the model's box the
// element's padding pushes outwards. A side the text is anchored to by its alignment stays where
// the text ends, and its padding goes to the opposite side.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The vertical flags by __valign (0 top, 1 middle, 2 bottom): top, then bottom.
struct VerticalFlags {
    double valign;
    bool top, bottom;
};
constexpr VerticalFlags kVertical[] = {{0, false, true}, {1, true, true}, {2, true, false}};

} // namespace

//  1 function __typeset_gen_10_set_padding_flags() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { var _left = __uses_halign_left, _center = __uses_halign_center, _right = __uses_halign_right; }
//  4     switch(__valign) {
//  5         case fa_top:    __pad_bbox_t = false; __pad_bbox_b = true;  break;
//  6         case fa_middle: __pad_bbox_t = true;  __pad_bbox_b = true;  break;
//  7         case fa_bottom: __pad_bbox_t = true;  __pad_bbox_b = false; break;
//  8     }
//  9     if (_center || (_left && _right)) { __pad_bbox_l = true;  __pad_bbox_r = true;  }
// 10     else if (_left)                   { __pad_bbox_l = false; __pad_bbox_r = true;  }
// 11     else if (_right)                  { __pad_bbox_l = true;  __pad_bbox_r = false; }
// 12     else                              { __pad_bbox_l = false; __pad_bbox_r = true;  }
// 13 }
TWL_SCRIPT(__typeset_gen_10_set_padding_flags)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    const bool left = bool(Get(state, n___uses_halign_left));
    const bool center = bool(Get(state, n___uses_halign_center));
    const bool right = bool(Get(state, n___uses_halign_right));
    frame.Line(4);
    const Value valign = Get(self, n___valign);
    for (const VerticalFlags& row : kVertical) {
        if (valign == Real(row.valign)) {
            frame.Line(5 + int32_t(row.valign));
            Set(self, n___pad_bbox_t, Bool(row.top));
            Set(self, n___pad_bbox_b, Bool(row.bottom));
            break;
        }
    }
    frame.Line(9);
    bool padLeft = false, padRight = true;
    if (center || (left && right)) {
        padLeft = true;
    } else if (frame.Line(10); left) {
    } else if (frame.Line(11); right) {
        padLeft = true;
        padRight = false;
    } else {
        frame.Line(12);
    }
    Set(self, n___pad_bbox_l, Bool(padLeft));
    Set(self, n___pad_bbox_r, Bool(padRight));
    return Undefined();
}

// 1 __typeset_gen_10_set_padding_flags (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_10_set_padding_flags)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_10_set_padding_flags, twl_Script___typeset_gen_10_set_padding_flags}});
    return Undefined();
}
