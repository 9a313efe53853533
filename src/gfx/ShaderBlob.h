#pragma once
// ShaderBlob: the reflection record of one compiled shader stage as the data file carries it.
//
// Blob layout (little-endian u32 words; offsets are byte offsets from the blob's start, 0 for
// absent; a name offset points at a NUL-terminated string inside the blob):
//   0 kept, 1 constant buffers, 2 variables, 3 samplers, 4 not read, 5 vertex inputs,
//   6 code size, 7 constant-buffer table (5 words: name, register, -, -, size),
//   8 variable table (8 words: name, buffer, offset, size, kind, columns, rows, elements),
//   9 sampler table (3 words: name, register, -), 10 not read,
//   11 vertex-input table (5 words: semantic name, semantic index, -, -, -), 12 code.
// The code is GLSL 330 text. Every count, offset and name is checked against the blob's size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kShaderBlobHeaderWords = 13;
constexpr uint32_t kShaderBlobBufferWords = 5;
constexpr uint32_t kShaderBlobVariableWords = 8;
constexpr uint32_t kShaderBlobSamplerWords = 3;
constexpr uint32_t kShaderBlobInputWords = 5;
// The largest constant buffer a blob may declare (Direct3D's 4096 registers).
constexpr uint32_t kShaderMaxConstantBufferBytes = 65536;

struct ShaderBlobInfo {
    struct ConstantBuffer {
        std::string name;
        uint32_t reg;
        uint32_t size;
    };
    struct Variable {
        std::string name;
        uint32_t buffer, offset, size, kind, columns, rows, elements;
    };
    struct Sampler {
        std::string name;
        uint32_t reg;
    };
    struct Input {
        std::string semantic;
        uint32_t index;
    };
    uint32_t word0 = 0;
    std::vector<ConstantBuffer> buffers;
    std::vector<Variable> variables;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::vector<uint8_t> code;
};

// Copies the blob's tables, names and code into info; false (with the reason in error) for a
// blob whose counts, offsets or names leave it, or with a constant buffer that is empty, too
// large or not a whole number of 16-byte registers.
bool Shader_ParseBytecode(const uint8_t* blob, size_t size, ShaderBlobInfo* info, std::string* error);
void Shader_FreeBytecodeInfo(ShaderBlobInfo* info);
