// The least of the later text layers' functions that the font sweep and the model call: the MSDF
// loader loads nothing; the Devanagari stage rewrites nothing. Each later layer replaces its
// function here with its own file (the Devanagari stage with the complex scripts, the MSDF loader
// with the MSDF fonts).

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

// The MSDF font loader, which the fonts' MSDF layer brings: the sweep hands it every sprite tagged
// as an MSDF font; it loads nothing yet.
// 1 function __typeset_font_add_msdf_from_project(_sprite) {
// 2 }
TWL_SCRIPT(__typeset_font_add_msdf_from_project)
{
    return Undefined();
}

// Generator stage 3, which rewrites Devanagari for Krutidev fonts.
// 1 function __typeset_gen_3_devanagari() {
// 2 }
TWL_SCRIPT(__typeset_gen_3_devanagari)
{
    return Undefined();
}

// 1 __typeset_gen_3_devanagari (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_3_devanagari)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_3_devanagari, twl_Script___typeset_gen_3_devanagari}});
    return Undefined();
}
