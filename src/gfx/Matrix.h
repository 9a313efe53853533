#pragma once
// Matrix: 4 x 4 float matrices in rows and the helpers that build and combine them.
//
// Element (row r, column c) is m[4r + c]. Points are row vectors, p' = p x M, so the
// translation sits in m[12..14] and A x B applies A first. Projections are left-handed with
// depth 0 at the near plane and 1 at the far plane.

struct Matrix {
    float m[16];
};

struct Vector3 {
    float x, y, z;
};

Matrix Matrix_Identity();

// out = a x b; out must not be a or b.
void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* Matrix_MultiplyInto(Matrix* out, const Matrix* a, const Matrix* b);
// False, leaving m unchanged, when the determinant is exactly 0.
bool Matrix_Invert(Matrix* m);
void Matrix_BuildLookAt(Matrix* out, const Vector3& eye, const Vector3& target, const Vector3& up);
void Matrix_BuildOrtho(Matrix* out, float w, float h, float zn, float zf);
void Matrix_BuildPerspective(Matrix* out, float w, float h, float zn, float zf);
void Matrix_BuildPerspectiveFov(Matrix* out, float fov, float aspect, float zn, float zf);
void Matrix_BuildRotationZ(Matrix* out, float degrees);
