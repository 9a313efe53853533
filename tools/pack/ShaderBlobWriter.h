#pragma once
// The blob of one compiled shader stage as the data file carries it: header words, the
// reflection tables (constant buffers, variables, samplers, vertex inputs), their names and the
// GLSL 330 text where the code goes (layout in gfx/ShaderBlob.h, whose record it takes).

#include <cstdint>
#include <vector>

#include "gfx/ShaderBlob.h"

// The tables in order, then the names, then the code followed by a NUL that the code size does
// not count.
std::vector<uint8_t> ShaderBlob_Write(const ShaderBlobInfo& info);
