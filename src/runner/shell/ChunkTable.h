#pragma once
// The readers of the main chunk pass, one row per tag. A chunk whose tag has no row fails the
// load; the subsystems that own the other assets add their rows here as they arrive.

#include <cstdint>

class DataReader;

// False when the chunk is malformed; the load then fails and nothing of the chunk is applied.
using ChunkReaderFunction = bool (*)(DataReader& chunk);

struct ChunkReaderRow {
    char tag[5];
    ChunkReaderFunction read; // null: accepted and not read in this pass
};

// The row of a tag, or null when no reader knows it.
const ChunkReaderRow* ChunkTable_Find(uint32_t tag);
