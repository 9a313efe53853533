#pragma once
// LightTable: the lights scripts define, kept twice: the shader table the game's shaders
// receive as engine uniforms (and draw_light_get reads back), and the fixed-function table of
// gfx/Lights that the built-in lit shader reads. Every light built-in writes both.

#include <cstddef>
#include <cstdint>

#include "gfx/Lights.h"

struct ShaderLight {
    float enable = 0.0f;
    int32_t kind = eLightDirectional;
    float direction[4] = {0, 0, 0, 0}; // (-x, -y, -z, 1) of the normalized direction
    float posRange[4] = {0, 0, 0, 0};  // (x, y, z, range) of a point light
    float colour[4] = {0, 0, 0, 0};
};

struct ShaderLightTable {
    bool lighting = false;
    ShaderLight lights[kMaxLights];
    uint32_t ambient = 0xFFFFFFFFu; // 0xAABBGGRR as the script gave it
};

const ShaderLightTable& Lights_ShaderTable();

// Both tables; an index outside 0..7 is ignored.
void Lights_DefineDirection(int index, float x, float y, float z, uint32_t colour);
void Lights_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
void Lights_Enable(int index, bool on);
void Lights_SetAmbient(uint32_t colour);
void Lights_SetLighting(bool on);
// Both tables back to their start (the end of a run).
void Lights_Reset();

struct BuiltinFunctionRow;
// The eight light built-ins (the 3D registration adds them in its conditional section).
const BuiltinFunctionRow* Lights_BuiltinRows(size_t* count);
