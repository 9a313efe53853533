/*
 * Builds data images that hold game shaders and feeds a chunk of a chosen tag to a loader.
 * PackShaders writes the image; LoadShaders passes it to LoadChunk, which runs the loader on the
 * first chunk that matches. A failed listing is recorded as a test failure, yet the search goes
 * on.
 */
#include "ShaderTestSupport.h"

#include <string>

#include <gtest/gtest.h>

#include "DataFileWriter.h"
#include "draw/ShaderAsset.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"

std::vector<uint8_t> PackShaders(const std::vector<PackShader>& shaders)
{
    DataFileWriter file;
    Pack_WriteShaders(file, shaders);
    file.StringTableHere();
    return file.Finish();
}

bool LoadChunk(std::vector<uint8_t>& image, const char (&tag)[5], bool (*load)(DataReader& chunk))
{
    const DataImage data{image.data(), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(data, &chunks, &error)) << error;
    for (const ChunkHeader& header : chunks) {
        if (header.tag != Chunk_Tag(tag)) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        return load(chunk);
    }
    return false;
}

bool LoadShaders(std::vector<uint8_t>& image)
{
    return LoadChunk(image, "SHDR", SHDR_Load);
}
