#pragma once
// The game's GLSL 330 shader stages turned into the device's blob form (gfx/ShaderBlob.h):
// each stage is checked with glslang, its plain uniforms gathered into one std140 block
// (row-major matrices, so tw_Matrices is used as v * M) bound where the native shader layer
// binds the stage's constant buffer, its samplers given texture units and the vertex stage's
// inputs the locations of their usages. glslang's reflection of the rewritten text gives the
// uniforms' offsets.
//
// Vertex inputs: in_Position, in_Colour[n], in_TextureCoord[n] and in_Normal are the position,
// colour n, texture coordinate n and normal; any other input takes the next texture coordinate.

#include <string>
#include <vector>

#include "gfx/ShaderBlob.h"

struct ShaderStageResult {
    bool compiled = false;
    std::string error;                   // glslang's message when not compiled
    ShaderBlobInfo blob;                 // when compiled
    std::vector<std::string> attributes; // the vertex stage's inputs in declaration order
};

ShaderStageResult Pack_CompileShaderStage(const std::string& text, bool vertexStage);
