// A Steam Input controller type's registration (__input_steam_type_set), made by the start-up
// for each type: its raw type and description under the type's text form; a later registration
// of the same type replaces both.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_steam_type_set(_steam_type, _raw_type, _description) {
//  2     global.__input_steam_type_to_raw[$ string(_steam_type)] = _raw_type;
//  3     global.__input_steam_type_to_name[$ string(_steam_type)] = _description;
//  4 }
TWL_SCRIPT(__input_steam_type_set)
{
    const Value type = Call(f_string, self, other, frame.Arg(0));
    frame.Line(2);
    SetByName(GetGlobal(n___input_steam_type_to_raw), type, frame.Arg(1));
    frame.Line(3);
    SetByName(GetGlobal(n___input_steam_type_to_name), type, frame.Arg(2));
    return Undefined();
}
