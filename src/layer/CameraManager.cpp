/*
 * Owns the cameras and hands out raw pointers to them by id. Creation, cloning, room views and
 * loaded games all end in Place, which puts a camera in its slot; single removals go through
 * DestroyCamera, which clears the cached pointers first. Lookups try the last hit, then the
 * per-view entries, then the table, and a table hit moves the last hit. Room end drops the script
 * instance and the room's copies, and room start makes the instance again and refreshes the
 * per-view entries.
 */
#include "layer/CameraManager.h"

#include <algorithm>

#include "core/ObjectContainer.h"
#include "layer/Camera.h"
#include "runner/data/format/RoomFormat.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/ScriptContext.h"

// Ids are slots, so a lookup past the caches is one index into the table; the last hit and the
// per-view entries spare even that for the cameras every frame asks for.

namespace {

// Past this a saved or script id could not grow the table without overflowing its size.
constexpr int32_t kLargestId = INT32_MAX / 2 - 16;

} // namespace

// Defined here because the header only forward-declares CCamera, and destroying a unique_ptr to it
// needs the complete type.
SavedCameraTable::SavedCameraTable() = default;
SavedCameraTable::~SavedCameraTable() = default;
SavedCameraTable::SavedCameraTable(SavedCameraTable&&) noexcept = default;
SavedCameraTable& SavedCameraTable::operator=(SavedCameraTable&&) noexcept = default;

CCameraManager::CCameraManager()
{
    // The table must never have zero slots: FindEmptySlot grows by doubling, and twice zero would
    // leave the slot it returns out of range.
    m_cameras.resize(1);
}

CCameraManager::~CCameraManager() = default;

int32_t CCameraManager::FindEmptySlot()
{
    // The start is clamped because the first reusable slot is copied from the last hit, which can
    // be -1.
    for (int32_t slot = std::max(m_firstReusable, 0); slot < Capacity(); ++slot)
        if (m_cameras[size_t(slot)] == nullptr) return slot;
    // The first new slot is the old capacity: a full table of 4 returns slot 4 and grows to 8.
    const int32_t slot = Capacity();
    Grow(slot * 2);
    return slot;
}

void CCameraManager::Grow(int32_t capacity)
{
    // Resizing moves the owning pointers, not the cameras, so raw camera pointers held elsewhere
    // stay valid.
    if (capacity > Capacity()) m_cameras.resize(size_t(capacity));
}

void CCameraManager::Place(CCamera* camera, int32_t slot)
{
    camera->SetID(slot);
    // The slot must exist and be empty. Resetting an occupied one would delete its camera while
    // cached pointers still referred to it.
    m_cameras[size_t(slot)].reset(camera);
}

CCamera* CCameraManager::CreateCamera()
{
    const int32_t slot = FindEmptySlot();
    CCamera* camera = new CCamera();
    Place(camera, slot);
    m_lastHit = slot;
    return camera;
}

void CCameraManager::AddCamera(std::unique_ptr<CCamera> camera, int32_t id)
{
    if (camera == nullptr) return;
    if (id == -1) {
        const int32_t slot = FindEmptySlot();
        Place(camera.release(), slot);
        m_lastHit = slot;
        return;
    }
    // Anything else that names no slot is let go with its camera.
    if (id < 0 || id > kLargestId) return;
    // With 4 slots, id 5 grows the table to 8 and id 20 to 36. The largest accepted id,
    // 1073741807, gives at most 2147483614 slots by doubling or 1073741823 by adding 16, both
    // within int32_t.
    if (id >= Capacity()) Grow(id < 2 * Capacity() ? 2 * Capacity() : id + 16);
    if (m_cameras[size_t(id)] != nullptr) DestroyCamera(id);
    Place(camera.release(), id);
}

