#pragma once
// The names header of the runner tests' compiled events and scripts: every member name and
// function link they use, each declared once from its own token.

#include "script/Kit.h"

namespace runner_tests {

TWL_NAME(x);
TWL_NAME(id);
TWL_NAME(room);
TWL_NAME(alarm);
TWL_NAME(sprite_index);
TWL_NAME(hspeed);
TWL_NAME(timeline_index);
TWL_NAME(timeline_running);

TWL_FUNCTION(room_goto);
TWL_FUNCTION(room_get_name);
// A script by its name: the binding resolves the link to the script's id.
TWL_FUNCTION(twl_Script_runner_test_add_one);
// A built-in of the step test (StepScripts.h) that stands in for instance creation.
TWL_FUNCTION(test_instance_create);

} // namespace runner_tests
