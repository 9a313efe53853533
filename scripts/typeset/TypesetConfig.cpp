// The text library's two configuration files. Their macros are compiled in (TypesetConfig.h);
// their global scripts have nothing to do at start-up.

#include "typeset/TypesetInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__typeset_config_defaults)
{
    return Undefined();
}

TWL_GLOBAL_SCRIPT(__typeset_config_behaviours)
{
    return Undefined();
}
