#pragma once
// Graphics3D: the registration of the matrix, GPU-state and light built-ins, and the pieces
// each source file adds to it. Data files of the older format get only the matrix builders and
// the two flushes.

#include <cstdint>

// The whole routine, in its fixed order.
void Graphics3D_RegisterFunctions();

void Graphics3D_RegisterMatrixFunctions();
void Graphics3D_RegisterMatrixStackFunctions();
void Graphics3D_RegisterGpuStateFunctions();
// The stack back to depth 0 with entry 0 the identity.
void Graphics3D_ResetMatrixStack();
int Graphics3D_MatrixStackDepth();

// matrix_get, matrix_set and matrix_multiply on 16 numbers, for the compiled scripts' direct
// entries: the same results and errors as the built-ins, no arrays made.
void MatrixGet_Fast(int32_t slot, double* out);
void MatrixSet_Fast(int32_t slot, const double* values);
void MatrixMultiply_Fast(const double* a, const double* b, double* out);
