/*
 * Turns a view rectangle, or matrices set directly, into what the device draws with. Update runs
 * the camera's update script or else follows the target, then rebuilds the matrices if they are
 * marked dirty; Apply derives a rectangle back from the matrices and hands both to the device.
 * SetViewMat and SetProjMat keep the combined matrix and the inverses in step. Scripts can destroy
 * the camera that runs them, so its id and serial are checked before it is used again. Serialise
 * and Deserialise share one fixed field order.
 */
#include "layer/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Convert.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/OwnedValue.h"
#include "gfx/MatrixStore.h"
#include "layer/CameraManager.h"
#include "layer/ScriptReference.h"
#include "runner/data/SaveValues.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/Script.h"

// Following works in f32 throughout, as the view rectangle is stored: a view that follows a
// target lands on the same whole numbers on every machine.

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Half the depth range, so an orthographic view covers z from -16000 to 16000 around the room
// plane.
constexpr float kEyeDistance = 16000.0f;
constexpr float kDepthRange = 32000.0f;
constexpr float kTwoPi = 6.2831855f;
// Render targets have their origin at the upper left (clip control), so the projection handed
// to the device flips y; a back end with the lower-left origin would say -1 here.
constexpr int kRenderTargetOrientation = 1;
// Targets from here up are instance ids, smaller ones object indices: 100005 is looked up as an
// instance, 7 as an object.
constexpr int32_t kFirstInstanceId = 100000;
constexpr uint32_t kNotATarget = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

// Never handed out twice, so a new camera that takes over an old id can be told from the one
// before.
uint64_t s_nextSerial = 1;

Matrix Inverse(const Matrix& m)
{
    Matrix inverse = m;
    Matrix_Invert(&inverse); // a singular matrix stays as it is
    return inverse;
}

bool IsMethodValue(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.AsObject() != nullptr && Object_IsMethod(value.AsObject());
}

CInstance* LiveTarget(CInstance* instance)
{
    return instance != nullptr && (instance->m_instanceFlags & kNotATarget) == 0 ? instance : nullptr;
}

// An instance id, or the first live instance of an object.
CInstance* FindTarget(int32_t target)
{
    if (target >= kFirstInstanceId) return LiveTarget(FindInstanceById(target));
    CObject* object = Object_Find(target);
    if (object == nullptr) return nullptr;
    for (CInstance* instance : object->m_ownInstances)
        if (LiveTarget(instance) != nullptr) return instance;
    return nullptr;
}

// One axis of following: where the view starts so the target keeps its border.
float FollowAxis(float at, float size, float half, float target, float border)
{
    // Borders that fill the view leave no free zone, so the target is centred. Otherwise, with at
    // 100, size 320 and border 32, a target at 120 moves the view to 88, one at 400 moves it to
    // 112, and one at 200 leaves it at 100.
    if (2.0f * border >= size) return target - half;
    if (at > target - border) return target - border;
    if (target + border > at + size) return target + border - size;
    return at;
}

// Into the room; a view larger than the room ends at a negative coordinate.
float KeepInRoom(float at, float size, bool haveRoom, float roomSize)
{
    // The order decides the oversized case: a view of 320 in a room of 200 is first raised to 0,
    // then set to 200 - 320 = -120.
    at = std::max(0.0f, at);
    if (haveRoom && at + size > roomSize) at = roomSize - size;
    return at;
}

float LimitSpeed(float from, float to, float speed)
{
    // A negative speed means no limit, while 0 holds the view still. From 100 towards 150 at speed
    // 4 gives 104. When the first test shortens the move, the target stays on the same side, so
    // the second does not fire.
    if (speed < 0.0f) return to;
    if (from > to && from - to > speed) to = from - speed;
    if (to > from && to - from > speed) to = from + speed;
    return to;
}

