#pragma once
// Stand-in for the camera table until the layers and cameras arrive: it holds the cameras made
// through it (runner/Camera.h), and its saved-game section is the empty table. Reading accepts
// a saved table of any size and drops its cameras, so a saved game is read whole either way.

#include <cstdint>
#include <memory>
#include <vector>

class CCamera;
class IBuffer;

class CCameraManager {
public:
    // Made and destroyed with the cameras (Camera.cpp).
    CCameraManager();
    ~CCameraManager();
    // A new camera in the first empty slot; its id is the slot.
    CCamera* CreateCamera();
    // Null for ids that name no camera.
    CCamera* GetCamera(int32_t id) const;
    void Clear();
    // s32 capacity, then per slot s32 presence and, when present, one camera record.
    void Serialise(IBuffer* buffer);
    // False when the section runs past the buffer's data.
    bool Deserialise(IBuffer* buffer);

private:
    std::vector<std::unique_ptr<CCamera>> m_cameras;
};

CCameraManager& CameraManager_Get();
