#pragma once
// show_debug_message for scripts that call it through the built-in table.

// Its row of the miscellaneous group, after the window handles; show_debug_overlay and
// debug_event join it when they are built.
void RegisterDebugOutputFunctions();
