#pragma once
// The collector's switches and statistics for scripts: gc_collect, gc_enable, gc_is_enabled,
// gc_get_stats, gc_target_frame_time and gc_get_target_frame_time.

// Their rows of the miscellaneous group, after the variable built-ins.
void RegisterCollectorFunctions();
