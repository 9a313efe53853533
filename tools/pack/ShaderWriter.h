#pragma once
// The shaders chunk (SHDR, laid out in ShaderFormat.h) from game.json's "shaders": each entry's
// two GLSL stage files compiled into pair 4 (ShaderCompiler.h); a stage that fails is written
// as its compile message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataFileWriter;

struct PackShader {
    bool present = true; // absent: offset 0, no slot
    std::string name;
    std::string vertexFile; // in the game folder
    std::string fragmentFile;
    int32_t kind = 0;
    // What pair 4 holds: both blobs, or one stage's failure text, or neither (an invalid shader).
    std::vector<uint8_t> vertexBlob;
    std::vector<uint8_t> pixelBlob;
    std::optional<std::string> vertexFailure;
    std::optional<std::string> pixelFailure;
    std::vector<std::string> attributes;
};

// Reads and compiles every present shader's stages; false only when a file cannot be read.
bool Pack_CompileShaders(const std::string& folder, std::vector<PackShader>* shaders, std::string* error);
// Compiles the two stage texts into the shader's pair 4 and attribute names.
void Pack_CompileShaderTexts(const std::string& vertexText, const std::string& fragmentText, PackShader* shader);
void Pack_WriteShaders(DataFileWriter& file, const std::vector<PackShader>& shaders);
