#pragma once
// The benchmarks' tile sets: written by the packer into a data image and read back by BGND_Load,
// as a game's are.

#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "TilesetWriter.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"

// The sets as tile sets 0, 1, ...; the image holds their tile ids and must outlive them. False
// when the chunk does not read.
inline bool Bench_LoadTilesets(const std::vector<PackTileset>& sets, std::vector<uint8_t>* image)
{
    DataFileWriter file;
    Pack_WriteTilesets(file, sets, PackTextures{}, 2);
    *image = file.Finish();
    const DataImage data{image->data(), image->size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    if (!Container_List(data, &chunks, &error)) return false;
    for (const ChunkHeader& chunk : chunks) {
        if (chunk.tag != Chunk_Tag(CHUNK_BGND)) continue;
        DataReader reader = Container_ChunkReader(data, chunk);
        return BGND_Load(reader, 2);
    }
    return false;
}
