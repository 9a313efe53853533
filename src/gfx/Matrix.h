#pragma once
// Matrix: 4 x 4 float matrices in rows and the helpers that build and combine them.
//
// Element (row r, column c) is m[4r + c]. Points are row vectors, p' = p x M, so the
// translation sits in m[12..14] and A x B applies A first. Projections are left-handed with
// depth 0 at the near plane and 1 at the far plane.

#include <cmath>

struct Matrix {
    float m[16];
};

struct Vector3 {
    float x, y, z;
};

// The small builders and the product are inline: the matrices a caller builds and multiplies
// then stay in registers. Out of line, each product loaded as whole rows what had just been stored
// field by field, and waited on every such load.
inline Matrix Matrix_Identity()
{
    return Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

// out = a x b; out may be a or b. Each element sums its four products from 0 in order k = 0..3; a
// row is summed as four lanes at once, which the compiler turns into vector multiplies and adds
// with the same rounding per element.
inline void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b)
{
    Matrix product;
    for (int r = 0; r < 4; ++r) {
        float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const float factor = a->m[4 * r + k];
            for (int c = 0; c < 4; ++c) row[c] += factor * b->m[4 * k + c];
        }
        for (int c = 0; c < 4; ++c) product.m[4 * r + c] = row[c];
    }
    *out = product;
}

// A turn about z by degrees (Matrix_BuildRotationZ's).
inline Matrix Matrix_RotationZ(float degrees)
{
    const float a = degrees * 0.017453292f;
    Matrix out{};
    out.m[0] = std::cos(a);
    out.m[1] = -std::sin(a);
    out.m[4] = std::sin(a);
    out.m[5] = std::cos(a);
    out.m[10] = 1.0f;
    out.m[15] = 1.0f;
    return out;
}
Matrix* Matrix_MultiplyInto(Matrix* out, const Matrix* a, const Matrix* b);
// False, leaving m unchanged, when the determinant is exactly 0.
bool Matrix_Invert(Matrix* m);
void Matrix_BuildLookAt(Matrix* out, const Vector3& eye, const Vector3& target, const Vector3& up);
void Matrix_BuildOrtho(Matrix* out, float w, float h, float zn, float zf);
void Matrix_BuildPerspective(Matrix* out, float w, float h, float zn, float zf);
void Matrix_BuildPerspectiveFov(Matrix* out, float fov, float aspect, float zn, float zf);
void Matrix_BuildRotationZ(Matrix* out, float degrees);
