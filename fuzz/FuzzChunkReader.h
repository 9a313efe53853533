#pragma once
// The fuzz targets of single chunk readers: an input is a whole "FORM" image, and every chunk of
// the reader's tag in it is handed to the reader as the loader would hand it; the seeds are
// images holding one chunk each, written by the packer's writer of that chunk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "FuzzDataImage.h"
#include "FuzzSupport.h"

// Calls use() after each chunk of that tag that read(chunk) accepted.
template <class Read, class Use>
void Fuzz_ReadChunks(const uint8_t* input, size_t size, const char* tag, Read read, Use use)
{
    const FuzzDataImage image(input, size);
    if (!image.Listed()) return;
    for (const ChunkHeader& header : image.Chunks()) {
        if (std::memcmp(header.name, tag, 4) != 0 || header.length == 0) continue;
        DataReader chunk = image.Reader(header);
        if (read(chunk)) use();
    }
}

// One seed file "<folder>/<name>_<i>.bin" per description, each an image of the chunk that
// write(writer, description) adds.
template <class Description, class Write>
void Fuzz_WriteChunkSeeds(const std::string& folder, const char* name, const std::vector<Description>& seeds,
                          Write write)
{
    for (size_t i = 0; i < seeds.size(); ++i) {
        DataFileWriter writer;
        write(writer, seeds[i]);
        Fuzz_WriteFile(folder + "/" + name + "_" + std::to_string(i) + ".bin", writer.Finish());
    }
}

// The entry points of a chunk reader's target: the seeds on request and quiet consoles, then per
// input every chunk of the tag read and used, and the reader's state dropped.
#define TWL_FUZZ_CHUNK_TARGET(tag, read, use, reset, writeSeeds)                                                       \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                       \
    {                                                                                                                  \
        Fuzz_WriteSeedsIfAsked(*argc, *argv, writeSeeds);                                                              \
        Fuzz_QuietConsoles();                                                                                          \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)                                           \
    {                                                                                                                  \
        Fuzz_ReadChunks(input, size, tag, read, use);                                                                  \
        reset();                                                                                                       \
        return 0;                                                                                                      \
    }
