#pragma once
// Game shaders as the packer writes them, read back by the runner's SHDR reader.

#include <cstdint>
#include <vector>

#include "ShaderWriter.h"

// A data file holding only the shaders' chunk.
std::vector<uint8_t> PackShaders(const std::vector<PackShader>& shaders);
class DataReader;

// The vertex stage of a filter's shader: the covering quad placed by the engine's matrices, its
// texture coordinates passed on as v_uv.
constexpr const char* kFilterVertexShader = R"(#version 330 core
in vec3 in_Position;
in vec2 in_TextureCoord;
out vec2 v_uv;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 1.0) * tw_Matrices[4];
    v_uv = in_TextureCoord;
}
)";

// Reads the image's chunk of that tag with the loader; false when it is refused or missing.
bool LoadChunk(std::vector<uint8_t>& image, const char (&tag)[5], bool (*load)(DataReader& chunk));
// Reads the image's SHDR chunk; false when it is refused or missing. The image must outlive the
// assets read from it.
bool LoadShaders(std::vector<uint8_t>& image);
