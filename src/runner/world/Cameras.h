#pragma once
// What the world model and the window's conversions ask of the cameras. The cameras belong to
// the layer subsystem, above the world model; the shell's wiring connects them here.
//
// Camera ids are the slots of the layer's camera table; -1 names no camera. Cameras exist only
// in games of the camera mode (major version 2 or more), where rooms call these hooks.

#include <cstdint>
#include "core/Hook.h"

struct RoomViewRecord;

struct CameraServices {
    // The camera's inverse view-projection and view-projection matrices (16 floats, row
    // vectors), rebuilt first when out of date; null when there is no such camera.
    Required<const float*(int32_t cameraId)> inverseViewProjection;
    Required<const float*(int32_t cameraId)> viewProjection;
    // The outside-view events: a camera marked dirty is brought up to date first, its update
    // script or target following included.
    Required<void(int32_t cameraId)> updateWhenDirty;
    // Data load: a camera made from a room definition's view record; its id.
    Required<int32_t(const RoomViewRecord& record)> createFromRoomView;
    // Room start: a copy of a definition's camera for a live room's view (roomCopy: it goes
    // with the room at room end unless kept); the copy's id, or -1 when the camera is gone.
    Required<int32_t(int32_t cameraId, bool roomCopy)> cloneCamera;
    // Room start: the instance camera scripts run on, and the cameras of the room's views.
    Required<void()> createScriptInstance;
    // Room end: whether a view's camera survives it (a persistent room's copies do).
    Required<void(int32_t cameraId, bool keep)> keepCamera;
    // Room end: the script instance released and the room's copies that are not kept deleted;
    // at the game's end every copy goes, since every live room goes with it.
    Required<void(bool gameEnding)> clearRoomCameras;

    TWL_HOOK_FIELDS(inverseViewProjection, viewProjection, updateWhenDirty, createFromRoomView, cloneCamera,
                    createScriptInstance, keepCamera, clearRoomCameras)
};
CameraServices& World_Cameras();