float Distance(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float squared = dx * dx + dy * dy;
    // The comparison is false for NaN as well, which then gives 0.
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// A clip-space point through m as a point with w = 1, not divided by w.
void Transform(const Matrix& m, float x, float y, float* outX, float* outY)
{
    *outX = x * m.m[0] + y * m.m[4] + m.m[12];
    *outY = x * m.m[1] + y * m.m[5] + m.m[13];
}

void SaveMatrix(IBuffer& buffer, const Matrix& m)
{
    for (float value : m.m) Save_WriteF32(buffer, value);
}

void ReadMatrix(IBuffer& buffer, Matrix* m)
{
    for (float& value : m->m) value = Save_ReadF32(buffer);
}

// A method is not saved: it loads as no script.
int32_t SavedScript(const RValue& value)
{
    return IsMethodValue(value) ? -1 : RValue_ToInt32(&value);
}

void MakeScript(RValue* slot, int32_t index)
{
    // The old value is released first, since the slot may hold a method.
    RValue_Free(slot);
    RValue_MakeReal(slot, index);
}

// event_object for the length of a camera script, put back however the script ends.
class EventObjectScope {
public:
    // The previous value is kept in the scope itself, so it can be put back after the camera is
    // gone.
    explicit EventObjectScope(int32_t object) : m_saved(g_EventObject) { g_EventObject = object; }
    ~EventObjectScope() { g_EventObject = m_saved; }
    EventObjectScope(const EventObjectScope&) = delete;
    EventObjectScope& operator=(const EventObjectScope&) = delete;

private:
    int32_t m_saved;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Camera_GCProxy

Camera_GCProxy::Camera_GCProxy(CCamera* camera) : m_camera(camera)
{}

// The script values live in the camera, not in a collected object, so the proxy marks them on its
// behalf; without this a method held only by a camera could be collected. After the camera's
// destructor the pointer is null and there is nothing left to mark.
bool Camera_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    if (m_camera != nullptr) {
        GC_MarkValue(&m_camera->GetBeginScript(), this);
        GC_MarkValue(&m_camera->GetEndScript(), this);
        GC_MarkValue(&m_camera->GetUpdateScript(), this);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CCamera

CCamera::CCamera()
    : m_projection(Matrix_Identity()), m_view(Matrix_Identity()), m_viewProjection(Matrix_Identity()),
      m_inverseProjection(Matrix_Identity()), m_inverseView(Matrix_Identity()),
      m_inverseViewProjection(Matrix_Identity()), m_serial(s_nextSerial++)
{
    // -1 is the number RunScript takes as no script.
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) RValue_MakeReal(script, -1.0);
}

CCamera::~CCamera()
{
    if (m_proxy != nullptr) {
        // The link is cut before the proxy is given up, so a later mark cannot reach into a dead
        // camera.
        m_proxy->m_camera = nullptr;
        ObjectContainer_Remove(m_proxy);
        m_proxy = nullptr;
    }
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Free(script);
        RValue_MakeUndefined(script);
    }
}

void CCamera::BuildOrtho(float cx, float cy)
{
    const float a = -m_angle * kDegreesToRadians;
    Matrix view;
    Matrix projection;
    // The up vector carries the rotation: angle 0 gives (0, 1, 0) and angle 90 gives (-1, 0, 0).
    // The camera looks along z at the centre of the view.
    Matrix_BuildLookAt(&view, {cx, cy, -kEyeDistance}, {cx, cy, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
    Matrix_BuildOrtho(&projection, m_viewWidth, m_viewHeight, 0.0f, kDepthRange);
    SetViewMat(view);
    // Until this call the combined matrix pairs the new view with the old projection; setting the
    // projection recomputes it from both.
    SetProjMat(projection);
    m_dirty = false;
}

void CCamera::BuildPerspective(float cx, float cy)
{
    // With an empty width both matrices stay the identity.
    Matrix view = Matrix_Identity();
    Matrix projection = Matrix_Identity();
    // The eye stands a view width away: an empty width has no eye and no frustum, and its
    // matrices would be infinities all the way to the cull rectangle.
    if (m_viewWidth != 0.0f) {
        const float a = -m_angle * kDegreesToRadians;
        // At this distance the frustum covers the view rectangle on the room plane. For 320 by 180
        // the near plane at 1 is 1 by 0.5625, which grows to 320 by 180 at distance 320.
        Matrix_BuildLookAt(&view, {cx, cy, -m_viewWidth}, {cx, cy, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
        // The negative height turns y downwards.
        Matrix_BuildPerspective(&projection, 1.0f, -m_viewHeight / m_viewWidth, 1.0f, kDepthRange);
    }
    SetViewMat(view);
    SetProjMat(projection);
    m_dirty = false;
}

void CCamera::RebuildMatrices()
{
    const float cx = m_viewX + m_viewWidth * 0.5f;
    const float cy = m_viewY + m_viewHeight * 0.5f;
    // Element 11 feeds z into w and is zero without perspective, so a rebuild keeps the kind of
    // projection the camera already has.
    if (m_projection.m[11] == 0.0f)
        BuildOrtho(cx, cy);
    else
        BuildPerspective(cx, cy);
}

bool CCamera::Update()
{
    // Copied before the script runs, because the members cannot be read once it has destroyed the
    // camera.
    const int32_t id = m_id;
    const uint64_t serial = m_serial;
    const bool ran = RunScript(m_updateScript);
    // The id alone is not enough: the script may destroy the camera and create another under the
    // same id, and only the serial differs then. False tells the caller that this camera is gone.
    if (ran && !CameraManager_Get().IsSame(id, serial)) return false;
    // An update script replaces following altogether.
    if (!ran) Follow();
    if (m_dirty) RebuildMatrices();
    return true;
}

void CCamera::Follow()
{
    if (m_target < 0) return;
    CInstance* instance = FindTarget(m_target);
    if (instance == nullptr) return;
    const float x = m_viewX;
    const float y = m_viewY;
    float w = m_viewWidth;
    float h = m_viewHeight;
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) {
        BoundingBox_Compute(instance);
        w = m_viewWidth;
        h = m_viewHeight;
    }
    // Whole coordinates, rounded down on both sides of zero: -0.5 becomes -1.
    const float ix = std::floor(instance->m_x);
    const float iy = std::floor(instance->m_y);
    float nx = FollowAxis(x, w, hw, ix, m_borderX);
    float ny = FollowAxis(y, h, hh, iy, m_borderY);
    const CRoom* room = Run_Room;
    // Without a room only the lower bound of 0 applies.
    nx = KeepInRoom(nx, w, room != nullptr, room != nullptr ? float(room->m_width) : 0.0f);
    ny = KeepInRoom(ny, h, room != nullptr, room != nullptr ? float(room->m_height) : 0.0f);
    // The speed limit comes last and starts from the old position, so a view outside the room
    // returns gradually: from -100 towards 0 at speed 4 it reaches -96.
    nx = LimitSpeed(x, nx, m_speedX);
    ny = LimitSpeed(y, ny, m_speedY);
    m_viewX = nx;
    m_viewY = ny;
    // Rebuilds even when the view has not moved, which also clears the dirty mark.
    if (m_projection.m[11] == 0.0f)
        BuildOrtho(nx + hw, ny + hh);
    else
        BuildPerspective(nx + hw, ny + hh);
}

CameraViewRect CCamera::ViewRect() const
{
    // A perspective view has no single rectangle in the room, so the whole room stands for it, or
    // a unit square without a room.
    if (m_projection.m[11] != 0.0f) {
        const CRoom* room = Run_Room;
        if (room == nullptr) return {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
        return {0.0f, 0.0f, float(room->m_width), float(room->m_height), 0.0f};
    }
    float left[2], right[2], bottom[2], top[2];
    // The midpoints of the four clip-space edges are taken back into the room. Distances between
    // opposite ones give the size even for a turned view, where plain coordinate differences would
    // not.
    Transform(m_inverseViewProjection, -1.0f, 0.0f, &left[0], &left[1]);
    Transform(m_inverseViewProjection, 1.0f, 0.0f, &right[0], &right[1]);
    Transform(m_inverseViewProjection, 0.0f, -1.0f, &bottom[0], &bottom[1]);
    Transform(m_inverseViewProjection, 0.0f, 1.0f, &top[0], &top[1]);
    CameraViewRect rect;
    rect.width = Distance(left[0], left[1], right[0], right[1]);
    rect.height = Distance(bottom[0], bottom[1], top[0], top[1]);
    // The translation of the inverse view is the eye, which stands over the centre. With the eye
    // at x = 260 and a width of 320 the rectangle starts at 100, the corner before any turn.
    rect.x = m_inverseView.m[12] - rect.width * 0.5f;
    rect.y = m_inverseView.m[13] - rect.height * 0.5f;
    // The angle of the clip-space y axis in the room, measured from the room's y axis.
    float dx = top[0] - bottom[0];
    float dy = top[1] - bottom[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
    }
    // Rounding can leave dy slightly past 1, where acos gives NaN.
    float angle = std::acos(std::clamp(dy, -1.0f, 1.0f));
    // acos covers only half a turn, and the sign of dx picks the other half: dx = -1 and dy = 0
    // give 90 degrees, corrected to 270.
    if (dx < 0.0f) angle = kTwoPi - angle;
    rect.angle = angle / kTwoPi * 360.0f;
    return rect;
}

Matrix CCamera::DeviceProjection() const
{
    if (kRenderTargetOrientation == -1) return m_projection;
    Matrix flip = Matrix_Identity();
    flip.m[5] = -1.0f;
    Matrix projection;
    // The flip is applied after the projection and only to the returned copy. m_projection stays
    // unflipped, and so do the combined matrix and inverses that ViewRect uses.
    Matrix_Multiply(&projection, &m_projection, &flip);
    return projection;
}

void CCamera::Apply()
{
    // Has to come first, since the rectangle below is derived from the matrices.
    if (m_dirty) RebuildMatrices();
    const CameraViewRect rect = ViewRect();
    GR_SetCurrentView2D(rect.x, rect.y, rect.width, rect.height, rect.angle);
    GR_SetCullRect(rect.x, rect.y, rect.width, rect.height, rect.angle);
    const Matrix projection = DeviceProjection();
    GR_SetMatrices(nullptr, &m_view, &projection);
}

void CCamera::SetViewMat(const Matrix& m)
{
    // The view numbers such as m_viewX are not changed here, so a later rebuild replaces a matrix
    // set directly. The combined matrix must be refreshed before its inverse is taken.
    m_view = m;
    m_inverseView = Inverse(m_view);
    Matrix_Multiply(&m_viewProjection, &m_view, &m_projection);
    m_inverseViewProjection = Inverse(m_viewProjection);
    UpdateIs2D();
}

void CCamera::SetProjMat(const Matrix& m)
{
    m_projection = m;
    m_inverseProjection = Inverse(m_projection);
    Matrix_Multiply(&m_viewProjection, &m_view, &m_projection);
    m_inverseViewProjection = Inverse(m_viewProjection);
    UpdateIs2D();
}

// Depends on both matrices, so each setter calls it.
void CCamera::UpdateIs2D()
{
    // No perspective, no skew of the projection, no tilt of the view: a turn about z stays 2D.
    const float* p = m_projection.m;
    const float* v = m_view.m;
    m_is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
             p[6] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

void CCamera::GetInverseViewProjection(float out[16]) const
{
    std::memcpy(out, m_inverseViewProjection.m, sizeof m_inverseViewProjection.m);
}

void CCamera::GetViewProjection(float out[16]) const
{
    std::memcpy(out, m_viewProjection.m, sizeof m_viewProjection.m);
}

void CCamera::StoreScript(RValue* slot, const RValue& value, const char* name)
{
    // A refused value leaves the slot's earlier script in place.
    if (!CheckScriptReference(value, name)) return;
    // Made on the first method only, as plain script numbers need no marking. It must exist before
    // the copy below, which runs with it as the parent, and it then stays until the camera is
    // destroyed.
    if (IsMethodValue(value) && m_proxy == nullptr) m_proxy = new Camera_GCProxy(this);
    GCParentScope parent(m_proxy);
    RValue_Copy(slot, &value);
}

void CCamera::SetBeginScript(const RValue& value, const char* name)
{
    StoreScript(&m_beginScript, value, name);
}

void CCamera::SetEndScript(const RValue& value, const char* name)
{
    StoreScript(&m_endScript, value, name);
}

void CCamera::SetUpdateScript(const RValue& value, const char* name)
{
    StoreScript(&m_updateScript, value, name);
}

bool CCamera::RunBeginScript()
{
    return RunScript(m_beginScript);
}

bool CCamera::RunEndScript()
{
    return RunScript(m_endScript);
}

// Returns whether a script ran. After true the camera may no longer exist, so a caller must check
// before touching it, as Update does; this function reads no member after the call.
bool CCamera::RunScript(const RValue& value)
{
    // The script may destroy this camera and with it the value: run a copy.
    const OwnedValue script(&value);
    const EventObjectScope eventObject(m_id);
    OwnedValue result;
    // Methods are tested first, because the path below reads the value as a script number.
    if (IsMethodValue(*script.get())) {
        CallMethodIfFunction(CameraManager_Get().ScriptInstance(), result.get(), script.get(), 0, nullptr);
        return true;
    }
    const int32_t index = RValue_ToInt32(script.get());
    if (index == -1) return false;
    CInstance* instance = CameraManager_Get().ScriptInstance();
    Script_Perform(index, instance, instance, 0, result.get(), nullptr);
    return true;
}

void CCamera::CopyViewFrom(const CCamera& other)
{
    // Matrices are copied as they stand, without a rebuild. Target, speeds, borders and scripts
    // remain this camera's own.
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_viewProjection = other.m_viewProjection;
    m_inverseProjection = other.m_inverseProjection;
    m_inverseView = other.m_inverseView;
    m_inverseViewProjection = other.m_inverseViewProjection;
    m_viewX = other.m_viewX;
    m_viewY = other.m_viewY;
    m_viewWidth = other.m_viewWidth;
    m_viewHeight = other.m_viewHeight;
    m_angle = other.m_angle;
}

void CCamera::Serialise(IBuffer& buffer) const
{
    // The serial is not saved; a loaded camera keeps the one its constructor gave it.
    Save_WriteS32(buffer, m_id);
    for (const Matrix* m :
         {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView, &m_inverseViewProjection})
        SaveMatrix(buffer, *m);
    for (float value : {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        Save_WriteF32(buffer, value);
    Save_WriteS32(buffer, m_target);
    for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript})
        Save_WriteS32(buffer, SavedScript(*script));
    Save_WriteS32(buffer, m_is2D ? 1 : 0);
    // Saved so that a rebuild still pending at the time of saving happens after loading.
    Save_WriteS32(buffer, m_dirty ? 1 : 0);
}

void CCamera::Deserialise(IBuffer& buffer)
{
    m_id = Save_ReadS32(buffer);
    // Read straight into the members, not through the setters, so the combined matrix and inverses
    // come from the save too. The order must match Serialise.
    for (Matrix* m :
         {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView, &m_inverseViewProjection})
        ReadMatrix(buffer, m);
    for (float* value :
         {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX, &m_borderY, &m_angle})
        *value = Save_ReadF32(buffer);
    m_target = Save_ReadS32(buffer);
    // Each slot's old script is released before the saved number replaces it, and a method, saved
    // as -1, comes back as no script.
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) MakeScript(script, Save_ReadS32(buffer));
    m_is2D = Save_ReadBool(buffer);
    m_dirty = Save_ReadBool(buffer);
}
