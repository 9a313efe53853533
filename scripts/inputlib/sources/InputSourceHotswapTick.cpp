// input_source_hotswap_tick: removed; hot-swap is a source mode now, and the call only says so.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function input_source_hotswap_tick() {
//  2     __input_error("input_source_hotswap_tick() has been removed\nPlease use input_source_mode_set(INPUT_SOURCE_MODE.HOTSWAP) instead");
//  3 }
TWL_SCRIPT(input_source_hotswap_tick)
{
    frame.Line(2);
    ReportError(self, other, kHotswapTickRemoved);
    return Undefined();
}
