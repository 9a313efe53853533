// The state-machine library's configuration file. Its constants are compiled in
// (StateKitConfig.h); its global script has nothing to do at start-up.

#include "statekit/StateKitInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__statekit_config)
{
    return Undefined();
}
