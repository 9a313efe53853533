#pragma once
// DebugCommands: the debugger's requests and run control, as the link calls them: one request
// handed over whole, the breakpoints disarmed around each service and armed after it, the pause
// and its instance picking, and what a disconnect empties.

#include <cstddef>
#include <cstdint>

class ptSocket;

// One whole request (magic, 44, total size, command, arguments) of the connected debugger.
void ProcessDebugPacket(ptSocket* socket, const uint8_t* request, size_t size);
// Every armed breakpoint's instruction word gets its saved word back.
void Debug_DisarmBreakpoints();
// Unless a restart is pending, every set breakpoint's instruction word gets the marker.
void Debug_ArmBreakpoints();
// Every breakpoint slot emptied, its word given back first.
void Debug_ResetBreakpoints();
bool Debug_IsPaused();
void Debug_SetPaused(bool paused);
// While paused: the instance under the mouse, when its button went down, becomes the picked one.
void Debug_PickInstanceUnderMouse();
