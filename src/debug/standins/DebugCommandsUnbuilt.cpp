// Stand-in for the debugger's commands until they are built: requests go unanswered, there are
// no breakpoints and the game never pauses.

#include "debug/DebugCommands.h"

void ProcessDebugPacket(ptSocket*, const uint8_t*, size_t)
{}
void Debug_DisarmBreakpoints()
{}
void Debug_ArmBreakpoints()
{}
void Debug_ResetBreakpoints()
{}
bool Debug_IsPaused()
{
    return false;
}
void Debug_SetPaused(bool)
{}
void Debug_PickInstanceUnderMouse()
{}
