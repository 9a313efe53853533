/*
 * Answers script calls about the system, the display and the platform's services. Display and
 * application surface calls go to the DrawPass_ and AppSurface_ functions, while analytics,
 * orientation, power saving and cloud calls go through one shared set of hooks from
 * Platform_ServiceHooks. Cloud calls hand CloudFuncAsync to their hook and return a request id at
 * once; when that callback is run, it turns the finished request into a map for an asynchronous
 * event. The system information call also builds a map, from the graphics device and the machine's
 * identifier.
 */
#include "runner/builtins/PlatformBuiltins.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "gfx/GraphicsDevice.h"
#include "input/DigestBuiltins.h"
#include "layer/FrameDraw.h"
#include "lib/DsMap.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"

namespace {

constexpr int32_t kCloudAsyncEvent = 67;

// The request id a cloud answer would carry: the asynchronous counter as it stands, not raised.
// No cloud service exists here, so no answer ever arrives under it.
double CloudRequestId()
{
    return double(*Async_RequestCounter());
}

bool CheckCloudArguments(int argc, const RValue* args)
{
    // Raises the error itself and returns false, so callers just leave; they have stored 0 as the
    // result beforehand.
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
    // The file's bytes are hashed as read, followed by the game's name, so a trailing newline
    // counts too. Trimming the text or swapping the two parts would change the identifier on every
    // machine. With a null name the hash covers the file alone.
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadWholeFile("/etc/machine-id", &size));
    if (!block) return "NOT SUPPORTED";
    std::string text(reinterpret_cast<const char*>(block.get()), size_t(size));
    if (g_GeneralInfo.gameName != nullptr) text += g_GeneralInfo.gameName;
    return Digest_SHA1Hex(text.data(), text.size());
}

// Meant for values such as pointers, which the string and real helpers do not take. The key is a
// temporary released here; the value stays the caller's to release.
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
    // A null name and an empty one are treated alike, and the null test must come first because
    // the second test reads a character.
    RValue_MakeString(result, name != nullptr && name[0] != '\0' ? name : "Default");
}

