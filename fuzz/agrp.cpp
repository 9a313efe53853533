// Fuzz target: the audio groups chunk (AGRP) with the options that switch groups on (OPTN) and
// the sounds it groups (SOND, AUDO): the groups read, the sounds assigned to them as the audio
// system prepares them, and every group read back by id (name, load state, progress).
//
// Seeds: "-write_seeds=<folder>" writes whole games with three groups (FuzzChunkSeeds.cpp).

#include <cstring>

#include "FuzzChunkWorld.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "OPTN", "SOND", "AGRP", "AUDO"};

void Use()
{
    uint32_t sum = uint32_t(AudioGroup_Count());
    AudioGroup_AssignSounds();
    for (int32_t group = -1; group <= AudioGroup_Count(); ++group) {
        if (const char* name = AudioGroup_GetName(group)) sum += uint32_t(std::strlen(name));
        sum += (AudioGroup_IsLoaded(group) ? 1 : 0) + uint32_t(AudioGroup_LoadProgress(group));
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, FuzzChunks_WriteSeeds)
