// Evaluating a 64-point smooth animation-curve channel (baked once) at moving positions, against
// std::upper_bound and one lerp over the same baked pairs: the evaluation's bisection and its
// change check should cost no more than twice the bare search.
#include "lib/AnimCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 64;

CAnimCurveChannel* Channel()
{
    static CAnimCurveChannel* channel = [] {
        auto* made = new CAnimCurveChannel();
        made->m_type = ANIMCURVE_SMOOTH;
        std::vector<CCurvePoint*> points;
        for (int i = 0; i < kPoints; ++i) {
            auto* point = new CCurvePoint();
            point->m_posx = float(i) / (kPoints - 1);
            point->m_value = std::sin(float(i) * 0.4f) * 50.0f;
            point->MarkChanged();
            points.push_back(point);
        }
        made->SetPoints(std::move(points));
        made->MarkChanged();
        AnimCurveChannel_Evaluate(made, 0.0f); // the one bake
        return made;
    }();
    return channel;
}

// Positions that wander over the whole curve, so that branch prediction cannot learn them.
float Position(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
}

void AnimCurveChannel_Evaluate64(benchmark::State& state)
{
    CAnimCurveChannel* channel = Channel();
    uint32_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(AnimCurveChannel_Evaluate(channel, Position(seed)));
}
BENCHMARK(AnimCurveChannel_Evaluate64);

void UpperBoundAndLerp64(benchmark::State& state)
{
    const std::vector<AnimCurvePair>& pairs = Channel()->Baked();
    uint32_t seed = 1;
    for (auto _ : state) {
        const float x = Position(seed);
        auto b = std::upper_bound(pairs.begin(), pairs.end(), x,
                                  [](float v, const AnimCurvePair& p) { return v < p.x; });
        if (b == pairs.end()) --b;
        if (b == pairs.begin()) ++b;
        const AnimCurvePair& a = *(b - 1);
        benchmark::DoNotOptimize(a.value + (x - a.x) / (b->x - a.x) * (b->value - a.value));
    }
}
BENCHMARK(UpperBoundAndLerp64);

} // namespace
