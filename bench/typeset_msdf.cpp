// MSDF fonts and superfonts on the runner with the MSDF fixture's game loaded headless on the null
// device (the packer's distance-field DejaVu Sans and the standard one of the same pixel size).
// typeset_super_glyph_copy_all of a font of 3,000 glyphs into a new superfont, beside its floor,
// what the copy cannot avoid: one ds_grid_resize of the target, one region copy of the same rows
// and one ds_map_set a glyph, all through links; the copy should stay within 2 times of the floor.
// And a cached paragraph of 500 characters drawn each frame in the MSDF font (its shader's
// uniforms set for each draw) beside the same paragraph in the standard font, within 1.3 times. A
// frame is the library's per-frame tick, the draw and the batch flushed.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"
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
        if (!Bench_StartNullDevice(64, 64) || !TypesetBench_GameUp(std::string(TYPESET_MSDF_FIXTURE) + "/game.json"))
            std::abort();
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

constexpr double kWrapWidth = 600;

// 500 characters of plain sentences, which both fonts hold, after the font's tag.
Value Paragraph(const char* font)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog while the band plays on. ";
    std::string text = std::string("[") + font + "]";
    for (size_t count = 0; count < 500; ++count) text += sentence[count % sentence.size()];
    return String(text.c_str());
}

void DrawParagraph(benchmark::State& state, const char* font)
{
    RuntimeUp();
    if (!bool(Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, String(font))))
        return state.SkipWithError("the game holds no such font");
    const Value text = Paragraph(font);
    CallMember(Call(twl_Script_typeset, GlobalObject, GlobalObject, text), n_wrap, GlobalObject, Real(kWrapWidth));
    const Value zero = Real(0);
    const auto frame = [&] {
        Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
        Call(twl_Script_draw_text_typeset, GlobalObject, GlobalObject, zero, zero, text);
        GR_VB_Flush();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["characters"] = 500;
}

void BM_TypesetMsdfParagraphDraw(benchmark::State& state)
{
    DrawParagraph(state, "fnt_msdf");
}
BENCHMARK(BM_TypesetMsdfParagraphDraw)->Unit(benchmark::kMicrosecond);

// The same paragraph in the standard DejaVu Sans of the same pixel size.
void BM_TypesetStandardParagraphDraw(benchmark::State& state)
{
    DrawParagraph(state, "fnt_standard");
}
BENCHMARK(BM_TypesetStandardParagraphDraw)->Unit(benchmark::kMicrosecond);

} // namespace
