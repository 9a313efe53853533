// typeset_typist: the game's way to a new typist.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 function typeset_typist() {
// 2     return new __typeset_class_typist();
// 3 }
TWL_SCRIPT(typeset_typist)
{
    frame.Line(2);
    return New(twl_Script___typeset_class_typist, self, other);
}

// 1 typeset_typist (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(typeset_typist)
{
    frame.Line(1);
    BindGlobals(self, {{n_typeset_typist, twl_Script_typeset_typist}});
    return Undefined();
}
