#pragma once
// The platform group's built-ins that reach the runner's own state: the GUI size, the application
// surface switches, the release mode, the configuration and device map, analytics and cloud.

#include "core/FunctionTable.h"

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
