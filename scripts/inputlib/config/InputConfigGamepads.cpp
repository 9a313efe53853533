// The library's gamepad configuration file (__input_config_gamepads): it configures nothing in
// this game, and its global script has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_config_gamepads)
{
    return Undefined();
}
