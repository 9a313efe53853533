// input_mouse_coord_space_get and input_mouse_coord_space_set: the space the mouse functions
// read the pointer in, apart from every cursor's own. A value that is none of the three spaces is
// refused and the space stays, since the readers index the pointer arrays with it.

#include "inputlib/cursor/InputCursor.h"

using namespace twl;
using namespace inputlib;

//  1 function input_mouse_coord_space_get() {
//  2     __input_initialize();
//  3     return global.__input_pointer_coord_space;
//  4 }
TWL_SCRIPT(input_mouse_coord_space_get)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    return GetGlobal(n___input_pointer_coord_space);
}

//  1 function input_mouse_coord_space_set(_coord_space) {
//  2     __input_initialize();
//  3     if (!<_coord_space is 0, 1 or 2>) { __input_error("Coordinate space must be INPUT_COORD_SPACE.ROOM, .GUI or .DEVICE (was ", _coord_space, ")"); return; }
//  4     global.__input_pointer_coord_space = _coord_space;
//  5 }
TWL_SCRIPT(input_mouse_coord_space_set)
{
    const Value space = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!CoordSpaceAccepted(self, other, space)) return Undefined();
    frame.Line(4);
    SetGlobal(n___input_pointer_coord_space, space);
    return Undefined();
}
