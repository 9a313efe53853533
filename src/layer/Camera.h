#pragma once
// A camera as the world model uses it: a view rectangle and angle in room space and the matrices
// built from it; the table that names cameras by id is CCameraManager (runner/CameraManager.h).
// A stand-in until the cameras arrive with layers: orthographic cameras only, no update scripts
// or target following, no built-ins.
//
// Invariant: a camera's id is its slot in the table.

#include <cstdint>

#include "gfx/Matrix.h"

class CCamera {
public:
    explicit CCamera(int32_t id) : m_id(id) {}

    int32_t GetID() const { return m_id; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetAngle() const { return m_angle; }
    // The setters leave the dirty flag alone; whoever moves the camera marks it.
    void SetViewX(float value) { m_viewX = value; }
    void SetViewY(float value) { m_viewY = value; }
    void SetViewWidth(float value) { m_viewWidth = value; }
    void SetViewHeight(float value) { m_viewHeight = value; }
    void SetAngle(float value) { m_angle = value; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool IsDirty() const { return m_dirty; }

    // Rebuilds the matrices around the centre of the view rectangle and clears dirty.
    void RebuildMatrices();
    // Rebuilds when dirty.
    void Update();
    // Rows 0 and 1: the room-space images of the clip-space x and y axes; row 3: of the origin.
    void GetInverseViewProjection(float out[16]) const;
    // Room space to clip space.
    void GetViewProjection(float out[16]) const;

private:
    int32_t m_id;
    float m_viewX = 0.0f;
    float m_viewY = 0.0f;
    float m_viewWidth = 0.0f;
    float m_viewHeight = 0.0f;
    float m_angle = 0.0f;
    bool m_dirty = false;
    Matrix m_viewProjection = Matrix_Identity();
    Matrix m_inverseViewProjection = Matrix_Identity();
};
