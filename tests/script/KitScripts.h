#pragma once
// The compiled test scripts written with the kit (KitScripts.cpp), for the tests that call them.

#include "script/Kit.h"

TWL_EXTERN_SCRIPT(Counter);
TWL_EXTERN_SCRIPT(Counter_peek);
TWL_EXTERN_SCRIPT(Counter_bump);
TWL_EXTERN_SCRIPT(counters_bound_and_unbound);
TWL_EXTERN_SCRIPT(visit_all);
TWL_EXTERN_SCRIPT(with_raises);
TWL_EXTERN_SCRIPT(guarded);
TWL_EXTERN_SCRIPT(rethrows);
TWL_EXTERN_SCRIPT(make_lane);
TWL_EXTERN_SCRIPT(lane_outer);
TWL_EXTERN_SCRIPT(lane_width_of);
TWL_EXTERN_SCRIPT(push_and_raise_caught);

// The built-ins the scripts call; the test fixture registers them.
// test_lane_width(width): width * 2, read with the real argument getter.
void F_TestLaneWidth(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
// test_push_and_raise(): pushes the global object on the parent stack and raises without
// popping, as code outside the kit might.
void F_TestPushAndRaise(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
