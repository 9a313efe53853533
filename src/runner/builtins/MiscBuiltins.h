#pragma once
// The miscellaneous group's registration: its own families and the built-ins of other
// subsystems that stand among them.

// Events, native calls, the window handles, debug output, the GIF recorder (data files of the
// camera mode only), alarms, the variable built-ins, the collector, the clipboard, the dates, the
// game speed and the extension options, in that order. The callstack, kept by the debugger link,
// joins after debug output when it is built.
void RegisterMiscFunctions();