CCamera* CCameraManager::CreateFromRoomView(const RoomViewRecord* record)
{
    if (record == nullptr) return nullptr;
    CCamera* camera = CreateCamera();
    camera->SetViewX(float(record->viewX));
    camera->SetViewY(float(record->viewY));
    camera->SetViewWidth(float(record->viewWidth));
    camera->SetViewHeight(float(record->viewHeight));
    camera->SetBorder(float(record->hborder), float(record->vborder));
    camera->SetSpeed(float(record->hspeed), float(record->vspeed));
    camera->SetTarget(record->objectToFollow);
    camera->SetAngle(0.0f);
    // A view at x 100 that is 640 wide is centred on 420. Building here makes the matrices match
    // the fields, which the setters alone do not.
    camera->BuildOrtho(camera->GetViewX() + camera->GetViewWidth() * 0.5f,
                       camera->GetViewY() + camera->GetViewHeight() * 0.5f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id, bool roomCopy)
{
    const CCamera* source = GetCamera(id);
    if (source == nullptr) return nullptr;
    // Creating the clone may grow the table, but source stays valid because the camera itself does
    // not move.
    CCamera* camera = CreateCamera();
    camera->SetViewX(source->GetViewX());
    camera->SetViewY(source->GetViewY());
    camera->SetViewWidth(source->GetViewWidth());
    camera->SetViewHeight(source->GetViewHeight());
    camera->SetSpeed(source->GetSpeedX(), source->GetSpeedY());
    camera->SetBorder(source->GetBorderX(), source->GetBorderY());
    camera->SetAngle(source->GetAngle());
    camera->SetTarget(source->GetTarget());
    // Scripts go through the setters so that the clone's own proxy keeps method values visible to
    // the collector.
    camera->SetBeginScript(source->GetBeginScript());
    camera->SetEndScript(source->GetEndScript());
    camera->SetUpdateScript(source->GetUpdateScript());
    camera->SetViewMat(source->GetViewMat());
    camera->SetProjMat(source->GetProjMat());
    camera->SetRoomCopy(roomCopy);
    camera->SetKeep(source->IsKept());
    return camera;
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    if (m_lastHit >= 0 && m_lastHit < Capacity()) {
        CCamera* camera = m_cameras[size_t(m_lastHit)].get();
        // The id is compared because the last hit may be a different camera, and its slot may be
        // empty.
        if (camera != nullptr && camera->GetID() == id) return camera;
    }
    for (CCamera* camera : m_viewCameras)
        if (camera != nullptr && camera->GetID() == id) return camera;
    const int32_t slot = FindIndex(id);
    return slot >= 0 ? m_cameras[size_t(slot)].get() : nullptr;
}

int32_t CCameraManager::FindIndex(int32_t id)
{
    if (id < 0 || id >= Capacity() || m_cameras[size_t(id)] == nullptr) return -1;
    // A hit moves the last hit and a miss leaves it, so even a lookup affects
    // SetFirstReusableSlotFromLastHit.
    m_lastHit = id;
    return id;
}

bool CCameraManager::IsSame(int32_t id, uint64_t serial)
{
    // Reads the table directly so the last hit stays put. If a script destroys camera 3 and a new
    // one takes slot 3, the id still resolves but the serial differs.
    const CCamera* camera = id >= 0 && id < Capacity() ? m_cameras[size_t(id)].get() : nullptr;
    return camera != nullptr && camera->Serial() == serial;
}

void CCameraManager::DestroyCamera(int32_t id)
{
    const int32_t slot = FindIndex(id);
    if (slot < 0) return;
    const CCamera* camera = m_cameras[size_t(slot)].get();
    // Cached pointers are cleared while the camera still exists; after the reset they would
    // dangle.
    if (m_active == camera) m_active = nullptr;
    for (CCamera*& entry : m_viewCameras)
        if (entry == camera) entry = nullptr;
    m_cameras[size_t(slot)].reset();
    if (m_lastHit == slot) m_lastHit = -1;
    // Runs once the slot is empty, so a view that still names this id resolves to null.
    ResolveViewCameras();
}

bool CCameraManager::UpdateCamera(int32_t id)
{
    CCamera* camera = GetCamera(id);
    return camera != nullptr && camera->Update();
}

void CCameraManager::UpdateWhenDirty(int32_t id)
{
    CCamera* camera = GetCamera(id);
    // This is the full Update, so the update script or target following runs as well as the
    // rebuild. The camera may be gone afterwards and is not touched again.
    if (camera != nullptr && camera->IsDirty()) camera->Update();
}

void CCameraManager::Clear()
{
    // Deletes without DestroyCamera, so the cached pointers are cleared by hand below. The default
    // id and first reusable slot are kept.
    for (std::unique_ptr<CCamera>& camera : m_cameras) camera.reset();
    std::fill(std::begin(m_viewCameras), std::end(m_viewCameras), nullptr);
    m_active = nullptr;
    ReleaseScriptInstance();
    m_lastHit = -1;
}

void CCameraManager::ReleaseScriptInstance()
{
    if (m_scriptInstance == nullptr) return;
    // The collector has it once nothing holds it; scripts may have stored it elsewhere.
    if (ScriptContext_Get(SCRIPT_CONTEXT_CAMERA) == m_scriptInstance) ScriptContext_Set(SCRIPT_CONTEXT_CAMERA, nullptr);
    ObjectContainer_Remove(m_scriptInstance);
    m_scriptInstance = nullptr;
}

void CCameraManager::ClearRoomCameras(bool dropKept)
{
    ReleaseScriptInstance();
    // Slots below the first reusable one are not visited, and cameras that are not room copies
    // survive.
    for (int32_t slot = std::max(m_firstReusable, 0); slot < Capacity(); ++slot) {
        const CCamera* camera = m_cameras[size_t(slot)].get();
        if (camera != nullptr && camera->IsRoomCopy() && (dropKept || !camera->IsKept())) DestroyCamera(slot);
    }
    // Each DestroyCamera may have refilled entries from the current room, so they are emptied
    // last; CreateScriptInstance resolves them again.
    std::fill(std::begin(m_viewCameras), std::end(m_viewCameras), nullptr);
}

CInstance* CCameraManager::ScriptInstance()
{
    if (m_scriptInstance == nullptr) {
        m_scriptInstance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
        ObjectContainer_Add(m_scriptInstance);
        ScriptContext_Set(SCRIPT_CONTEXT_CAMERA, m_scriptInstance);
    }
    return m_scriptInstance;
}

void CCameraManager::CreateScriptInstance()
{
    ScriptInstance();
    ResolveViewCameras();
}

void CCameraManager::ResolveViewCameras()
{
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    const int32_t defaultSlot = FindIndex(m_defaultId);
    m_viewCameras[0] = defaultSlot >= 0 ? m_cameras[size_t(defaultSlot)].get() : nullptr;
    // Entry 0 belongs to the default camera, so view 0 goes to entry 1 and views past 7 get none.
    for (size_t view = 0; view < room->m_views.size() && view + 1 < kViewCameraEntries; ++view) {
        const int32_t slot = FindIndex(room->m_views[view].cameraId);
        m_viewCameras[view + 1] = slot >= 0 ? m_cameras[size_t(slot)].get() : nullptr;
    }
}

void CCameraManager::SetActiveCamera(int32_t id)
{
    m_active = GetCamera(id);
}

void CCameraManager::CreateDefaultCamera()
{
    m_defaultId = CreateCamera()->GetID();
}

bool CCameraManager::SetDefaultCameraId(int32_t id)
{
    if (GetCamera(id) == nullptr) return false;
    m_defaultId = id;
    return true;
}

void CCameraManager::SetFirstReusableSlotFromLastHit()
{
    // Relies on the last hit still being the last camera loaded, so it must run before other
    // lookups move it.
    m_firstReusable = m_lastHit;
}

CCamera* CCameraManager::ViewCameraEntry(int32_t entry) const
{
    return entry >= 0 && entry < kViewCameraEntries ? m_viewCameras[entry] : nullptr;
}

void CCameraManager::Install(SavedCameraTable&& table)
{
    for (int32_t slot = 0; slot < Capacity(); ++slot) DestroyCamera(slot);
    // The saved table's size first, so a game saved again writes the table it loaded.
    Grow(int32_t(table.cameras.size()));
    for (size_t slot = 0; slot < table.cameras.size(); ++slot) {
        if (table.cameras[slot] == nullptr) continue;
        // Read before the move, since the order of evaluating the two arguments is not fixed and
        // the pointer could already be empty.
        const int32_t id = table.cameras[slot]->GetID();
        AddCamera(std::move(table.cameras[slot]), id);
    }
    table.cameras.clear();
}

bool CCameraManager::Deserialise(IBuffer* buffer)
{
    SavedCameraTable table;
    // The section is read in full into a local table first, so a refusal leaves the live cameras
    // alone.
    if (!ReadSection(buffer, &table)) return false;
    Install(std::move(table));
    return true;
}

void CCameraManager::Reset()
{
    Clear();
    // Grow can only enlarge, so the table is emptied and given its single starting slot again.
    m_cameras.clear();
    m_cameras.resize(1);
    m_firstReusable = 0;
    m_defaultId = -1;
}

CCameraManager& CameraManager_Get()
{
    static CCameraManager s_manager;
    return s_manager;
}
