#pragma once
// The built-ins the compiled test scripts (KitScripts.cpp) call; the test fixture registers
// them. The scripts themselves are declared by the program's compiled-code step.

#include "core/FunctionTable.h"

// test_lane_width(width): width * 2, read with the real argument getter.
TWL_BUILTIN(F_TestLaneWidth);
// test_push_and_raise(): pushes the global object on the parent stack and raises without
// popping, as code outside the kit might.
TWL_BUILTIN(F_TestPushAndRaise);
