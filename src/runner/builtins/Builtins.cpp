#include "runner/builtins/Builtins.h"

#include "core/FunctionTable.h"
#include "core/StructOps.h"
#include "runner/builtins/GameSave.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/InstanceVariables.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/TimeSource.h"
#include "runner/world/Timeline.h"
#include "lib/ZipBuiltins.h"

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
    s_registered = false;
}
