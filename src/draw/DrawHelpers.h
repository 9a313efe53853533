#pragma once
// DrawHelpers: the depth clamp of 2D drawing, the view and projection for a 2D view rectangle
// (used when one surface is copied into another), and the visibility of a sequence track.

struct Matrix;

// 2D drawing happens between these depths, inside the 2D projection's planes (1 to 32000
// from an eye at -16000).
constexpr float DRAW_DEPTH_MIN = -16000.0f;
constexpr float DRAW_DEPTH_MAX = 16000.0f;

float ClampDepth(float depth);
// The depth of following 2D drawing, clamped.
void Graphics_SetDrawDepth(float depth);

// The view and projection that look at the rectangle (x, y, width, height) turned by angle
// degrees; flip is the bound target's vertical flip factor.
void Graphics_BuildView2D(float x, float y, float width, float height, float angle, int flip, Matrix* view,
                          Matrix* projection);
// Sets them on the device, marks the cull rectangle stale and records the 2D projection.
// Unlike a room view it always applies the rotation and sets no cull rectangle.
void Graphics_SetView2D(float x, float y, float width, float height, float angle);
