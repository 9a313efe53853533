#pragma once
// MatrixStore: the five matrices every draw uses, the current 2D view and the cull rectangles.
//
// Slots 3 and 4 are always world x view and world-view x projection, recomputed from 0..2 on
// every change and never set directly. Every change flushes the vertex batch first, so queued
// vertices are drawn with the matrices they were queued under.

#include "gfx/Matrix.h"

enum MatrixSlot : int {
    eMatrixView = 0,
    eMatrixProjection = 1,
    eMatrixWorld = 2,
    eMatrixWorldView = 3,
    eMatrixWorldViewProjection = 4,
};
constexpr int kMatrixSlots = 5;

struct CullRect {
    float left, top, right, bottom;
};

struct View2D {
    float x, y, w, h, angle;
};

// Slots 0..2 only; nothing without a device.
void GR_SetMatrix(int slot, const Matrix* matrix);
void GR_SetMatrixAndInvalidate(int slot, const Matrix* matrix);
// Each may be null.
void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);
void GR_GetMatrix(int slot, Matrix* out);
// All five in slot order, as the tw_Matrices uniform takes them.
const Matrix* GR_GetMatrixStore();

// Drawing straight in clip space: world, view and projection are the identity while it lives
// and what they were again afterwards.
class ClipSpaceMatrices {
public:
    ClipSpaceMatrices();
    ~ClipSpaceMatrices();
    ClipSpaceMatrices(const ClipSpaceMatrices&) = delete;
    ClipSpaceMatrices& operator=(const ClipSpaceMatrices&) = delete;

private:
    Matrix m_saved[3];
};

void GR_SetView2D(float x, float y, float w, float h, float angle);
// The current 2D view without new matrices: a camera that sets its own records its view here.
void GR_SetCurrentView2D(float x, float y, float w, float h, float angle);
View2D GR_GetView2D();

void GR_SetCullRect(float x, float y, float w, float h, float angle);
void GR_CullRect_Invalidate();
void GR_CullRect_Update();
CullRect GR_GetViewCullRect();
CullRect GR_GetWorldCullRect();

// Puts the store back to zeros (program start), for tests.
void GR_MatrixStore_Reset();
