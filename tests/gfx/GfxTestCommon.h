#pragma once
// GfxTestCommon: what the graphics tests share on every back end: the graphics globals put back
// to their start, and vertex writers for the built-in strides.

#include <cstdint>

// The device state, frame pacing, state block, matrices, render-state manager and test hooks
// as at program start, with the window size set.
void GfxTest_ResetGraphicsState(int windowWidth, int windowHeight);

void GfxTest_Vertex16(uint8_t* out, float x, float y, float z, uint32_t colour);
void GfxTest_Vertex24(uint8_t* out, float x, float y, float z, uint32_t colour, float u, float v);
void GfxTest_Vertex36(uint8_t* out, float x, float y, float z, const float normal[3], uint32_t colour, float u,
                      float v);

// The page table and textured quad of sprite behind the device's texture hooks, as the runner's
// wiring puts them (surfaces and surface copies need them).
void GfxTest_WirePages();
