// Fuzz target: the animation curves chunk (ACRV): curves, channels of the three types and their
// points; then every curve read back by index and name, and every channel baked and evaluated
// across [0, 1] as animcurve_channel_evaluate evaluates it.
//
// Seeds: "-write_seeds=<folder>" writes whole games with curves (FuzzChunkSeeds.cpp).

#include <cmath>
#include <cstring>

#include "FuzzChunkWorld.h"

namespace {

volatile float g_sink = 0;

const char* const kTags[] = {"STRG", "ACRV"};

void Use()
{
    float sum = 0;
    for (int32_t i = -1; i < 64; ++i) {
        CAnimCurve* curve = AnimCurve_Get(i);
        if (curve == nullptr) continue;
        if (const char* name = AnimCurve_GetName(i))
            sum += float(std::strlen(name) + size_t(AnimCurve_FindByName(name)));
        for (CAnimCurveChannel* channel : curve->Channels())
            for (float x : {-1.0f, 0.0f, 0.125f, 0.5f, 0.999f, 1.0f, 2.0f, NAN})
                sum += AnimCurveChannel_Evaluate(channel, x);
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, FuzzChunks_WriteSeeds)
