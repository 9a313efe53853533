/*
 * Finds a chunk by tag in a data image and runs the caller's reader over it, passing the major
 * version on. Loading runs the texture readers first and stops at their failure; both entry points
 * then share one chunk path.
 */
#include "SpriteTestSupport.h"

#include "TextureTestSupport.h"
#include "runner/data/Container.h"

#include <cstring>

namespace {

const ChunkHeader* Find(const std::vector<ChunkHeader>& chunks, const char* tag)
{
    // The fifth byte stays zero and ends the name; tag itself must have four readable bytes.
    char name[5] = {};
    std::memcpy(name, tag, 4);
    for (const ChunkHeader& chunk : chunks)
        if (chunk.tag == Chunk_Tag(name)) return &chunk;
    return nullptr;
}

} // namespace

bool SpriteTest_Load(std::vector<uint8_t>* bytes, const char* tag, bool (*reader)(DataReader&, int32_t),
                     int32_t majorVersion, std::string* error)
{
    return TextureTest_Load(bytes, error) && SpriteTest_ReadChunk(bytes, tag, reader, majorVersion, error);
}

bool SpriteTest_ReadChunk(std::vector<uint8_t>* bytes, const char* tag, bool (*reader)(DataReader&, int32_t),
                          int32_t majorVersion, std::string* error)
{
    const DataImage image{bytes->data(), bytes->size()};
    std::vector<ChunkHeader> chunks;
    if (!Container_List(image, &chunks, error)) return false;
    const ChunkHeader* chunk = Find(chunks, tag);
    if (chunk == nullptr) {
        *error = std::string("no ") + tag;
        return false;
    }
    DataReader data = Container_ChunkReader(image, *chunk);
    // The reader's error text replaces *error even when the reader succeeds.
    const bool loaded = reader(data, majorVersion);
    *error = data.Error();
    return loaded;
}

size_t SpriteTest_ChunkData(const std::vector<uint8_t>& bytes, const char* tag)
{
    const DataImage image{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    // An image whose chunks cannot be listed also gives 0.
    if (!Container_List(image, &chunks, &error)) return 0;
    const ChunkHeader* chunk = Find(chunks, tag);
    return chunk != nullptr ? chunk->dataOffset : 0;
}
