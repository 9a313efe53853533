#pragma once
// Game shaders as the packer writes them, read back by the runner's SHDR reader.

#include <cstdint>
#include <vector>

#include "ShaderWriter.h"

// A data file holding only the shaders' chunk.
std::vector<uint8_t> PackShaders(const std::vector<PackShader>& shaders);
class DataReader;

// Reads the image's chunk of that tag with the loader; false when it is refused or missing.
bool LoadChunk(std::vector<uint8_t>& image, const char (&tag)[5], bool (*load)(DataReader& chunk));
// Reads the image's SHDR chunk; false when it is refused or missing. The image must outlive the
// assets read from it.
bool LoadShaders(std::vector<uint8_t>& image);
