// The text model at hostile sizes, on the runner with the pages fixture's game loaded headless (its
// DejaVu Sans 12 baked by the packer) and the null device: what a model built by its constructor
// holds with N page breaks and with N characters, beside the vertices draw_text_ext writes for the
// same characters without markup (4 a glyph at the batch's stride, which it should stay within 4
// times of); a model wrapped at width 0, whose time should grow linearly with its characters; and
// a megabyte of plain text laid out beside string_width of it (within 10 times).
//
// Memory is the process heap in use (malloc's arena and mapped blocks) across the build with the
// model held, after one build of the same text has grown the generator's grids; the counters give
// it whole and per unit (page break or character).

#include <benchmark/benchmark.h>

#include <malloc.h>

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

const Function f_draw_set_font("draw_set_font");
const Function f_draw_text_ext("draw_text_ext");
const Function f_string_width("string_width");

bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_PAGES_FIXTURE) + "/game.json");
}

int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
}

// count characters of the benchmarks' sentences, without markup.
std::string Characters(int64_t count)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog while the band plays on. ";
    std::string text;
    text.reserve(size_t(count));
    while (int64_t(text.size()) < count) text += sentence;
    text.resize(size_t(count));
    return text;
}

// count page breaks, each after one letter.
std::string PageBreaks(int64_t count)
{
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += "a[/page]";
    return text;
}

Value Build(const std::string& text, double width)
{
    const Value element = Call(twl_Script_layout_fixture_element, GlobalObject, GlobalObject, String(text.c_str()),
                               Real(width));
    Set(element, n___freeze, Bool(false));
    return New(twl_Script___typeset_class_model, GlobalObject, GlobalObject, element, "sizes"_s);
}

void Drop(const Value& model)
{
    CallMember(model, n___flush, GlobalObject);
    Call(f_array_resize, GlobalObject, GlobalObject,
         Get(Call(twl_Script___typeset_get_cache_state, GlobalObject, GlobalObject), n___mcache_name_array), Real(0));
}

// The heap a model of the text holds, the grids grown by a build before.
void HeldBy(benchmark::State& state, const std::string& text, double units)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const int64_t start = HeapInUse();
    Drop(Build(text, -1));
    GCCollect();
    state.counters["grids_per_unit"] = double(HeapInUse() - start) / units;
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t before = HeapInUse();
        Value model = Build(text, -1);
        bytes = HeapInUse() - before;
        state.PauseTiming();
        Drop(model);
        model = Undefined();
        GCCollect();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["bytes_per_unit"] = double(bytes) / units;
}

void BM_TypesetModelPageBreaks(benchmark::State& state)
{
    HeldBy(state, PageBreaks(state.range(0)), double(state.range(0)));
}
BENCHMARK(BM_TypesetModelPageBreaks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TypesetModelCharacters(benchmark::State& state)
{
    HeldBy(state, Characters(state.range(0)), double(state.range(0)));
}
BENCHMARK(BM_TypesetModelCharacters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// count bytes of invalid UTF-8: lone continuation bytes and lead bytes cut short, each read as a
// code point the font mostly lacks.
std::string InvalidUtf8(int64_t count)
{
    std::string text;
    for (int64_t i = 0; i < count; ++i) text += char(i % 3 == 2 ? 0xE2 : 0x80 + i % 64);
    return text;
}

void BM_TypesetModelInvalidUtf8(benchmark::State& state)
{
    HeldBy(state, InvalidUtf8(state.range(0)), double(state.range(0)));
}
BENCHMARK(BM_TypesetModelInvalidUtf8)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The flush of a model of count page breaks: every page's buffer deleted and taken out of the
// collector's lists.
void BM_TypesetFlushPageBreaks(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::string text = PageBreaks(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const Value model = Build(text, -1);
        state.ResumeTiming();
        Drop(model);
        state.PauseTiming();
        GCCollect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypesetFlushPageBreaks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: draw_text_ext of the characters in the baked font, unwrapped; the bytes are the
// vertices it writes (4 a visible glyph at the batch's stride).
void BM_TypesetDrawTextExtCharacters(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    Call(f_draw_set_font, GlobalObject, GlobalObject, Real(0));
    const std::string characters = Characters(state.range(0));
    const Value text = String(characters.c_str());
    const Value zero = Real(0), separation = Real(-1), width = Real(-1);
    for (auto _ : state) {
        Call(f_draw_text_ext, GlobalObject, GlobalObject, zero, zero, text, separation, width);
        state.PauseTiming();
        state.counters["stride"] = double(g_VertexBatch.stride);
        GR_VB_Flush();
        state.ResumeTiming();
    }
    int64_t visible = 0;
    for (char c : characters) visible += c != ' ';
    state.counters["bytes"] = double(visible * 4) * state.counters["stride"];
    state.counters["bytes_per_unit"] = double(visible * 4) * state.counters["stride"] / double(state.range(0));
}
BENCHMARK(BM_TypesetDrawTextExtCharacters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Wrapped at width 0: every glyph a line of its own.
void BM_TypesetBuildWidthZero(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::string text = Characters(state.range(0));
    for (auto _ : state) {
        const Value model = Build(text, 0);
        state.PauseTiming();
        Drop(model);
        GCCollect();
        state.ResumeTiming();
    }
    state.counters["lines"] =
        Get(Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject), n___line_count).ToReal();
}
BENCHMARK(BM_TypesetBuildWidthZero)->Arg(2200)->Arg(4400)->Arg(8800)->Arg(17600)->Unit(benchmark::kMillisecond);

constexpr int64_t kMegabyte = 1 << 20;

void BM_TypesetBuildMegabyte(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::string text = Characters(kMegabyte);
    for (auto _ : state) {
        const Value model = Build(text, -1);
        state.PauseTiming();
        Drop(model);
        GCCollect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypesetBuildMegabyte)->Unit(benchmark::kMillisecond);

// The floor: string_width of the same megabyte in the baked font.
void BM_TypesetStringWidthMegabyte(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    Call(f_draw_set_font, GlobalObject, GlobalObject, Real(0));
    const Value text = String(Characters(kMegabyte).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(Call(f_string_width, GlobalObject, GlobalObject, text));
}
BENCHMARK(BM_TypesetStringWidthMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
