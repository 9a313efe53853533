#pragma once
// CCamera: the camera of one view (a view rectangle and angle in room space, the parameters for
// following an instance, three script hooks and the six matrices the graphics layer draws the
// view with), and Camera_GCProxy, through which the collector sees its script values.
//
// Matrices are 4 x 4 floats, row-major, points as row vectors (gfx/Matrix.h); the combined
// matrix is V x P.
//
// Invariants:
// - The id is the camera's slot in the camera table (CCameraManager); -1 until it is placed.
// - The three inverses, the view-projection and is-2D always follow V and P: every change of V
//   or P goes through SetViewMat or SetProjMat. A singular matrix has itself as its inverse.
// - dirty is set only by the position, size and angle built-ins (the field setters below leave
//   it alone) and cleared by every rebuild. Whether a rebuild is orthographic or perspective
//   is decided by P[2][3] (0: orthographic).
// - A script field holds a number (a script index; -1 none) or a method value; a method keeps
//   the proxy in being, and the proxy is in the root container while the camera lives.
// - The serial is unique for the process, so whoever ran a script on a camera can tell whether
//   the camera that now holds its id is still the same one.

#include <cstdint>

#include "core/GCProxy.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "gfx/Matrix.h"

class CCamera;
class IBuffer;

// The collector's view of a camera: marking it marks the script values.
class Camera_GCProxy : public GCProxy {
public:
    explicit Camera_GCProxy(CCamera* camera);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    CCamera* m_camera; // null once the camera has let it go
};

// The view rectangle and angle that culling uses, in room space.
struct CameraViewRect {
    float x, y, width, height, angle;
};

class CCamera {
public:
    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // V and P looked at the centre, then dirty cleared.
    void BuildOrtho(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Around the centre of the view rectangle; perspective when P[2][3] is not 0.
    void RebuildMatrices();
    // The update script, or else following the target; then a rebuild when dirty. False when
    // the update script destroyed the camera: it is gone and must not be touched.
    bool Update();
    // Rebuilds when dirty; the cull rectangle and the device's view and projection.
    void Apply();
    // The rectangle Apply culls by, from the current matrices (and the current room's size
    // under a perspective projection).
    CameraViewRect ViewRect() const;
    // P as the device takes it: y flipped for the upper-left origin of render targets.
    Matrix DeviceProjection() const;

    void SetViewMat(const Matrix& m);
    void SetProjMat(const Matrix& m);
    void UpdateIs2D();
    const Matrix& GetViewMat() const { return m_view; }
    const Matrix& GetProjMat() const { return m_projection; }
    const Matrix& GetViewProjMat() const { return m_viewProjection; }
    const Matrix& GetInverseView() const { return m_inverseView; }
    // Rows 0 and 1: the room-space images of the clip-space x and y axes; row 3: of the origin.
    void GetInverseViewProjection(float out[16]) const;
    void GetViewProjection(float out[16]) const;

    int32_t GetID() const { return m_id; }
    uint64_t Serial() const { return m_serial; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetSpeedX() const { return m_speedX; }
    float GetSpeedY() const { return m_speedY; }
    float GetBorderX() const { return m_borderX; }
    float GetBorderY() const { return m_borderY; }
    float GetAngle() const { return m_angle; }
    int32_t GetTarget() const { return m_target; }
    bool Is2D() const { return m_is2D; }
    bool IsDirty() const { return m_dirty; }
    bool IsRoomCopy() const { return m_roomCopy; }
    bool IsKept() const { return m_keep; }
    const RValue& GetBeginScript() const { return m_beginScript; }
    const RValue& GetEndScript() const { return m_endScript; }
    const RValue& GetUpdateScript() const { return m_updateScript; }

    void SetID(int32_t id) { m_id = id; }
    void SetViewX(float value) { m_viewX = value; }
    void SetViewY(float value) { m_viewY = value; }
    void SetViewWidth(float value) { m_viewWidth = value; }
    void SetViewHeight(float value) { m_viewHeight = value; }
    void SetSpeed(float x, float y) { m_speedX = x, m_speedY = y; }
    void SetBorder(float x, float y) { m_borderX = x, m_borderY = y; }
    void SetAngle(float value) { m_angle = value; }
    void SetTarget(int32_t target) { m_target = target; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    void SetRoomCopy(bool copy) { m_roomCopy = copy; }
    void SetKeep(bool keep) { m_keep = keep; }

    // Checked as CheckScriptReference does, with the built-in's name, then stored.
    void SetBeginScript(const RValue& value, const char* name = "camera_set_begin_script");
    void SetEndScript(const RValue& value, const char* name = "camera_set_end_script");
    void SetUpdateScript(const RValue& value, const char* name = "camera_set_update_script");

    // The begin or end script; the camera may be gone afterwards (look it up again by id).
    bool RunBeginScript();
    bool RunEndScript();
    // Runs one script value on the camera table's script instance with event_object set to the
    // camera's id; false only when the value is the number -1. Touches nothing of the camera
    // once the script has started.
    bool RunScript(const RValue& value);

    // The six matrices, the rectangle and the angle of another camera.
    void CopyViewFrom(const CCamera& other);

    // One camera record of the saved game (448 bytes).
    void Serialise(IBuffer& buffer) const;
    void Deserialise(IBuffer& buffer);

    Camera_GCProxy* Proxy() const { return m_proxy; }

private:
    void StoreScript(RValue* slot, const RValue& value, const char* name);
    void Follow();

    Camera_GCProxy* m_proxy = nullptr;
    Matrix m_projection;
    Matrix m_view;
    Matrix m_viewProjection;
    Matrix m_inverseProjection;
    Matrix m_inverseView;
    Matrix m_inverseViewProjection;
    float m_viewX = 0.0f;
    float m_viewY = 0.0f;
    float m_viewWidth = 0.0f;
    float m_viewHeight = 0.0f;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    float m_borderX = 0.0f;
    float m_borderY = 0.0f;
    float m_angle = 0.0f;
    int32_t m_target = -1;
    int32_t m_id = -1;
    RValue m_beginScript;
    RValue m_endScript;
    RValue m_updateScript;
    bool m_is2D = true;
    bool m_dirty = false;
    bool m_roomCopy = false;
    bool m_keep = false;
    uint64_t m_serial;
};
