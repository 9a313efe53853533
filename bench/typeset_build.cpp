// The text model on the runner with a game loaded headless (the pages fixture's DejaVu Sans 12,
// baked by the packer, and its text shaders' places) and the null device: the model of a
// 500-character paragraph with markup wrapped at 300, built by its constructor (stages 1 to 10,
// its page's buffer written and ended), beside the floor, draw_text_ext of the same characters at
// the same width in the same baked font, which the build should stay within 20 times of; and a
// frozen page's submit beside vertex_submit of the same frozen buffer called directly, which it
// should stay within 1.5 times of (and beside that call with the shader set and reset around it,
// as the page does).

#include <benchmark/benchmark.h>

#include <string>

#include "BenchDevice.h"
#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "script/Kit.h"
#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kBuildsPerCollection = 64;
constexpr double kWrapWidth = 300;

// A Value is no root of the collector: what outlives a collection is held by a global.
TWL_NAME(bench_element);
TWL_NAME(bench_frozen_model);

bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_PAGES_FIXTURE) + "/game.json");
}

// The paragraph's element (the layout fixture's, wrapped at 300), frozen or not.
Value Element(bool freeze)
{
    const Value element = Call(twl_Script_layout_fixture_element, GlobalObject, GlobalObject,
                               String(TypesetBench_Markup().c_str()), Real(kWrapWidth));
    Set(element, n___freeze, Bool(freeze));
    return element;
}

Value Build(const Value& element)
{
    return New(twl_Script___typeset_class_model, GlobalObject, GlobalObject, element, "bench"_s);
}

void BM_TypesetBuildModel(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    SetGlobal(n_bench_element, Element(false));
    const Value element = GetGlobal(n_bench_element);
    const Value names = Get(Call(twl_Script___typeset_get_cache_state, GlobalObject, GlobalObject),
                            n___mcache_name_array);
    int builds = 0;
    for (auto _ : state) {
        const Value model = Build(element);
        state.PauseTiming();
        // The next build is no rebuild of a live model: this one leaves the cache with its buffers.
        CallMember(model, n___flush, GlobalObject);
        Call(f_array_resize, GlobalObject, GlobalObject, names, Real(0));
        if (++builds % kBuildsPerCollection == 0) GCCollect();
        state.ResumeTiming();
    }
    state.counters["lines"] =
        Get(Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject), n___line_count).ToReal();
    SetGlobal(n_bench_element, Undefined());
}
BENCHMARK(BM_TypesetBuildModel)->Unit(benchmark::kMicrosecond);

// The floor: the same characters drawn by draw_text_ext at the same width in the baked font.
void BM_TypesetBuildFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    TypesetBench_DrawTextFloor(state, kWrapWidth);
}
BENCHMARK(BM_TypesetBuildFloor)->Unit(benchmark::kMicrosecond);

// One frozen model, held for the process, its page drawn once: a page makes its buffers when it
// is first drawn. Its page's record.
Value FrozenModel()
{
    static const bool made = [] {
        const Value model = Build(Element(true));
        SetGlobal(n_bench_frozen_model, model);
        CallMember(model, n___submit, GlobalObject, Real(0), Real(1), Bool(false));
        GR_VB_Flush();
        return true;
    }();
    static_cast<void>(made);
    return GetGlobal(n_bench_frozen_model);
}
Value FrozenRecord()
{
    return Get(Get(FrozenModel(), n___pages_array).At(0), n___vertex_buffer_array).At(0);
}

void BM_TypesetFrozenPageSubmit(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value model = FrozenModel();
    const Value page = Real(0), feather = Real(1), once = Bool(false);
    for (auto _ : state) CallMember(model, n___submit, GlobalObject, page, feather, once);
}
BENCHMARK(BM_TypesetFrozenPageSubmit);

// The floor: vertex_submit of the same frozen buffer, with the standard text shader set.
void BM_TypesetFrozenVertexSubmit(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value record = FrozenRecord();
    const Value buffer = record.At(TypesetVertexBufferRecord::BUFFER);
    const Value texture = record.At(TypesetVertexBufferRecord::TEXTURE);
    const Value list = Real(pr_trianglelist);
    Call(f_shader_set, GlobalObject, GlobalObject, Real(kStandardTextShader));
    for (auto _ : state) Call(f_vertex_submit, GlobalObject, GlobalObject, buffer, list, texture);
    Call(f_shader_reset, GlobalObject, GlobalObject);
}
BENCHMARK(BM_TypesetFrozenVertexSubmit);

// Beside it: the call with the shader set before and reset after it, as the page submits.
void BM_TypesetFrozenVertexSubmitWithShader(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value record = FrozenRecord();
    const Value buffer = record.At(TypesetVertexBufferRecord::BUFFER);
    const Value texture = record.At(TypesetVertexBufferRecord::TEXTURE);
    const Value list = Real(pr_trianglelist), shader = Real(kStandardTextShader);
    for (auto _ : state) {
        Call(f_shader_set, GlobalObject, GlobalObject, shader);
        Call(f_vertex_submit, GlobalObject, GlobalObject, buffer, list, texture);
        Call(f_shader_reset, GlobalObject, GlobalObject);
    }
}
BENCHMARK(BM_TypesetFrozenVertexSubmitWithShader);

} // namespace
