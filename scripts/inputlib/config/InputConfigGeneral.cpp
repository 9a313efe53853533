// The configuration file of the library's general settings (__input_config_general). Its
// constants are compiled in (inputlib/InputConfig.h); its global script has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_config_general)
{
    return Undefined();
}
