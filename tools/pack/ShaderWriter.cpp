/*
 * Compiles shaders in two passes. Pack_CompileShaders loads the stage texts and leaves blobs or a
 * failure message in the PackShader, then Pack_WriteShaders turns that state into the SHDR chunk,
 * so compiling must come first. The writing side measures an entry with EntrySize before
 * WriteEntry emits it, and both take their stage blocks from BlocksOf so that sizes and contents
 * agree.
 */
#include "ShaderWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "ShaderBlobWriter.h"
#include "ShaderCompiler.h"
#include "runner/data/format/ShaderFormat.h"

namespace {

// Rounds up to a multiple of four: 5 gives 8, while 8 stays 8.
size_t Padded(size_t bytes)
{
    return (bytes + 3) & ~size_t(3);
}

// The two stage blocks of pair 4, in order; an absent one is empty.
struct StageBlocks {
    std::optional<std::vector<uint8_t>> vertex, pixel;
};

// The terminating zero is part of the block and is counted in its length word, so "abc" makes a
// block of 4 bytes.
std::vector<uint8_t> TextBytes(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A failure message takes precedence over blobs, the vertex stage's first. With no failure, one
// blob without the other counts as neither, and both blocks stay absent.
StageBlocks BlocksOf(const PackShader& shader)
{
    StageBlocks blocks;
    if (shader.vertexFailure) {
        blocks.vertex = TextBytes(*shader.vertexFailure);
    } else if (shader.pixelFailure) {
        blocks.pixel = TextBytes(*shader.pixelFailure);
    } else if (!shader.vertexBlob.empty() && !shader.pixelBlob.empty()) {
        blocks.vertex = shader.vertexBlob;
        blocks.pixel = shader.pixelBlob;
    }
    return blocks;
}

// Must count exactly what WriteEntry emits, because the offset table is laid out from these sizes
// before any entry is written.
size_t EntrySize(const PackShader& shader)
{
    size_t size = 4 * (kShaderEntryFixedWords + shader.attributes.size());
    const StageBlocks blocks = BlocksOf(shader);
    for (const auto* block : {&blocks.vertex, &blocks.pixel})
        if (*block) size += 4 + Padded((*block)->size());
    return size;
}

void WriteBlock(ChunkWriter& chunk, const std::vector<uint8_t>& bytes)
{
    // The length word holds the unpadded size: 5 bytes are written as the word 5, the bytes and 3
    // zeros, 12 bytes in all.
    chunk.U32(uint32_t(bytes.size()));
    chunk.Bytes(bytes.data(), bytes.size());
    chunk.Zeros(Padded(bytes.size()) - bytes.size());
}

void WriteEntry(ChunkWriter& chunk, const PackShader& shader)
{
    const StageBlocks blocks = BlocksOf(shader);
    chunk.String(shader.name);
    // The kShaderKindExtended bits never reach the file, whatever kind the PackShader carries.
    chunk.U32(uint32_t(shader.kind) & ~kShaderKindExtended);
    chunk.Zeros(4 * 6); // pairs 1 to 3
    // The first block starts after the words still to come: two block offsets, the attribute count
    // and one word per attribute name. With 2 attributes that is 20 bytes past the current size.
    size_t at = chunk.Size() + 4 * (3 + shader.attributes.size());
    for (const auto* block : {&blocks.vertex, &blocks.pixel}) {
        if (*block) {
            chunk.OffsetOfHere(at);
            at += 4 + Padded((*block)->size());
        } else {
            chunk.U32(0);
        }
    }
    chunk.U32(uint32_t(shader.attributes.size()));
    for (const std::string& attribute : shader.attributes) chunk.String(attribute);
    for (const auto* block : {&blocks.vertex, &blocks.pixel})
        if (*block) WriteBlock(chunk, **block);
}

bool ReadText(const std::filesystem::path& path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    // An empty file yields an empty text and still counts as read, so it goes on to the compiler.
    bytes << file.rdbuf();
    *text = bytes.str();
    return true;
}

} // namespace

void Pack_CompileShaderTexts(const std::string& vertexText, const std::string& fragmentText, PackShader* shader)
{
    const ShaderStageResult vertex = Pack_CompileShaderStage(vertexText, true);
    // A failed stage is data to be packed, not an error of the packer: the message is kept and the
    // other stage is left out.
    if (!vertex.compiled) {
        shader->vertexFailure = vertex.error;
        return;
    }
    const ShaderStageResult pixel = Pack_CompileShaderStage(fragmentText, false);
    if (!pixel.compiled) {
        shader->pixelFailure = pixel.error;
        return;
    }
    shader->vertexBlob = ShaderBlob_Write(vertex.blob);
    shader->pixelBlob = ShaderBlob_Write(pixel.blob);
    shader->attributes = vertex.attributes;
}

bool Pack_CompileShaders(const std::string& folder, std::vector<PackShader>* shaders, std::string* error)
{
    for (size_t i = 0; i < shaders->size(); ++i) {
        PackShader& shader = (*shaders)[i];
        if (!shader.present) continue;
        std::string vertex, fragment;
        const std::filesystem::path base(folder);
        const std::string where = "shaders[" + std::to_string(i) + "].";
        const std::string owner = " (" + shader.name + "): cannot read \"";
        if (!ReadText(base / shader.vertexFile, &vertex)) {
            *error = where + "vertex" + owner + shader.vertexFile + "\"";
            return false;
        }
        if (!ReadText(base / shader.fragmentFile, &fragment)) {
            *error = where + "fragment" + owner + shader.fragmentFile + "\"";
            return false;
        }
        Pack_CompileShaderTexts(vertex, fragment, &shader);
    }
    return true;
}

void Pack_WriteShaders(DataFileWriter& file, const std::vector<PackShader>& shaders)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_SHDR);
    std::vector<std::optional<size_t>> sizes;
    // An absent shader keeps its place in the table as an empty size, so later shaders keep their
    // indices.
    for (const PackShader& shader : shaders)
        sizes.push_back(shader.present ? std::optional<size_t>(EntrySize(shader)) : std::nullopt);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackShader& shader : shaders)
        if (shader.present) WriteEntry(chunk, shader);
}
