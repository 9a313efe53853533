#pragma once
// SpriteTestSupport: data images with texture chunks and a chunk of sprites or tile sets, read
// back by the texture readers and then by the chunk's own reader.

#include <cstdint>
#include <string>
#include <vector>

class DataReader;

// Runs the texture readers over the image, then reader over its chunk of that tag; false with
// the first reader's reason.
bool SpriteTest_Load(std::vector<uint8_t>* image, const char* tag, bool (*reader)(DataReader&, int32_t),
                     int32_t majorVersion, std::string* error);
// Only the chunk's reader, for an image whose texture chunks were read already.
bool SpriteTest_ReadChunk(std::vector<uint8_t>* image, const char* tag, bool (*reader)(DataReader&, int32_t),
                          int32_t majorVersion, std::string* error);
// The absolute offset of the data of the chunk of that tag (0 when there is none).
size_t SpriteTest_ChunkData(const std::vector<uint8_t>& image, const char* tag);
