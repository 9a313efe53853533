#include "runner/shell/RuntimeReset.h"

#include "core/GC.h"
#include "core/GCThread.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/VariableAccess.h"
#include "layer/CameraManager.h"
#include "lib/BufferTable.h"
#include "lib/DsTable.h"
#include "runner/builtins/Builtins.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "runner/data/Session.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/Instance.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/ScriptContext.h"
#include "runner/world/TimeSource.h"

void Runtime_FreeRun()
{
    Builtins_Free();
    Runner_ResetReleaseMode();
    FreeGameData();
    Run_Room = nullptr;
    Run_RoomIndex = -1;
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    Instance_ClearChangeLists();
    TimeSources_Reset();
    CameraManager_Get().Clear();
    ScriptContext_Clear();
    RoomBuiltins_Reset();
    Profiler_Get().Free();
}

void Runtime_FreeCollected()
{
    BufferTable_FreeAll();
    DS_FreeAll();
    GCThread_Stop();
    if (GlobalObject != nullptr) {
        GCCollect();
        GC_ReleaseRoots();
    }
    GC_Reset();
    FreeObjectPools();
}

void Runtime_ResetGlobals()
{
    Session_ForgetDataFileDirectory();
    g_GeneralInfo = GeneralInfo{};
    g_Options = GameOptions{};
    Options_Reset();
    Global_ResetSetFlags();
    GlobalVariables_Reset();
    Graphics_WindowInit();
    Window_ResetGlobals();
    MainLoop_Reset();
}

void Runtime_Reset()
{
    Runtime_FreeRun();
    Runtime_FreeCollected();
    Runtime_ResetGlobals();
}
