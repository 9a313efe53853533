// The configuration file of the constants that span several lines (__input_multiline_macros).
// Its constants are compiled in (inputlib/InputConfig.h); its global script has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_multiline_macros)
{
    return Undefined();
}
