#pragma once
// The "FORM" container of the data file and of the debug side file: a magic word, the size of
// the rest, then tagged chunks back to back.
//
// Invariant: Container_List checks every chunk header against the image before it returns any,
// so the readers handed a chunk never see one that passes the end of the file.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/data/DataReader.h"

struct ChunkHeader {
    uint32_t tag = 0;        // the four tag bytes as a little-endian word
    char name[5] = {};       // the tag as text, with bytes outside printable ASCII shown as '?'
    uint32_t dataOffset = 0; // absolute offset of the chunk's data
    uint32_t length = 0;
};

constexpr uint32_t Chunk_Tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

// "FORM", in either byte order.
bool Container_HasMagic(const DataImage& image);
// The size word at +4, or 0 for an image too short to have one.
uint32_t Container_SizeWord(const DataImage& image);
// The size word equals the size - 8, and the size is above 8.
bool Container_SizeIsValid(const DataImage& image);

// Every chunk header in file order. False, with the reason in error and chunks untouched, when
// the container is not valid or a chunk header or its data passes the end of the file.
bool Container_List(const DataImage& image, std::vector<ChunkHeader>* chunks, std::string* error);

// A reader whose window is the chunk's data.
inline DataReader Container_ChunkReader(const DataImage& image, const ChunkHeader& chunk)
{
    return DataReader(image, chunk.dataOffset, size_t(chunk.dataOffset) + chunk.length);
}
