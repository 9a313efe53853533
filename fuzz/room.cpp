// Fuzz target: the rooms chunk (ROOM) over its image's GEN8 (room order, format and runtime):
// records, backgrounds, views, instances, tiles, layers of every type and their elements; then the
// rooms prepared as the game's preparation prepares them, read back by index and name, and their
// order walked both ways.
//
// Seeds: "-write_seeds=<folder>" writes whole games with layered rooms (FuzzChunkSeeds.cpp).

#include <cstring>

#include "FuzzChunkWorld.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "OBJT", "ROOM"};

void Use()
{
    uint32_t sum = Room_Prepare() ? 1 : 0;
    for (int32_t i = -1; i <= Room_GetArraySize(); ++i) {
        if (!Room_Exists(i)) continue;
        if (const char* name = Room_GetName(i)) sum += uint32_t(std::strlen(name) + Room_FindByName(name));
        sum += uint32_t(Room_GetNextInOrder(i) + Room_GetPreviousInOrder(i));
        if (const CRoom* room = Room_GetByIndex(i)) sum += uint32_t(room->m_views.size());
    }
    sum += uint32_t(Room_GetFirstInOrder() + Room_GetLastInOrder() + Room_Count());
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, FuzzChunks_WriteSeeds)
