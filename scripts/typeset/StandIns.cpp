// The least of the later text layers' functions that the font sweep calls: the MSDF loader loads
// nothing. The MSDF fonts replace it with their own file.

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
