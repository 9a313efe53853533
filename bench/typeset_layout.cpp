// The text library's layout stages on the runner with a game loaded headless (the layout fixture's
// DejaVu Sans 12, baked by the packer) and the null device: stages 4 to 8 (words, bidirectional
// order, lines, pages, glyph positions) of a 500-character paragraph wrapped at 300, under three
// alignments and with one right-to-left run, its parse redone untimed before each run; beside the
// floor, draw_text_ext of the same characters at the same width in the same baked font, which the
// stages should stay within 4 times of; and beside a plain C++ greedy wrap of the same advances.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDevice.h"
#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "script/Kit.h"
#include "typeset/LayoutInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kBuildsPerCollection = 64;
constexpr double kWrapWidth = 300;

// The fixture's game up on the null device.
bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_LAYOUT_FIXTURE) + "/game.json");
}

// A new stand-in model of the paragraph with stages 1 and 2 run: what stages 4 to 8 start from.
Value Parsed(const Value& element)
{
    const Value model = Call(twl_Script_layout_fixture_model, GlobalObject, GlobalObject);
    Call(twl_Script_parser_fixture_build, GlobalObject, GlobalObject, element, model);
    return model;
}

const CompiledFunction kStages[] = {twl_Script___typeset_gen_4_build_words, twl_Script___typeset_gen_5_finalize_bidi,
                                    twl_Script___typeset_gen_6_build_lines, twl_Script___typeset_gen_7_build_pages,
                                    twl_Script___typeset_gen_8_position_glyphs};

void BM_TypesetLayoutStages(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value element = Call(twl_Script_layout_fixture_element, GlobalObject, GlobalObject,
                               String(TypesetBench_Markup().c_str()), Real(kWrapWidth));
    int builds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++builds % kBuildsPerCollection == 0) GCCollect();
        const Value model = Parsed(element);
        PTObjectBase* self = model.Raw()->AsObject();
        state.ResumeTiming();
        for (CompiledFunction stage : kStages) Call(stage, self, GlobalObject);
    }
    state.counters["lines"] =
        Get(Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject), n___line_count).ToReal();
}
BENCHMARK(BM_TypesetLayoutStages)->Unit(benchmark::kMicrosecond);

// The floor: the same characters drawn by draw_text_ext at the same width in the baked font.
void BM_TypesetLayoutFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    TypesetBench_DrawTextFloor(state, kWrapWidth);
}
BENCHMARK(BM_TypesetLayoutFloor)->Unit(benchmark::kMicrosecond);

// Beside them: a greedy wrap of the parsed glyphs' advances at the same width in plain C++.
void BM_TypesetLayoutGreedyWrap(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value element = Call(twl_Script_layout_fixture_element, GlobalObject, GlobalObject,
                               String(TypesetBench_Markup().c_str()), Real(kWrapWidth));
    Parsed(element);
    const Value generator = Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject);
    const GenTable& glyphs = Generator_Tables().glyphs.Rows();
    std::vector<double> advances;
    std::vector<bool> spaces;
    for (int32_t g = 0; g < Get(generator, n___glyph_count).ToInt32(); ++g) {
        advances.push_back(glyphs.Number(g, TypesetGenGlyph::SEPARATION));
        spaces.push_back(glyphs.Number(g, TypesetGenGlyph::UNICODE) == 32);
    }
    for (auto _ : state) {
        int32_t lines = 1;
        double line = 0, word = 0;
        for (size_t g = 0; g < advances.size(); ++g) {
            if (spaces[g]) {
                if (line + word > kWrapWidth) {
                    ++lines;
                    line = 0;
                }
                line += word + advances[g];
                word = 0;
            } else {
                word += advances[g];
            }
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_TypesetLayoutGreedyWrap)->Unit(benchmark::kMicrosecond);

} // namespace
