#include "GeneralInfoWriter.h"

#include "DataFileWriter.h"

void Pack_WriteGeneralInfo(DataFileWriter& file, const GeneralSpec& spec)
{
    ChunkWriter& chunk = file.Chunk("GEN8");
    const uint8_t format = spec.formatVersion;
    chunk.U8(spec.debugDisabled);
    chunk.U8(format);
    chunk.Zeros(2 + 4);
    chunk.StringOrNone(spec.configName);
    chunk.U32(spec.lastInstanceId);
    chunk.U32(spec.lastTileId);
    chunk.U32(spec.gameId);
    chunk.Zeros(16);
    chunk.String(spec.name);
    chunk.I32(spec.majorVersion);
    if (format < 8) return;
    chunk.Zeros(12);
    chunk.U32(spec.windowWidth);
    chunk.U32(spec.windowHeight);
    chunk.U32(spec.flags);
    chunk.Zeros(20);
    chunk.U64(spec.buildValue);
    if (format < 10) return;
    chunk.StringOrNone(spec.displayName);
    if (format < 11) return;
    chunk.U64(0);
    if (format < 12) return;
    chunk.U64(spec.featureMask);
    if (format < 13) return;
    chunk.U32(0);
    if (format < 14) return;
    chunk.U32(0);
    chunk.U32(uint32_t(spec.roomOrder.size()));
    for (uint32_t room : spec.roomOrder) chunk.U32(room);
    chunk.Zeros(40);
    chunk.F32(spec.gameSpeed);
}
