/*
 * Calls the registration functions of twelve families one after another and keeps no state of its
 * own. The GIF family depends on g_GeneralInfo.CurrentRuntime(), so the general info has to be
 * filled in before this runs; when the test is false, the alarms follow debug output directly and
 * the GIF names stay unregistered here.
 */
#include "runner/builtins/MiscBuiltins.h"

#include "input/ClipboardBuiltins.h"
#include "input/WindowHandleBuiltins.h"
#include "lib/DateBuiltins.h"
#include "lib/VariableBuiltins.h"
#include "runner/builtins/AlarmBuiltins.h"
#include "runner/builtins/CollectorBuiltins.h"
#include "runner/builtins/DebugOutputBuiltins.h"
#include "runner/builtins/EventBuiltins.h"
#include "runner/builtins/ExtensionOptionBuiltins.h"
#include "runner/builtins/ExternalCallBuiltins.h"
#include "runner/builtins/GameSpeedBuiltins.h"
#include "runner/data/GeneralInfo.h"
#include "sprite/GifBuiltins.h"

void RegisterMiscFunctions()
{
    RegisterEventFunctions();
    RegisterExternalCallFunctions();
    RegisterWindowHandleFunctions();
    RegisterDebugOutputFunctions();
    // Surfaces are recorded only by data files of the camera mode.
    if (g_GeneralInfo.CurrentRuntime()) RegisterGifFunctions();
    RegisterAlarmFunctions();
    VariableBuiltins_Register();
    RegisterCollectorFunctions();
    RegisterClipboardFunctions();
    RegisterDateFunctions();
    RegisterGameSpeedFunctions();
    RegisterExtensionOptionFunctions();
}
