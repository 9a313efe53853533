/*
 * Keeps the matrices used for drawing and sends them to the bound shader when they change. A
 * setter flushes the vertex batch, stores its matrices, rebuilds the products and pushes all five;
 * GR_SetView2D derives view and projection from a 2D rectangle and takes the same path. Beside
 * this runs the cull state: setting a rectangle marks the world one stale, and GR_CullRect_Update
 * recomputes it through the inverse world matrix. GR_GetWorldCullRect returns the last computed
 * rectangle, so the update must come first.
 */
#include "gfx/MatrixStore.h"

#include "gfx/GraphicsDevice.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"

#include <algorithm>
#include <cmath>

namespace {

Matrix s_store[kMatrixSlots] = {};
View2D s_view2D = {};
CullRect s_viewCull = {};
CullRect s_worldCull = {};
bool s_cullStale = true;

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The slots lie back to back, so one write of 5 x 64 = 320 bytes covers them. A shader without a
// matrices uniform has handle -1, and the write is refused.
void PushMatricesToShader()
{
    // The bound shader, even under a postponed reset: a set of it that cancels the reset finds
    // its matrices current, and the reset, once run, sends nothing.
    if (NativeShader* bound = Shader_GetBound())
        Shader_SetUniformData(bound, Shader_GetCurrentMatricesUniform(), &s_store[0].m[0], kMatrixSlots * 64);
    g_DeviceDirty |= kDirtyMatrices;
}

void RecomputeWorldView()
{
    Matrix_Multiply(&s_store[eMatrixWorldView], &s_store[eMatrixWorld], &s_store[eMatrixView]);
}

// Reads slot 3, so RecomputeWorldView must already have run if world or view changed.
void RecomputeWorldViewProjection()
{
    Matrix_Multiply(&s_store[eMatrixWorldViewProjection], &s_store[eMatrixWorldView], &s_store[eMatrixProjection]);
}

} // namespace

void GR_SetMatrix(int slot, const Matrix* matrix)
{
    if (!GR_D3D_Device || !matrix || slot < eMatrixView || slot > eMatrixWorld) return;
    GR_VB_Flush();
    s_store[slot] = *matrix;
    RecomputeWorldView();
    RecomputeWorldViewProjection();
    PushMatricesToShader();
}

// GR_SetMatrix alone leaves the world cull rectangle as last computed; this one has the next
// update redo it.
void GR_SetMatrixAndInvalidate(int slot, const Matrix* matrix)
{
    GR_SetMatrix(slot, matrix);
    GR_CullRect_Invalidate();
}

void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection)
{
    if (!GR_D3D_Device) return;
    GR_VB_Flush();
    if (world) s_store[eMatrixWorld] = *world;
    if (view) s_store[eMatrixView] = *view;
    if (projection) s_store[eMatrixProjection] = *projection;
    if (world || view) RecomputeWorldView();
    RecomputeWorldViewProjection();
    PushMatricesToShader();
}

void GR_GetMatrix(int slot, Matrix* out)
{
    if (out && slot >= 0 && slot < kMatrixSlots) *out = s_store[slot];
}

const Matrix* GR_GetMatrixStore()
{
    return s_store;
}

void GR_SetView2D(float x, float y, float w, float h, float angle)
{
    s_view2D = View2D{x, y, w, h, angle};
    GR_SetCullRect(x, y, w, h, angle);
    float radians = -angle * kDegreesToRadians;
    // The camera looks along +z at the middle of the view, so the angle turns the view about its
    // centre. From z = -16000, near 1 and far 32000 cover world z from -15999 to 16000.
    Vector3 eye{x + w / 2, y + h / 2, -16000.0f};
    Vector3 target{x + w / 2, y + h / 2, 0.0f};
    Vector3 up{std::sin(radians), std::cos(radians), 0.0f};
    Matrix view;
    Matrix projection;
    Matrix_BuildLookAt(&view, eye, target, up);
    // A negative height makes y grow downwards on screen.
    Matrix_BuildOrtho(&projection, w, -h, 1.0f, 32000.0f);
    GR_SetMatrices(nullptr, &view, &projection);
}

