// Typists on the runner with a game loaded headless (the HUD fixture's fonts, baked by the packer,
// and its standard text shader) and the null device: 20 cached elements of 200 characters drawn
// each frame, each with a typist of its own typing in (speed 1 at 16,666 µs a frame, a soft edge of
// 3; every typist starts again once it has passed its page, so each frame reaches a position),
// within 1.3 times the floor: the same 20 elements drawn without typists. A frame is the library's
// per-frame tick, the draws and the batch flushed.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "runner/world/FrameClock.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kElements = 20;
constexpr size_t kCharacters = 200;

bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_HUD_FIXTURE) + "/game.json");
}

// Element i's text: 200 characters, its number first so every element has its own model.
std::vector<Value> Elements()
{
    const std::string sentence = "The towers hold the lanes while the enemies march on from the right. ";
    std::vector<Value> elements;
    for (int i = 0; i < kElements; ++i) {
        std::string text = "[fnt_regular]" + std::to_string(i) + " ";
        while (text.size() < kCharacters + 13) text += sentence;
        text.resize(kCharacters + 13);
        elements.push_back(Call(twl_Script_typeset, GlobalObject, GlobalObject, String(text.c_str())));
    }
    return elements;
}

// One frame; with typists, every typist starts again once it has passed the page's positions.
void Frame(const std::vector<Value>& elements, const std::vector<Value>& typists, int64_t& frames)
{
    Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
    if (!typists.empty() && ++frames % int64_t(kCharacters + 4) == 0)
        for (const Value& typist : typists) CallMember(typist, n_reset, GlobalObject);
    double y = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (typists.empty())
            CallMember(elements[i], n_draw, GlobalObject, Real(0), Real(y += 2));
        else
            CallMember(elements[i], n_draw, GlobalObject, Real(0), Real(y += 2), typists[i]);
    }
    GR_VB_Flush();
}

void ClearOut()
{
    Call(twl_Script_typeset_flush_everything, GlobalObject, GlobalObject);
    GCCollect();
}

void BM_TypesetTypists(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    g_FrameClock.deltaTime = 16666;
    const std::vector<Value> elements = Elements();
    std::vector<Value> typists;
    for (int i = 0; i < kElements; ++i) {
        const Value typist = Call(twl_Script_typeset_typist, GlobalObject, GlobalObject);
        CallMember(typist, n_in, GlobalObject, Real(1), Real(3));
        typists.push_back(typist);
    }
    int64_t frames = 0;
    Frame(elements, typists, frames);
    for (auto _ : state) Frame(elements, typists, frames);
    state.counters["elements"] = kElements;
    ClearOut();
}
BENCHMARK(BM_TypesetTypists)->Unit(benchmark::kMicrosecond);

// The floor: the same elements drawn without typists.
void BM_TypesetTypistsFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    g_FrameClock.deltaTime = 16666;
    const std::vector<Value> elements = Elements();
    int64_t frames = 0;
    Frame(elements, {}, frames);
    for (auto _ : state) Frame(elements, {}, frames);
    state.counters["elements"] = kElements;
    ClearOut();
}
BENCHMARK(BM_TypesetTypistsFloor)->Unit(benchmark::kMicrosecond);

} // namespace
