/*
 * Builds view, projection and rotation matrices and inverts matrices in place. The look-at builder
 * makes its axes with the vector helpers, while the three projection builders fall back to the
 * identity when a size, angle or aspect is zero or near equals far. All rely on the row-vector
 * convention, so the camera axes stand in columns and the perspective divisor comes from m[11].
 */
#include "gfx/Matrix.h"

#include <cmath>

namespace {

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// v must not have zero length: 0 / 0 would make its components NaN.
Vector3 Normalise(const Vector3& v)
{
    float length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

Matrix* Matrix_MultiplyInto(Matrix* out, const Matrix* a, const Matrix* b)
{
    Matrix_Multiply(out, a, b);
    return out;
}

// The inverse is the adjugate over the determinant. For a scale of (2, 2, 2), inv[0] is 2 x 2 x 1
// = 4 and the determinant 8, so m[0] becomes 4 / 8 = 0.5.
bool Matrix_Invert(Matrix* matrix)
{
    const float* m = matrix->m;
    // A separate array, because later cofactors still read the original elements.
    float inv[16];
    // Cofactors of the transpose, written out (the adjugate).
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];

    float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant == 0.0f) return false;
    float scale = 1.0f / determinant;
    for (int i = 0; i < 16; ++i) matrix->m[i] = inv[i] * scale;
    return true;
}

// z runs from eye to target, x is up cross z, y is z cross x. With eye (0, 0, -16000), target the
// origin and up (0, 1, 0) these are the plain axes and m[14] is 16000. eye and target must differ
// and up must not be parallel to z, or Normalise gets a zero vector.
void Matrix_BuildLookAt(Matrix* out, const Vector3& eye, const Vector3& target, const Vector3& up)
{
    Vector3 z = Normalise(Sub(target, eye));
    Vector3 x = Normalise(Cross(up, z));
    Vector3 y = Normalise(Cross(z, x));
    *out = Matrix{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
}

void Matrix_BuildOrtho(Matrix* out, float w, float h, float zn, float zf)
{
    if (w == 0.0f || h == 0.0f || zn == zf) {
        *out = Matrix_Identity();
        return;
    }
    *out = Matrix{};
    // w and h are full extents: with w = 640, x = 320 maps to 1. A negative h flips y.
    out->m[0] = 2.0f / w;
    out->m[5] = 2.0f / h;
    out->m[10] = 1.0f / (zf - zn);
    // Together with m[10] this makes depth (z - zn) / (zf - zn).
    out->m[14] = zn / (zn - zf);
    out->m[15] = 1.0f;
}

void Matrix_BuildPerspective(Matrix* out, float w, float h, float zn, float zf)
{
    if (w == 0.0f || h == 0.0f || zn == zf) {
        *out = Matrix_Identity();
        return;
    }
    *out = Matrix{};
    // w and h measure the view at the near plane: x = w / 2 at z = zn gives zn, which the divide
    // by z turns into 1.
    out->m[0] = 2.0f * zn / w;
    out->m[5] = 2.0f * zn / h;
    out->m[10] = zf / (zf - zn);
    // Hands z on as the divisor; m[15] stays 0 for the same reason.
    out->m[11] = 1.0f;
    out->m[14] = -zn * zf / (zf - zn);
}

void Matrix_BuildPerspectiveFov(Matrix* out, float fov, float aspect, float zn, float zf)
{
    if (fov == 0.0f || aspect == 0.0f || zn == zf) {
        *out = Matrix_Identity();
        return;
    }
    // fov is the full vertical angle in radians, unlike the degrees of Matrix_BuildRotationZ. A
    // right angle gives yScale 1, and with aspect 2 m[0] is then 0.5.
    float yScale = 1.0f / std::tan(fov / 2.0f);
    *out = Matrix{};
    out->m[0] = yScale / aspect;
    out->m[5] = yScale;
    out->m[10] = zf / (zf - zn);
    out->m[11] = 1.0f;
    out->m[14] = -zn * zf / (zf - zn);
}

void Matrix_BuildRotationZ(Matrix* out, float degrees)
{
    *out = Matrix_RotationZ(degrees);
}
