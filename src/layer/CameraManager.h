#pragma once
// CCameraManager: the one camera table. Cameras are named by ids that are their slots; rooms'
// views hold camera ids, and the default camera stands in for the views when they are off.
//
// Invariants:
// - A camera's id equals its slot; empty slots are null; the table never shrinks (slots grow
//   by doubling, new slots empty).
// - Neither the last hit, the active camera nor any per-view entry refers to a deleted camera:
//   every deletion goes through DestroyCamera, Clear or the install of a saved table.
// - The script instance, while there is one, is held by the root container and is the camera
//   script-context object; releasing it leaves it to the collector.
// - The default camera id names an existing camera when set by camera_set_default; it may
//   name nothing after that camera is destroyed.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

class CCamera;
class CInstance;
class IBuffer;
struct RoomViewRecord;

// A camera table read from a saved game, not yet installed.
struct SavedCameraTable {
    SavedCameraTable();
    ~SavedCameraTable();
    SavedCameraTable(SavedCameraTable&&) noexcept;
    SavedCameraTable& operator=(SavedCameraTable&&) noexcept;

    // Slot order; null for an empty slot. Each camera's id is its slot.
    std::vector<std::unique_ptr<CCamera>> cameras;
};

class CCameraManager {
public:
    static constexpr int32_t kViewCameraEntries = 9; // 0 the default camera, 1..8 views 0..7

    CCameraManager();
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // A new camera with the defaults in the first empty slot from the first reusable slot up.
    CCamera* CreateCamera();
    // Places a camera at slot id (-1: any empty slot, as CreateCamera), destroying the camera
    // there; a negative id other than -1, or one too large for a table, destroys the camera.
    void AddCamera(std::unique_ptr<CCamera> camera, int32_t id);
    // A camera from a room definition's view record; null for no record.
    CCamera* CreateFromRoomView(const RoomViewRecord* record);
    // A copy of camera id (every field, the scripts and the matrices); null when there is none.
    CCamera* CloneCamera(int32_t id, bool roomCopy = true);
    // Null for an id that names no camera.
    CCamera* GetCamera(int32_t id);
    // The slot of camera id, or -1.
    int32_t FindIndex(int32_t id);
    // Whether the camera that holds id is the one with that serial (it has not been replaced).
    bool IsSame(int32_t id, uint64_t serial);
    void DestroyCamera(int32_t id);
    // The camera's Update (its update script or target following); false when there is no such
    // camera, before or after the script.
    bool UpdateCamera(int32_t id);
    // Update only when its position, size or angle changed since the last rebuild.
    void UpdateWhenDirty(int32_t id);
    // Every camera deleted; the capacity stays.
    void Clear();
    // Room end: the script instance released, the room copies that are not kept destroyed (and
    // those that are, with dropKept: at the game's end no live room is left to use them).
    void ClearRoomCameras(bool dropKept = false);
    // Room start: the script instance made, the per-view entries refreshed.
    void CreateScriptInstance();
    // The instance camera scripts run on, made when there is none.
    CInstance* ScriptInstance();
    bool HasScriptInstance() const { return m_scriptInstance != nullptr; }
    void ResolveViewCameras();
    CCamera* GetActiveCamera() const { return m_active; }
    void SetActiveCamera(int32_t id);
    // Data load: a camera that becomes the default camera.
    void CreateDefaultCamera();
    int32_t DefaultCameraId() const { return m_defaultId; }
    // Only to the id of an existing camera; false (nothing changed) otherwise.
    bool SetDefaultCameraId(int32_t id);
    // After the room definitions are read: new cameras go above the ones loaded.
    void SetFirstReusableSlotFromLastHit();
    int32_t FirstReusableSlot() const { return m_firstReusable; }
    int32_t Capacity() const { return int32_t(m_cameras.size()); }
    int32_t LastHit() const { return m_lastHit; }
    CCamera* ViewCameraEntry(int32_t entry) const;

    // The saved-game section: s32 capacity, then per slot s32 presence and a camera record.
    void Serialise(IBuffer* buffer);
    // Reads a whole section into table, changing nothing live; false (table empty) for a
    // section that is cut short, whose count passes the bytes left or whose ids lie outside
    // the count.
    static bool ReadSection(IBuffer* buffer, SavedCameraTable* table);
    // Every camera destroyed, then the table's cameras placed at their ids.
    void Install(SavedCameraTable&& table);
    // ReadSection and Install; false, changing nothing, for a section ReadSection refuses.
    bool Deserialise(IBuffer* buffer);

    // Back to the start-up state: one empty slot, no default camera, no script instance.
    void Reset();

private:
    int32_t FindEmptySlot();
    void Grow(int32_t capacity);
    void Place(CCamera* camera, int32_t slot);
    void ReleaseScriptInstance();

    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr;
    std::vector<std::unique_ptr<CCamera>> m_cameras;
    CCamera* m_viewCameras[kViewCameraEntries] = {};
    int32_t m_firstReusable = 0;
    int32_t m_lastHit = -1;
    int32_t m_defaultId = -1;
};

CCameraManager& CameraManager_Get();
