// Fuzz target: the objects chunk (OBJT) over the format version of its image's GEN8: records,
// parents (chains, cycles refused), physics blocks and event lists; then every object read back
// by index and name, its parent chain walked, its events looked up, and the per-event object
// lists built from them as the game's preparation builds them.
//
// Seeds: "-write_seeds=<folder>" writes whole games of each format version (FuzzChunkSeeds.cpp).

#include <cstring>

#include "FuzzChunkWorld.h"
#include "runner/world/Event.h"
#include "runner/world/Object.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "OBJT"};

void Use()
{
    uint32_t sum = 0;
    for (int32_t i = -1; i <= Object_Count(); ++i) {
        CObject* object = Object_Find(i);
        if (object == nullptr) continue;
        if (const char* name = Object_GetName(i)) sum += uint32_t(std::strlen(name) + Object_FindByName(name));
        for (const CObject* above : Object_Chain(object)) sum += uint32_t(above->m_index);
        for (int32_t type = 0; type < 15; ++type)
            if (object->HasEvent(type, 0)) sum += object->GetEvent(type, 0) != nullptr ? 1 : 0;
    }
    BuildObjectEventLists();
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, FuzzChunks_WriteSeeds)
