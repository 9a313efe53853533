// The text library's fonts on the runner with a game loaded headless: the fonts fixture's DejaVu
// Sans fonts (tests/typeset/fixtures/fonts, baked by the packer: four of 95 glyphs and one of
// 2,000 loaded, two skipped). The start-up sweep that loads them beside its floor, the same
// fonts' font_get_info calls alone (what the loader cannot avoid), which the sweep should stay
// within 3 times of; and typeset_glyph_get beside one ds_map_find_value through a function link
// (the font's name in the registry), which it should stay within 4 times of.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "script/Kit.h"
#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// Sweeps between two collections of the records they leave behind.
constexpr int kSweepsPerCollection = 32;

// The fixture's game up, with the library's fonts swept in.
bool GameUp()
{
    return TypesetBench_GameUp(std::string(TYPESET_FONTS_FIXTURE) + "/game.json") &&
           bool(Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, "fnt_many"_s));
}

// The font assets the sweep loads, by index.
std::vector<Value> LoadedFonts()
{
    std::vector<Value> fonts;
    for (Value index = Real(0); Call(f_font_exists, GlobalObject, GlobalObject, index); index += Real(1))
        if (Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject,
                 Call(f_font_get_name, GlobalObject, GlobalObject, index)))
            fonts.push_back(index);
    return fonts;
}

// Each sweep into an empty registry, as at start-up: the fonts are deleted before it, untimed.
void BM_TypesetFontSweep(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::vector<Value> fonts = LoadedFonts();
    std::vector<Value> names;
    for (const Value& font : fonts) names.push_back(Call(f_font_get_name, GlobalObject, GlobalObject, font));
    int sweeps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const Value& name : names) Call(twl_Script_typeset_font_delete, GlobalObject, GlobalObject, name);
        if (++sweeps % kSweepsPerCollection == 0) GCCollect();
        state.ResumeTiming();
        Call(twl_Script___typeset_font_add_all_from_project, GlobalObject, GlobalObject);
    }
    state.counters["fonts"] = double(fonts.size());
}
BENCHMARK(BM_TypesetFontSweep)->Unit(benchmark::kMillisecond);

// The floor: font_get_info of each font the sweep loads, through its link, and nothing else.
void BM_TypesetFontSweepFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::vector<Value> fonts = LoadedFonts();
    int sweeps = 0;
    for (auto _ : state) {
        for (const Value& font : fonts)
            benchmark::DoNotOptimize(Call(f_font_get_info, GlobalObject, GlobalObject, font));
        if (++sweeps % kSweepsPerCollection == 0) {
            state.PauseTiming();
            GCCollect();
            state.ResumeTiming();
        }
    }
    state.counters["fonts"] = double(fonts.size());
}
BENCHMARK(BM_TypesetFontSweepFloor)->Unit(benchmark::kMillisecond);

// A's advance, the character given as its code point (a real, which needs no ord).
void BM_TypesetGlyphGet(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value font = "fnt_regular"_s;
    const Value character = Real(65);
    const Value property = Real(TypesetGlyphColumn::ADVANCE);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Call(twl_Script_typeset_glyph_get, GlobalObject, GlobalObject, font, character, property));
}
BENCHMARK(BM_TypesetGlyphGet);

// The floor: one lookup of the font's name in the registry through the link.
void BM_TypesetGlyphGetFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value fonts = Call(twl_Script___typeset_get_font_data_map, GlobalObject, GlobalObject);
    const Value font = "fnt_regular"_s;
    for (auto _ : state) benchmark::DoNotOptimize(Call(f_ds_map_find_value, GlobalObject, GlobalObject, fonts, font));
}
BENCHMARK(BM_TypesetGlyphGetFloor);

} // namespace
