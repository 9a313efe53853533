#include "OptionsWriter.h"

#include "DataFileWriter.h"

namespace {

uint32_t Bit(bool on, int bit)
{
    return on ? 1u << bit : 0u;
}

void WriteConstants(ChunkWriter& chunk, const OptionsSpec& spec)
{
    chunk.U32(uint32_t(spec.constants.size()));
    for (const auto& [name, value] : spec.constants) {
        chunk.String(name);
        chunk.String(value);
    }
}

void WriteOlder(ChunkWriter& chunk, const OptionsSpec& spec)
{
    uint32_t words[36] = {};
    words[0] = spec.fullscreen;
    words[2] = spec.audioGroups;
    words[4] = spec.showCursor;
    words[8] = spec.windowColour;
    words[15] = spec.altEnterFullscreen;
    words[22] = spec.freezeWhenInactive;
    words[32] = spec.errorsFatal;
    for (uint32_t word : words) chunk.U32(word);
    WriteConstants(chunk, spec);
}

} // namespace

void Pack_WriteOptions(DataFileWriter& file, const OptionsSpec& spec)
{
    ChunkWriter& chunk = file.Chunk("OPTN");
    if (spec.olderLayout) {
        WriteOlder(chunk, spec);
        return;
    }
    chunk.I32(-1);
    chunk.U32(spec.layoutVersion);
    chunk.U32(Bit(spec.fullscreen, 0) | Bit(spec.audioGroups, 2) | Bit(spec.showCursor, 4) |
              Bit(spec.altEnterFullscreen, 9) | Bit(spec.freezeWhenInactive, 15) | Bit(spec.errorsFatal, 21) |
              Bit(spec.collisionCompatibility, 27) | Bit(spec.fileSandboxOff, 28) |
              Bit(spec.copyOnWriteArrays, 29) | (spec.recordedFlags & 0x03D77D6Au));
    chunk.U32(0);
    chunk.U32(100);
    chunk.U32(spec.windowColour);
    chunk.Zeros(12);
    chunk.U32(0);
    chunk.U32(0);
    chunk.Zeros(8);
    chunk.U32(0);
    chunk.U32(255);
    WriteConstants(chunk, spec);
}
