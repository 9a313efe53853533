// typeset_rgb_to_bgr: swaps the lowest and the third byte of a colour number, turning an RGB
// number into the runner's BGR order and back; the second and the top byte stay, bits above 31
// are dropped.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

// 1 function typeset_rgb_to_bgr(_colour) {
// 2     return (_colour & 0xFF00FF00) | ((_colour >> 16) & 0xFF) | ((_colour & 0xFF) << 16);
// 3 }
TWL_SCRIPT(typeset_rgb_to_bgr)
{
    const Value colour = frame.Arg(0);
    frame.Line(2);
    return (colour & Int64(0xFF00FF00)) | ((colour >> Int64(16)) & Int64(0xFF)) | ((colour & Int64(0xFF)) << Int64(16));
}

// 1 typeset_rgb_to_bgr (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset_rgb_to_bgr)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_rgb_to_bgr, twl_Script_typeset_rgb_to_bgr}});
    return Undefined();
}
