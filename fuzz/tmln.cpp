// Fuzz target: the timelines chunk (TMLN): records, moments in ascending steps, their event
// bodies; then the timelines prepared, read back by index and name, and their moments searched
// at, before and after steps as the timeline stage searches them.
//
// Seeds: "-write_seeds=<folder>" writes whole games with timelines (FuzzChunkSeeds.cpp).

#include <cstring>

#include "FuzzChunkWorld.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "TMLN"};

void Use()
{
    uint32_t sum = TimeLine_PrepareAll() ? 1 : 0;
    for (int32_t i = -1; i <= TimeLine_GetCount(); ++i) {
        const CTimeLine* timeline = TimeLine_GetByIndex(i);
        if (timeline == nullptr) continue;
        if (const char* name = TimeLine_GetName(i)) sum += uint32_t(std::strlen(name) + TimeLine_FindByName(name));
        const int32_t moments = timeline->GetMomentCount();
        for (int32_t m = -1; m <= moments; ++m) {
            const int32_t step = timeline->GetMomentTime(m);
            sum += uint32_t(step) + uint32_t(timeline->GetMomentEvent(m) & 1) + uint32_t(timeline->FindMoment(step));
            sum += uint32_t(timeline->FirstMomentAtOrAfter(double(step) - 0.5) +
                            timeline->LastMomentAtOrBefore(double(step) + 0.5));
        }
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, FuzzChunks_WriteSeeds)
