#pragma once
// Lights: the light table the lit built-in shader reads; the light built-ins write it.

#include <cstdint>

constexpr int kMaxLights = 8;

enum LightKind : int { eLightDirectional = 0, eLightPoint = 1 };

struct Light {
    bool enabled = false;
    int kind = eLightDirectional;
    float posdir[3] = {0, 0, 0}; // position of a point light, direction of a directional one
    float range = 0.0f;
    float colour[4] = {0, 0, 0, 0};
};

extern Light g_Lights[kMaxLights];
extern float g_AmbientColour[4];

// Marks the lights for upload before the next built-in draw.
void GR_Lights_Changed();
