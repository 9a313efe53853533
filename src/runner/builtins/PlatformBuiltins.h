#pragma once
// The platform group's built-ins that reach the runner's own state: the GUI size, the application
// surface switches, the release mode, the configuration and device map, analytics and cloud.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/FunctionTable.h"
#include "core/Hook.h"

struct HTTP_REQ_CONTEXT;

// A finished cloud request turned into its async result map: the result function a cloud service
// hands its requests (async event kind 67).
using CloudCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);

// The services of other platforms behind the platform rows. None exists on this platform: every
// hook stays empty and does nothing, so no cloud answer ever comes and no analytics leave.
struct PlatformServiceHooks {
    // Cloud storage: a text (a file's bytes, or a string) with its description, and a
    // synchronisation; the callback reports each request when it finishes.
    Optional<void(const char* data, const char* description, CloudCallback done)> cloudSave;
    Optional<void(CloudCallback done)> cloudSynchronise;
    // Analytics: an event's name, with its (key, value) pairs for the extended form.
    Optional<void(const char* name, const std::vector<std::pair<std::string, double>>& pairs)> analyticsEvent;
    // Screen orientations allowed: landscape, landscape flipped, portrait, portrait flipped.
    Optional<void(bool landscape, bool landscapeFlipped, bool portrait, bool portraitFlipped)> orientationLock;
    Optional<void(bool on)> powerSave;

    TWL_HOOK_FIELDS(cloudSave, cloudSynchronise, analyticsEvent, orientationLock, powerSave)
};
PlatformServiceHooks& Platform_ServiceHooks();

// The cloud callback: logs the request, fills a map with "id", "status", "description" (the
// bytes before the request's offset, status 0 or more), "resultString" (the bytes from the offset
// on, status 0) and "errorString" (the same, status below 0), a key that does not apply holding
// 0; stores its index through asyncLoad and answers 67. The offset is m_sizeDownloaded, clamped
// to the data.
int32_t CloudFuncAsync(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);

TWL_BUILTIN(F_CodeIsCompiled);
TWL_BUILTIN(F_ExtensionStubString);
TWL_BUILTIN(F_OsGetConfig);
TWL_BUILTIN(F_OsGetInfo);
TWL_BUILTIN(F_DisplaySetGuiSize);
TWL_BUILTIN(F_DisplaySetGuiMaximise);
TWL_BUILTIN(F_DisplayGetGuiWidth);
TWL_BUILTIN(F_DisplayGetGuiHeight);
TWL_BUILTIN(F_AnalyticsEvent);
TWL_BUILTIN(F_AnalyticsEventExt);
TWL_BUILTIN(F_ReleaseMode);
TWL_BUILTIN(F_AppSurfaceDrawEnable);
TWL_BUILTIN(F_ApplicationGetPosition);
TWL_BUILTIN(F_AppSurfaceEnable);
TWL_BUILTIN(F_AppSurfaceIsEnabled);
TWL_BUILTIN(F_CloudFileSave);
TWL_BUILTIN(F_CloudStringSave);
TWL_BUILTIN(F_CloudSynchronise);
TWL_BUILTIN(F_OsLockOrientation);
TWL_BUILTIN(F_OsSetOrientationLock);
TWL_BUILTIN(F_OsPowersaveEnable);
