// The configuration file of the mouse, touch and cursor (__input_config_mouse_touch_cursor). Its
// constants are compiled in (inputlib/InputConfig.h) and checked at start-up; its global script
// has nothing to do.

#include "inputlib/InputInternal.h"

using namespace twl;

TWL_GLOBAL_SCRIPT(__input_config_mouse_touch_cursor)
{
    return Undefined();
}
