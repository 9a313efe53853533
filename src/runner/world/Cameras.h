#pragma once
// What the world model and the window's conversions ask of the cameras. The cameras belong to
// the layer subsystem, above the world model; the shell's wiring connects them here.

#include <cstdint>
#include "core/Hook.h"

struct CameraServices {
    // The camera's inverse view-projection and view-projection matrices (16 floats, row
    // vectors), rebuilt first when out of date; null when there is no such camera.
    Required<const float*(int32_t cameraId)> inverseViewProjection;
    Required<const float*(int32_t cameraId)> viewProjection;

    TWL_HOOK_FIELDS(inverseViewProjection, viewProjection)
};
CameraServices& World_Cameras();
