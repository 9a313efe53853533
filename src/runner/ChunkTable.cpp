/*
 * Maps a chunk's tag to the function that loads it, for the walk in LoadChunks, which follows the
 * order of the file and not of the table. Small adapters give readers that need more than the
 * chunk the switches or the general information read before them.
 */
#include "runner/ChunkTable.h"

#include "core/Console.h"
#include "runner/ChunkLists.h"
#include "runner/Code.h"
#include "runner/CommandLine.h"
#include "runner/Container.h"
#include "runner/GeneralInfo.h"
#include "runner/Object.h"
#include "runner/Options.h"
#include "runner/RoomList.h"
#include "runner/Script.h"
#include "runner/Timeline.h"

namespace {

bool ReadGeneralInfo(DataReader& chunk)
{
    if (!GEN8_Read(chunk, g_Switches.inAWindow, &g_GeneralInfo)) return false;
    // The header pass has read the same chunk already; only this read hands on the last ids and
    // the room order.
    Instance_SetLastId(g_GeneralInfo.lastInstanceId);
    Tile_SetLastId(g_GeneralInfo.lastTileId);
    Room_LoadOrder(g_GeneralInfo.roomOrder);
    return true;
}

bool ReadOptions(DataReader& chunk)
{
    return OPTN_Load(chunk, g_GeneralInfo.formatVersion);
}

bool ReadFunctionReferences(DataReader& chunk)
{
    return FUNC_Load(chunk, g_GeneralInfo.NewCodeFormat());
}

bool ReadNineSlices(DataReader&)
{
    g_DebugConsole->Output("Nine-slice resource type not handled yet\n");
    // True, so a file with this chunk still loads.
    return true;
}

// In file order of a packed data file: scripts come before the function references, which
// name them.
const ChunkReaderRow kChunkReaders[] = {
    {"GEN8", ReadGeneralInfo},
    {"OPTN", ReadOptions},
    {"SCPT", SCPT_Load},
    {"GLOB", GLOB_Load},
    {"TWEN", TWEN_Load},
    {"FUNC", ReadFunctionReferences},
    {"FEAT", FEAT_Load},
    {"TMLN", TMLN_Load},
    {"OBJT", OBJT_Load},
    {"ROOM", ROOM_Load},
    {"NINE", ReadNineSlices},
    // Read by the header pass, or kept for tools: nothing to do here.
    {"STRG", nullptr},
    {"VARI", nullptr},
    {"DAFL", nullptr},
    {"HELP", nullptr},
    {"STAT", nullptr},
    {"RASP", nullptr},
    {"PSPS", nullptr},
};

} // namespace

// Null means an unknown tag, while a row with a null reader is a known chunk to skip; only the
// first makes LoadChunks return false.
const ChunkReaderRow* ChunkTable_Find(uint32_t tag)
{
    for (const ChunkReaderRow& row : kChunkReaders)
        if (Chunk_Tag(row.tag) == tag) return &row;
    return nullptr;
}
