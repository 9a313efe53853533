/*
 * Copies a game's general settings into one layout record and writes it to the GEN8 chunk, with
 * the game speed as a second record in newer formats.
 */
#include "GeneralInfoWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"

void Pack_WriteGeneralInfo(DataFileWriter& file, const PackGeneral& input)
{
    // The record borrows its texts from input through raw pointers, so input has to stay unchanged
    // until Layout_Write returns.
    GeneralInfoRecord record;
    record.debugDisabled = input.debugDisabled;
    record.formatVersion = input.formatVersion;
    // A null pointer is written as a 0 word, which keeps "no name given" distinct from an empty
    // name.
    record.configName = input.configName ? input.configName->c_str() : nullptr;
    record.lastInstanceId = input.lastInstanceId.value_or(PACK_BASE_INSTANCE_ID);
    record.lastTileId = input.lastTileId;
    record.gameId = input.gameId;
    record.gameName = input.name.c_str();
    record.majorVersion = input.majorVersion;
    record.windowWidth = input.windowWidth;
    record.windowHeight = input.windowHeight;
    record.flags = input.flags;
    record.buildValue = input.buildValue;
    record.displayName = input.displayName ? input.displayName->c_str() : nullptr;
    record.featureMask = input.featureMask;
    record.roomOrder = input.roomOrder;
    ChunkWriter& chunk = file.Chunk(CHUNK_GEN8);
    Layout_Write(chunk, record);
    if (input.formatVersion >= GENERAL_FORMAT_ROOM_ORDER) Layout_Write(chunk, GeneralSpeedRecord{input.gameSpeed});
}