TWL_BUILTIN(F_OsGetInfo)
{
    const int32_t map = CreateDsMap(0);
    if (map < 0) return;
    // The adapter as the device layer describes it (the GL renderer string); the facts it does not
    // know are 0.
    const GpuAdapterDesc& adapter = g_GraphicsDevice.adapterDesc;
    // The length is bounded by the array's size, so a description that fills the array without a
    // terminating zero is still copied correctly.
    const std::string description(adapter.description, strnlen(adapter.description, sizeof adapter.description));
    DsMapAddStringString(map, "video_adapter_description", description.c_str());
    DsMapAddStringReal(map, "video_adapter_vendorid", adapter.vendorId);
    DsMapAddStringReal(map, "video_adapter_deviceid", adapter.deviceId);
    for (const char* key : {"video_adapter_subsysid", "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                            "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"})
        DsMapAddStringReal(map, key, 0.0);
    // The pointers are read at the time of the call, so the map holds a snapshot and does not
    // follow a device that is created again later.
    const std::pair<const char*, void*> objects[] = {{"video_d3d11_device", GR_D3D_Device},
                                                     {"video_d3d11_context", GR_D3D_Context},
                                                     {"video_d3d11_swapchain", g_SwapChain}};
    for (const auto& [key, object] : objects) {
        RValue pointer;
        RValue_MakePtr(&pointer, object);
        AddMapValue(map, key, pointer);
    }
    // A SHA-1 in hexadecimal has 40 characters, so the cut at 2047 does not shorten it.
    DsMapAddStringString(map, "udid", DeviceIdentifier().substr(0, 2047).c_str());
    DsMapAddStringReal(map, "is64bit", 1.0);
    RValue_MakeReal(result, map);
}

TWL_BUILTIN(F_DisplaySetGuiSize)
{
    DrawPass_SetGuiSize(PTGetInt32(args, 0), PTGetInt32(args, 1));
    RValue_MakeReal(result, 0.0);
}

// Up to four arguments in order: x scale, y scale, x offset, y offset; (-1, -1) alone is the same
// as none.
TWL_BUILTIN(F_DisplaySetGuiMaximise)
{
    // Arguments left out keep these defaults: a single 2 gives x scale 2, y scale 1 and both
    // offsets unset.
    float values[4] = {1.0f, 1.0f, kGuiOffsetUnset, kGuiOffsetUnset};
    // The shortcut needs exactly two arguments. With a third one present, -1 and -1 are passed on
    // as scales.
    const bool unset = argc == 2 && PTGetReal(args, 0) == -1.0 && PTGetReal(args, 1) == -1.0;
    if (!unset)
        for (int i = 0; i < argc && i < 4; ++i) values[i] = float(PTGetReal(args, i));
    DrawPass_SetGuiMaximise(values[0], values[1], values[2], values[3]);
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

TWL_BUILTIN(F_AnalyticsEvent)
{
    Platform_ServiceHooks().analyticsEvent(PTGetString(args, 0), {});
}

// The pairs after the name, two by two; a trailing odd argument is left out.
TWL_BUILTIN(F_AnalyticsEventExt)
{
    if (argc < 1) return Error_RaiseMessage("analytics_event_ext() - wrong number of arguments");
    const char* name = PTGetString(args, 0);
    std::vector<std::pair<std::string, double>> pairs;
    // With a name and three more arguments, argc is 4: the pair at 1 and 2 is taken, and the loop
    // stops at 3.
    for (int i = 1; i + 1 < argc; i += 2) {
        // The value must be of the real kind itself; other numeric kinds are refused, not
        // converted. One bad pair drops the whole event, since the hook is called after the loop.
        if (args[i].Kind() != VALUE_STRING || args[i + 1].Kind() != VALUE_REAL) {
            PTError("malformed analytics parameter must be string, number pair");
            return;
        }
        pairs.emplace_back(PTGetString(args, i), args[i + 1].AsReal());
    }
    Platform_ServiceHooks().analyticsEvent(name, pairs);
}

// Above 0 the orientation the screen has now (always landscape here); otherwise the four the
// options allow.
TWL_BUILTIN(F_OsLockOrientation)
{
    RValue_MakeReal(result, 0.0);
    if (PTGetInt32(args, 0) > 0) {
        // The flags stand for landscape, flipped landscape, portrait and flipped portrait, in the
        // order used by the call below.
        Platform_ServiceHooks().orientationLock(true, false, false, false);
        return;
    }
    const IniSettings& allowed = g_IniSettings;
    Platform_ServiceHooks().orientationLock(allowed.orientLandscape, allowed.orientLandscapeFlipped,
                                            allowed.orientPortrait, allowed.orientPortraitFlipped);
}

TWL_BUILTIN(F_OsSetOrientationLock)
{
    RValue_MakeReal(result, 0.0);
    // The script controls the two landscape flags; both portrait ones are always off here.
    Platform_ServiceHooks().orientationLock(PTGetReal(args, 0) > 0.5, PTGetReal(args, 1) > 0.5, false, false);
}

TWL_BUILTIN(F_OsPowersaveEnable)
{
    // A value must be above 0.5 to count as on, so 0.5 itself means off. The application surface
    // switches below use the same rule.
    Platform_ServiceHooks().powerSave(PTGetReal(args, 0) > 0.5);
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
    // The service is optional. Without it the rectangle stays zero and the script still gets an
    // array of four numbers.
    if (DrawPass_Services().applicationSurfaceDisplayRect) DrawPass_Services().applicationSurfaceDisplayRect(rect);
    // The rectangle arrives as position and size but is returned as two corners: 10, 20, 300, 200
    // becomes 10, 20, 310, 220.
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
    const double id = CloudRequestId();
    // The block is bytes with a size; the copy adds the terminating zero that the hook's text
    // argument relies on, and it lives until this function returns.
    const std::string data(reinterpret_cast<const char*>(block.get()), size_t(size));
    Platform_ServiceHooks().cloudSave(data.c_str(), PTGetString(args, 1), CloudFuncAsync);
    RValue_MakeReal(result, id);
}

TWL_BUILTIN(F_CloudStringSave)
{
    RValue_MakeReal(result, 0.0);
    if (!CheckCloudArguments(argc, args)) return;
    // Taken before the hook runs, so the id returned is not affected if the hook moves the
    // counter.
    const double id = CloudRequestId();
    Platform_ServiceHooks().cloudSave(PTGetString(args, 0), PTGetString(args, 1), CloudFuncAsync);
    RValue_MakeReal(result, id);
}

TWL_BUILTIN(F_CloudSynchronise)
{
    const double id = CloudRequestId();
    Platform_ServiceHooks().cloudSynchronise(CloudFuncAsync);
    RValue_MakeReal(result, id);
}

PlatformServiceHooks& Platform_ServiceHooks()
{
    // Created on the first call and shared from then on. Callers get a reference, so a hook set
    // through it is seen by later calls.
    static PlatformServiceHooks hooks;
    return hooks;
}

int32_t CloudFuncAsync(HTTP_REQ_CONTEXT* request, void* /*userData*/, int32_t* asyncLoad)
{
    const std::vector<uint8_t>& bytes = request->m_body;
    // Clamped to the body, because substr throws when it starts past the end. For a body of 20
    // bytes, a count of 12 stays 12, -1 becomes 0 and 50 becomes 20. The bytes before this point
    // become the description, those after it the result or the error text.
    const size_t offset = std::min(size_t(std::max(request->m_sizeDownloaded, 0)), bytes.size());
    const std::string text(bytes.begin(), bytes.end());
    g_DebugConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n",
                           int(bytes.size()), int(offset), text.c_str());
    const std::string description = text.substr(0, offset);
    const std::string rest = text.substr(offset);
    const int32_t map = CreateDsMap(0);
    DsMapAddStringReal(map, "id", request->m_id);
    DsMapAddStringReal(map, "status", request->m_status);
    // Keeps all three text keys in the map whatever the status; one that does not apply holds the
    // real 0 instead of a string.
    auto textOrZero = [map](const char* key, bool applies, const std::string& value) {
        if (applies)
            DsMapAddStringString(map, key, value.c_str());
        else
            DsMapAddStringReal(map, key, 0.0);
    };
    // Status 0 fills description and resultString, a positive status just description, and a
    // negative one just errorString.
    textOrZero("description", request->m_status >= 0, description);
    textOrZero("resultString", request->m_status == 0, rest);
    textOrZero("errorString", request->m_status < 0, rest);
    *asyncLoad = map;
    // The caller gets two things, the event number here and the map through asyncLoad. The map is
    // not destroyed in this function.
    return kCloudAsyncEvent;
}
