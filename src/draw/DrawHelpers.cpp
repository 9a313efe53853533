/*
 * Clamps 2D depths and builds the matrices that show a rectangle of the 2D plane.
 * Graphics_BuildView2D only computes them; Graphics_SetView2D also installs them and records the
 * matching projection state, using the same near and far planes for both.
 */
#include "draw/DrawHelpers.h"

#include <algorithm>
#include <cmath>

#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/ViewState.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kEyeDepth = -16000.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 32000.0f;

} // namespace

float ClampDepth(float depth)
{
    return std::clamp(depth, DRAW_DEPTH_MIN, DRAW_DEPTH_MAX);
}

void Graphics_SetDrawDepth(float depth)
{
    GR_SetDrawDepth(ClampDepth(depth));
}

void Graphics_BuildView2D(float x, float y, float width, float height, float angle, int flip, Matrix* view,
                          Matrix* projection)
{
    // The up vector turns against the angle: 0 gives (0, 1, 0), 90 gives (-1, 0, 0).
    const float a = -angle * kPi / 180.0f;
    // Eye and target share the rectangle's centre, so the view turns about its middle.
    const float cx = x + width * 0.5f;
    const float cy = y + height * 0.5f;
    Matrix_BuildLookAt(view, Vector3{cx, cy, kEyeDepth}, Vector3{cx, cy, 0.0f},
                       Vector3{std::sin(a), std::cos(a), 0.0f});
    // Flip 1 makes the height negative and so mirrors y; flip -1 undoes that.
    Matrix_BuildOrtho(projection, width, -height * float(flip), kNear, kFar);
}

void Graphics_SetView2D(float x, float y, float width, float height, float angle)
{
    Matrix view;
    Matrix projection;
    // The flip factor is read now, so the target must already be bound.
    Graphics_BuildView2D(x, y, width, height, angle, GR_GetFlipFactor(), &view, &projection);
    GR_SetMatrixAndInvalidate(eMatrixView, &view);
    GR_SetMatrixAndInvalidate(eMatrixProjection, &projection);
    GR_SetProjectionState(ProjectionState{true, kNear, kFar});
    g_DeviceDirty |= kDirtyMatrices;
}
