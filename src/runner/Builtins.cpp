/*
 * Registers the runner's groups of built-in functions, once until Builtins_Free lowers the flag
 * again; the data file's header pass calls it at every load.
 */
#include "runner/Builtins.h"

#include "core/FunctionTable.h"
#include "core/StructOps.h"
#include "runner/GameSave.h"
#include "runner/GlobalVariables.h"
#include "runner/InstanceVariables.h"
#include "runner/RoomBuiltins.h"
#include "runner/TimeSource.h"
#include "runner/Timeline.h"
#include "runner/ZipBuiltins.h"

namespace {

bool s_registered = false;

} // namespace

void RegisterAllFunctions()
{
    if (s_registered) return;
    s_registered = true;
    // The groups of the other subsystems join here as they arrive.
    RegisterStructFunctions();
    InstanceVariables_Register();
    RegisterRoomFunctions();
    GlobalVariables_Register();
    RegisterGameSaveFunctions();
    RegisterTimelineFunctions();
    RegisterTimeSourceFunctions();
    RegisterZipFunctions();
}

void Builtins_Free()
{
    Code_Function_Free();
    // Without this reset a later RegisterAllFunctions would return at once and register nothing.
    s_registered = false;
}