void GR_SetCurrentView2D(float x, float y, float w, float h, float angle)
{
    s_view2D = View2D{x, y, w, h, angle};
}

View2D GR_GetView2D()
{
    return s_view2D;
}

void GR_SetCullRect(float x, float y, float w, float h, float angle)
{
    if (std::fabs(angle) < 0.001f) {
        s_viewCull = CullRect{x - 0.999f, y - 0.999f, x + w + 0.999f, y + h + 0.999f};
    } else {
        // Bounding box of the turned rectangle, as half extents about its centre: 640 x 480 at 90
        // degrees gives bw = 240 and bh = 320. The absolute values make it hold in every quadrant.
        float s = std::fabs(std::sin(angle * kDegreesToRadians));
        float c = std::fabs(std::cos(angle * kDegreesToRadians));
        float bw = (c * w + s * h) / 2;
        float bh = (s * w + c * h) / 2;
        s_viewCull = CullRect{x + w / 2 - bw, y + h / 2 - bh, x + w / 2 + bw, y + h / 2 + bh};
    }
    s_cullStale = true;
}

void GR_CullRect_Invalidate()
{
    s_cullStale = true;
}

void GR_CullRect_Update()
{
    if (!s_cullStale) return;
    Matrix inverse = s_store[eMatrixWorld];
    // A singular world matrix leaves the copy as the world matrix itself.
    Matrix_Invert(&inverse);
    const float* m = inverse.m;
    const float corners[4][2] = {{s_viewCull.left, s_viewCull.top},
                                 {s_viewCull.right, s_viewCull.top},
                                 {s_viewCull.left, s_viewCull.bottom},
                                 {s_viewCull.right, s_viewCull.bottom}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        // For a view of 640 x 480 at the origin, unturned, and a world matrix that moves x by 100,
        // left is trunc(-0.999 - 100) = -100 and right is trunc(640.999 - 100) = 540.
        float x = std::trunc(corners[i][0] * m[0] + corners[i][1] * m[4] + m[12]);
        float y = std::trunc(corners[i][0] * m[1] + corners[i][1] * m[5] + m[13]);
        // The first corner seeds the bounds, since starting from 0 would stretch the rectangle to
        // the origin. A turning or mirroring world matrix reorders the corners, hence min and max
        // on each.
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    s_worldCull = CullRect{minX, minY, maxX, maxY};
    s_cullStale = false;
}

CullRect GR_GetViewCullRect()
{
    return s_viewCull;
}

CullRect GR_GetWorldCullRect()
{
    return s_worldCull;
}

void GR_MatrixStore_Reset()
{
    for (Matrix& matrix : s_store) matrix = Matrix{};
    s_view2D = {};
    s_viewCull = s_worldCull = {};
    s_cullStale = true;
}

namespace {
constexpr int kClipSpaceSlots[3] = {eMatrixWorld, eMatrixView, eMatrixProjection};
} // namespace

// Setting one of these slots changes no other but the two products, so each can be saved just
// before it is replaced.
ClipSpaceMatrices::ClipSpaceMatrices()
{
    const Matrix identity = Matrix_Identity();
    for (int i = 0; i < 3; ++i) {
        GR_GetMatrix(kClipSpaceSlots[i], &m_saved[i]);
        GR_SetMatrixAndInvalidate(kClipSpaceSlots[i], &identity);
    }
}

ClipSpaceMatrices::~ClipSpaceMatrices()
{
    // The last call rebuilds both products from the three restored matrices.
    for (int i = 0; i < 3; ++i) GR_SetMatrixAndInvalidate(kClipSpaceSlots[i], &m_saved[i]);
}
