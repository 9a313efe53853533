#pragma once
// The names header of the kit tests' script library: what its scripts use.

#include "script/Kit.h"

namespace lanes {

TWL_NAME(lane_factor);

} // namespace lanes
