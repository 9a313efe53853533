#pragma once
// The motion-planning built-ins: the mp_grid_* grids and the mp_linear_* and mp_potential_*
// planners, the front ends of sim/MotionGrid and sim/MotionPlanning, for the calling instance.

// mp_grid_create ... mp_potential_settings, after path_end (RegisterMotionFunctions calls it).
void RegisterMotionPlanningFunctions();
