#pragma once
// ShaderAsset: the game's shaders from the SHDR chunk, each built by the native shader layer,
// and the selection scripts make: a pending shader and the current one. Applying makes the
// pending shader current, points the batch's texture at its base sampler and sends it the
// engine uniforms (matrices, ambient colour, lights, lighting switch).
//
// A shader that failed to build stays in the table with its error text; applying it raises the
// text, and draws then use the built-in shaders.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/NativeShader.h"

class DataReader;

enum ShaderEngineHandle : int {
    eShaderBaseTexture = 0,
    eShaderMatrices = 1,
    eShaderLightsDirection = 2,
    eShaderLightsPosRange = 3,
    eShaderLightsColour = 4,
    eShaderAmbientColour = 5,
    eShaderLightingEnabled = 6,
};

struct ShaderAsset {
    int32_t index = -1;
    std::string name;
    int32_t kind = 0;
    uint32_t pairs[8] = {}; // pairs 1 to 4, vertex then pixel: absolute offsets
    uint32_t blocks[4] = {};
    uint32_t blockSizes[4] = {};
    uint32_t furtherBlocks[2] = {};
    std::vector<std::string> attributes;
    // The blobs, the error text and stage, the native index and engine handles.
    NativeShaderSource source;
};

// Replaces the table with the chunk's shaders; false (the table left empty) for a malformed
// chunk.
bool SHDR_Load(DataReader& chunk);
// Frees every asset; the selection goes back to none (the end of a run).
void Shader_FreeAssets();

int32_t Shader_AssetCount();
bool Shader_IsValidIndex(int32_t index);
ShaderAsset* Shader_GetAsset(int32_t index);
int32_t Shader_FindByName(const char* name);
const char* Shader_GetName(int32_t index);

// Makes the asset pending; nothing is applied yet.
void Shader_SetPending(ShaderAsset* asset);
ShaderAsset* Shader_GetPending();
ShaderAsset* Shader_GetCurrentAsset();
bool Shader_IsDirty();
// Flushes the batch, makes the pending shader current and sends it the engine uniforms.
void Shader_ApplyCurrent();
// Applies when the pending shader differs from the current one.
void Shader_ApplyIfDirty();
// How many times a shader was applied (tests).
uint64_t Shader_ApplyCount();

// Binds a texture (a page index, a page entry, or -1 for none) to a stage as texture_set_stage
// does; a stage outside 0..7 changes nothing.
void Shader_SetTextureStage(int32_t stage, int64_t value);

// The 17 shader built-ins.
void Shader_RegisterFunctions();

// The fast paths of compiled code.
void ShaderReset_Fast();
void ShaderSet_Fast(double index);
void ShaderSetUniformF_Fast(int count, const double* values);
void ShaderSetUniformI_Fast(int count, const double* values);
