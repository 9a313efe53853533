#include "layer/Camera.h"

#include <cmath>
#include <cstring>

#include "layer/CameraManager.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kEyeDistance = 16000.0f;
constexpr float kDepthRange = 32000.0f;

} // namespace

void CCamera::RebuildMatrices()
{
    const float cx = m_viewX + m_viewWidth * 0.5f;
    const float cy = m_viewY + m_viewHeight * 0.5f;
    const float a = -m_angle * kDegreesToRadians;
    Matrix view;
    Matrix projection;
    Matrix_BuildLookAt(&view, {cx, cy, -kEyeDistance}, {cx, cy, 0.0f}, {std::sin(a), std::cos(a), 0.0f});
    Matrix_BuildOrtho(&projection, m_viewWidth, m_viewHeight, 0.0f, kDepthRange);
    Matrix_Multiply(&m_viewProjection, &view, &projection);
    m_inverseViewProjection = m_viewProjection;
    // A singular product (an empty rectangle) leaves the matrix itself, as its inverse would.
    Matrix_Invert(&m_inverseViewProjection);
    m_dirty = false;
}

void CCamera::Update()
{
    if (m_dirty) RebuildMatrices();
}

void CCamera::GetInverseViewProjection(float out[16]) const
{
    std::memcpy(out, m_inverseViewProjection.m, sizeof(m_inverseViewProjection.m));
}

void CCamera::GetViewProjection(float out[16]) const
{
    std::memcpy(out, m_viewProjection.m, sizeof(m_viewProjection.m));
}

CCameraManager::CCameraManager() = default;
CCameraManager::~CCameraManager() = default;

CCamera* CCameraManager::CreateCamera()
{
    size_t slot = 0;
    while (slot < m_cameras.size() && m_cameras[slot] != nullptr) ++slot;
    if (slot == m_cameras.size()) m_cameras.emplace_back();
    m_cameras[slot] = std::make_unique<CCamera>(int32_t(slot));
    return m_cameras[slot].get();
}

CCamera* CCameraManager::GetCamera(int32_t id) const
{
    if (id < 0 || size_t(id) >= m_cameras.size()) return nullptr;
    return m_cameras[size_t(id)].get();
}

void CCameraManager::Clear()
{
    m_cameras.clear();
}
