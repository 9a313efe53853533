#pragma once
// What the world model and the window's conversions ask of the cameras. The cameras belong to
// the layer subsystem, above the world model; the shell's wiring connects them here.

#include <cstdint>

struct CameraServices {
    // The camera's inverse view-projection and view-projection matrices (16 floats, row
    // vectors), rebuilt first when out of date; null when there is no such camera.
    const float* (*inverseViewProjection)(int32_t cameraId) = nullptr;
    const float* (*viewProjection)(int32_t cameraId) = nullptr;
};
CameraServices& World_Cameras();
