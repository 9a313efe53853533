#include "OptionsWriter.h"

#include "DataFileWriter.h"

namespace {

uint32_t Bit(bool on, int bit)
{
    return on ? 1u << bit : 0u;
}

void WriteConstants(ChunkWriter& chunk, const PackOptions& input)
{
    chunk.U32(uint32_t(input.constants.size()));
    for (const auto& [name, value] : input.constants) {
        chunk.String(name);
        chunk.String(value);
    }
}

void WriteOlder(ChunkWriter& chunk, const PackOptions& input)
{
    uint32_t words[36] = {};
    words[0] = input.fullscreen;
    words[2] = input.audioGroups;
    words[4] = input.showCursor;
    words[8] = input.windowColour;
    words[15] = input.altEnterFullscreen;
    words[22] = input.freezeWhenInactive;
    words[32] = input.errorsFatal;
    for (uint32_t word : words) chunk.U32(word);
    WriteConstants(chunk, input);
}

} // namespace

void Pack_WriteOptions(DataFileWriter& file, const PackOptions& input)
{
    ChunkWriter& chunk = file.Chunk("OPTN");
    if (input.olderLayout) {
        WriteOlder(chunk, input);
        return;
    }
    chunk.I32(-1);
    chunk.U32(input.layoutVersion);
    chunk.U32(Bit(input.fullscreen, 0) | Bit(input.audioGroups, 2) | Bit(input.showCursor, 4) |
              Bit(input.altEnterFullscreen, 9) | Bit(input.freezeWhenInactive, 15) | Bit(input.errorsFatal, 21) |
              Bit(input.collisionCompatibility, 27) | Bit(input.fileSandboxOff, 28) |
              Bit(input.copyOnWriteArrays, 29) | (input.recordedFlags & 0x03D77D6Au));
    chunk.U32(0);
    chunk.U32(100);
    chunk.U32(input.windowColour);
    chunk.Zeros(12);
    chunk.U32(0);
    chunk.U32(0);
    chunk.Zeros(8);
    chunk.U32(0);
    chunk.U32(255);
    WriteConstants(chunk, input);
}
