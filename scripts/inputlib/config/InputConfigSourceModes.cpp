// The configuration file of the source modes (__input_config_source_modes). Its settings are
// compiled in (inputlib/InputConfig.h, the modes in inputlib/InputInternal.h); its global script
// has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_config_source_modes)
{
    return Undefined();
}
