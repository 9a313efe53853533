#pragma once
// The names header of the kit's test scripts: every member name and function link they use,
// each declared once from its own token.

#include "script/Kit.h"

namespace kit_tests {

TWL_NAME(made);
TWL_NAME(kept);
TWL_NAME(peek);
TWL_NAME(value);
TWL_NAME(bump);
TWL_NAME(message);
TWL_NAME(name);
TWL_NAME(slots);
TWL_NAME(spare);
TWL_NAME(cleaned);
TWL_NAME(steps);
TWL_NAME(lanes);
TWL_NAME(speed);
TWL_NAME(gate);
TWL_NAME(missing_member);
TWL_NAME(test_x);
TWL_NAME(test_room);
TWL_NAME(lane_factor);
TWL_NAME(level);
TWL_NAME(read);
TWL_NAME(fill);
TWL_NAME(drain);

TWL_FUNCTION(test_lane_width);
TWL_FUNCTION(test_push_and_raise);
TWL_FUNCTION(no_such_function_anywhere);

} // namespace kit_tests
