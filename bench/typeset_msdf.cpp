// Superfonts on the runner with the text library started: typeset_super_glyph_copy_all of a font
// of 3,000 glyphs into a new superfont, beside its floor, what the copy cannot avoid: one
// ds_grid_resize of the target, one region copy of the same rows and one ds_map_set a glyph, all
// through links. The copy should stay within 2 times of the floor.
//
// Left for when the packer writes MSDF fonts: the cached 500-character paragraph drawn each frame
// in an MSDF font beside the same draw in the standard font.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RunnerBenchSupport.h"
#include "core/GC.h"
#include "script/Kit.h"
#include "typeset/GeneratorInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kGlyphs = 3000;
// Copies between two collections of the records they leave behind.
constexpr int kCopiesPerCollection = 64;

// A standard font of kGlyphs glyphs (code points from 33, the space among them), every cell a
// number, as a loader leaves it.
void RuntimeUp()
{
    static const bool up = [] {
        RunnerBench_RuntimeUp();
        Call(twl_Script___typeset_initialize, GlobalObject, GlobalObject);
        const Value font = New(twl_Script___typeset_class_font, GlobalObject, GlobalObject, "bench_big"_s,
                               Real(kGlyphs), Bool(false));
        const Value grid = Get(font, n___glyph_data_grid);
        const Value map = Get(font, n___glyphs_map);
        for (int g = 0; g < kGlyphs; ++g) {
            const double code = g == 0 ? 32 : 32 + g;
            for (int column = 0; column < TypesetGlyphColumn::COUNT; ++column)
                DsGridSet_Fast(grid, Real(g), Real(column), Real(column == TypesetGlyphColumn::UNICODE ? code : 1));
            Call(f_ds_map_set, GlobalObject, GlobalObject, map, Real(code), Real(g));
        }
        CallMember(font, n___calculate_font_height, GlobalObject);
        return true;
    }();
    static_cast<void>(up);
}

void BM_TypesetSuperGlyphCopyAll(benchmark::State& state)
{
    RuntimeUp();
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Call(twl_Script_typeset_font_delete, GlobalObject, GlobalObject, "bench_super"_s);
        Call(twl_Script_typeset_super_create, GlobalObject, GlobalObject, "bench_super"_s);
        if (++copies % kCopiesPerCollection == 0) GCCollect();
        state.ResumeTiming();
        Call(twl_Script_typeset_super_glyph_copy_all, GlobalObject, GlobalObject, "bench_super"_s, "bench_big"_s,
             Bool(false));
    }
    state.counters["glyphs"] = kGlyphs;
}
BENCHMARK(BM_TypesetSuperGlyphCopyAll)->Unit(benchmark::kMicrosecond);

// The floor: a fresh one-slot grid and map (untimed), then the resize, the region copy of every
// glyph's rows and the map's entries.
void BM_TypesetSuperGlyphCopyAllFloor(benchmark::State& state)
{
    RuntimeUp();
    const Value source = Get(Call(twl_Script___typeset_get_font_data, GlobalObject, GlobalObject, "bench_big"_s),
                             n___glyph_data_grid);
    std::vector<Value> codes;
    for (int g = 0; g < kGlyphs; ++g) codes.push_back(Real(g == 0 ? 32 : 32 + g));
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Value grid = Call(f_ds_grid_create, GlobalObject, GlobalObject, Real(1), Real(TypesetGlyphColumn::COUNT));
        const Value map = Call(f_ds_map_create, GlobalObject, GlobalObject);
        state.ResumeTiming();
        Call(f_ds_grid_resize, GlobalObject, GlobalObject, grid, Real(kGlyphs + 1), Real(TypesetGlyphColumn::COUNT));
        Call(f_ds_grid_set_grid_region, GlobalObject, GlobalObject, grid, source, Real(0), Real(0), Real(kGlyphs - 1),
             Real(TypesetGlyphColumn::COUNT - 1), Real(1), Real(0));
        for (int g = 0; g < kGlyphs; ++g)
            Call(f_ds_map_set, GlobalObject, GlobalObject, map, codes[size_t(g)], Real(g + 1));
        state.PauseTiming();
        Call(f_ds_grid_destroy, GlobalObject, GlobalObject, grid);
        Call(f_ds_map_destroy, GlobalObject, GlobalObject, map);
        if (++copies % kCopiesPerCollection == 0) GCCollect();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = kGlyphs;
}
BENCHMARK(BM_TypesetSuperGlyphCopyAllFloor)->Unit(benchmark::kMicrosecond);

} // namespace
