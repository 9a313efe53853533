// The configuration file of the gamepad data the library reads from the game's files and the
// environment (__input_config_external_data). Its constants are compiled in
// (inputlib/InputConfig.h); its global script has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_config_external_data)
{
    return Undefined();
}
