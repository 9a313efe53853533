#include "runner/builtins/PlatformBuiltins.h"

#include <cstring>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "input/DigestBuiltins.h"
#include "layer/FrameDraw.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/data/GeneralInfo.h"

namespace {

// The request id a cloud answer would carry: the asynchronous counter as it stands, not raised.
// No cloud service exists here, so no answer ever arrives under it.
double CloudRequestId()
{
    return double(*Async_RequestCounter());
}

bool CheckCloudArguments(int argc, const RValue* args)
{
    if (argc != 2) {
        PTError("Illegal argument count");
        return false;
    }
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING) {
        PTError("Illegal argument type");
        return false;
    }
    return true;
}

// The machine's id mixed with the game's name, so no game learns the raw id and two games on one
// machine see different ones.
std::string DeviceIdentifier()
{
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadWholeFile("/etc/machine-id", &size));
    if (!block) return "NOT SUPPORTED";
    std::string text(reinterpret_cast<const char*>(block.get()), size_t(size));
    if (g_GeneralInfo.gameName != nullptr) text += g_GeneralInfo.gameName;
    return Digest_SHA1Hex(text.data(), text.size());
}

void AddMapValue(int32_t map, const char* key, const RValue& value)
{
    RValue name;
    RValue_MakeString(&name, key);
    GetDsMapByIndex(map)->Add(&name, &value);
    RValue_Free(&name);
}

} // namespace

TWL_BUILTIN(F_CodeIsCompiled)
{
    RValue_MakeReal(result, 1.0);
}

TWL_BUILTIN(F_ExtensionStubString)
{
    RValue_MakeString(result, "");
}

TWL_BUILTIN(F_OsGetConfig)
{
    const char* name = g_GeneralInfo.configName;
    RValue_MakeString(result, name != nullptr && name[0] != '\0' ? name : "Default");
}

TWL_BUILTIN(F_OsGetInfo)
{
    const int32_t map = CreateDsMap(0);
    if (map < 0) return;
    // The graphics device does not report its adapter's facts; the keys stand, zero-valued.
    DsMapAddStringString(map, "video_adapter_description", "");
    for (const char* key : {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid",
                            "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                            "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"})
        DsMapAddStringReal(map, key, 0.0);
    for (const char* key : {"video_d3d11_device", "video_d3d11_context", "video_d3d11_swapchain"}) {
        RValue pointer;
        RValue_MakePtr(&pointer, nullptr);
        AddMapValue(map, key, pointer);
    }
    DsMapAddStringString(map, "udid", DeviceIdentifier().substr(0, 2047).c_str());
    DsMapAddStringReal(map, "is64bit", 1.0);
    RValue_MakeReal(result, map);
}

TWL_BUILTIN(F_DisplaySetGuiSize)
{
    DrawPass_SetGuiSize(PTGetInt32(args, 0), PTGetInt32(args, 1));
    RValue_MakeReal(result, 0.0);
}

// The GUI follows the application surface again; the draw pass keeps no GUI scale or offset of
// its own, so the optional scales and offsets are read but not applied.
TWL_BUILTIN(F_DisplaySetGuiMaximise)
{
    DrawPass_SetGuiSize(-1, -1);
}

TWL_BUILTIN(F_DisplayGetGuiWidth)
{
    int32_t width = 0;
    int32_t height = 0;
    DrawPass_GuiSize(&width, &height);
    RValue_MakeReal(result, width);
}

TWL_BUILTIN(F_DisplayGetGuiHeight)
{
    int32_t width = 0;
    int32_t height = 0;
    DrawPass_GuiSize(&width, &height);
    RValue_MakeReal(result, height);
}

// No analytics service exists here: the event is checked and dropped.
TWL_BUILTIN(F_AnalyticsEvent)
{
    PTGetString(args, 0);
}

TWL_BUILTIN(F_AnalyticsEventExt)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (args[i].Kind() != VALUE_STRING || args[i + 1].Kind() != VALUE_REAL) {
            PTError("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

TWL_BUILTIN(F_ReleaseMode)
{
    Runner_SetReleaseMode(PTGetReal(args, 0) < 0.5);
}

TWL_BUILTIN(F_AppSurfaceDrawEnable)
{
    AppSurface_SetDrawAutomatically(PTGetReal(args, 0) > 0.5);
}

TWL_BUILTIN(F_ApplicationGetPosition)
{
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (DrawPass_Services().applicationSurfaceDisplayRect) DrawPass_Services().applicationSurfaceDisplayRect(rect);
    CreateArrayOfReals(result, 4, double(rect[0]), double(rect[1]), double(rect[0] + rect[2]),
                       double(rect[1] + rect[3]));
}

TWL_BUILTIN(F_AppSurfaceEnable)
{
    AppSurface_Enable(PTGetReal(args, 0) > 0.5);
}

TWL_BUILTIN(F_AppSurfaceIsEnabled)
{
    RValue_MakeReal(result, AppSurface_Enabled() ? 1.0 : 0.0);
}

// A file whose contents cannot be read counts as missing: nothing is handed on for it.
TWL_BUILTIN(F_CloudFileSave)
{
    RValue_MakeReal(result, 0.0);
    if (!CheckCloudArguments(argc, args)) return;
    const char* name = PTGetString(args, 0);
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadSaveOrBundleFile(name, &size));
    if (!block) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    RValue_MakeReal(result, CloudRequestId());
}

TWL_BUILTIN(F_CloudStringSave)
{
    RValue_MakeReal(result, 0.0);
    if (!CheckCloudArguments(argc, args)) return;
    RValue_MakeReal(result, CloudRequestId());
}

TWL_BUILTIN(F_CloudSynchronise)
{
    RValue_MakeReal(result, CloudRequestId());
}
