#include "GeneralInfoWriter.h"

#include "DataFileWriter.h"

void Pack_WriteGeneralInfo(DataFileWriter& file, const PackGeneral& input)
{
    ChunkWriter& chunk = file.Chunk("GEN8");
    const uint8_t format = input.formatVersion;
    chunk.U8(input.debugDisabled);
    chunk.U8(format);
    chunk.Zeros(2 + 4);
    chunk.StringOrNone(input.configName);
    chunk.U32(input.lastInstanceId);
    chunk.U32(input.lastTileId);
    chunk.U32(input.gameId);
    chunk.Zeros(16);
    chunk.String(input.name);
    chunk.I32(input.majorVersion);
    if (format < 8) return;
    chunk.Zeros(12);
    chunk.U32(input.windowWidth);
    chunk.U32(input.windowHeight);
    chunk.U32(input.flags);
    chunk.Zeros(20);
    chunk.U64(input.buildValue);
    if (format < 10) return;
    chunk.StringOrNone(input.displayName);
    if (format < 11) return;
    chunk.U64(0);
    if (format < 12) return;
    chunk.U64(input.featureMask);
    if (format < 13) return;
    chunk.U32(0);
    if (format < 14) return;
    chunk.U32(0);
    chunk.U32(uint32_t(input.roomOrder.size()));
    for (uint32_t room : input.roomOrder) chunk.U32(room);
    chunk.Zeros(40);
    chunk.F32(input.gameSpeed);
}
