// Stand-in of the binding scan of one source (__input_source_scan_for_binding): finds nothing,
// so a source's __scan_for_binding answers undefined and a player's sources show no new input.

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 function __input_source_scan_for_binding(_source, _gamepad, _player_index, _return_boolean, _ignore_struct, _allow_struct) {
//  2     return undefined;
//  3 }
TWL_SCRIPT(__input_source_scan_for_binding)
{
    frame.Line(2);
    return Undefined();
}
