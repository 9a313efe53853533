// The Devanagari stage on the runner with a game loaded headless and the null graphics device:
// the Devanagari fixture's Krutidev font (tests/typeset/fixtures/devanagari, DejaVu Sans baked by
// the packer with the Windows-1252 characters the Krutidev table draws with). A 500-character
// Hindi paragraph (common words: conjuncts, half forms, short-i signs, rephs, nukta letters) parsed by stage 2, then rewritten by stage 3, each on the generator state reset as a
// model build resets it: stage 3 should stay within 1.5 times of stage 2 on the same text. Beside
// them, a plain C++ longest match of the same packed keys over the same code points (a hash map
// of int64 keys, no rows, no fonts): the lookup's floor.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "BenchDevice.h"
#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "script/Kit.h"
#include "typeset/KrutidevInternal.h"
#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kRunsPerCollection = 256;

TWL_NAME(bench_model);
TWL_NAME(bench_element);

// The paragraph's words, as code points; a space after each.
const std::vector<std::vector<uint32_t>> kWords = {
    {0x0928, 0x092E, 0x0938, 0x094D, 0x0924, 0x0947},                 // namaste
    {0x092D, 0x093E, 0x0930, 0x0924},                                 // bharat
    {0x0939, 0x093F, 0x0928, 0x094D, 0x0926, 0x0940},                 // hindi
    {0x0915, 0x093F, 0x0924, 0x093E, 0x092C},                         // kitab
    {0x0927, 0x0930, 0x094D, 0x092E},                                 // dharm
    {0x0936, 0x0915, 0x094D, 0x0924, 0x093F},                         // shakti
    {0x0935, 0x093F, 0x0926, 0x094D, 0x092F, 0x093E, 0x0932, 0x092F}, // vidyalay
    {0x0915, 0x0943, 0x092A, 0x092F, 0x093E},                         // kripaya
    {0x0917, 0x0930, 0x094D, 0x092E, 0x0940},                         // garmi
    {0x095B, 0x092E, 0x0940, 0x0928},                                 // zamin
    {0x0936, 0x094D, 0x0930, 0x0940},                                 // shri
    {0x0915, 0x094D, 0x0937, 0x092E, 0x093E, 0x0964},                 // kshama, danda
};

std::vector<uint32_t> ParagraphCodes()
{
    std::vector<uint32_t> codes;
    for (size_t w = 0; codes.size() < 500; ++w) {
        for (uint32_t code : kWords[w % kWords.size()]) codes.push_back(code);
        codes.push_back(' ');
    }
    codes.resize(500);
    return codes;
}

std::string Utf8(const std::vector<uint32_t>& codes)
{
    std::string text = "[fnt_krutidev]";
    for (uint32_t code : codes) {
        if (code < 0x80) {
            text += char(code);
        } else {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

bool GameUp()
{
    static const bool device = Bench_StartNullDevice(64, 64);
    return device && TypesetBench_GameUp(std::string(TYPESET_DEVANAGARI_FIXTURE) + "/game.json") &&
           bool(Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, "fnt_krutidev"_s));
}

Value Element(const std::string& text)
{
    return Struct({{n___text, String(text.c_str())},
                   {n___starting_font, "typeset_fallback_font"_s},
                   {n___starting_colour, Real(16777215)},
                   {n___starting_halign, Real(0)},
                   {n___starting_valign, Real(0)},
                   {n___ignore_command_tags, Bool(false)},
                   {n___bidi_hint, Undefined()}});
}

Value Model()
{
    return Struct({{n___has_animation, Bool(false)},
                   {n___has_arabic, Bool(false)},
                   {n___has_thai, Bool(false)},
                   {n___has_hebrew, Bool(false)},
                   {n___has_devanagari, Bool(false)},
                   {n___has_r2l, Bool(false)},
                   {n___valign, Undefined()}});
}

struct Bench {
    Value generator, element, model;
    PTObjectBase* self;
    void Parse()
    {
        CallMember(generator, n___Reset, GlobalObject);
        Set(generator, n___element, element);
        Set(generator, n___overall_bidi, Undefined());
        Call(twl_Script___typeset_gen_2_parser, self, GlobalObject);
    }
    void Convert() { Call(twl_Script___typeset_gen_3_devanagari, self, GlobalObject); }
};

Bench MakeBench()
{
    Bench b{Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject), Element(Utf8(ParagraphCodes())),
            Model(), nullptr};
    SetGlobal(n_bench_model, b.model);
    SetGlobal(n_bench_element, b.element);
    b.self = b.model.Raw()->AsObject();
    return b;
}

void BM_TypesetDevanagariParse(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    Bench b = MakeBench();
    int runs = 0;
    for (auto _ : state) {
        b.Parse();
        if (++runs % kRunsPerCollection == 0) {
            state.PauseTiming();
            GCCollect();
            state.ResumeTiming();
        }
    }
    state.counters["glyphs"] = Get(b.generator, n___glyph_count).ToReal();
}
BENCHMARK(BM_TypesetDevanagariParse)->Unit(benchmark::kMicrosecond);

// Stage 3 alone: each run on a text the parser has just written, the parse outside the timing.
void BM_TypesetDevanagariStage3(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    Bench b = MakeBench();
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Parse();
        if (++runs % kRunsPerCollection == 0) GCCollect();
        state.ResumeTiming();
        b.Convert();
    }
    state.counters["glyphs"] = Get(b.generator, n___glyph_count).ToReal();
}
BENCHMARK(BM_TypesetDevanagariStage3)->Unit(benchmark::kMicrosecond);

// The floor: the same longest match, four to one code points, on the same packed keys in a C++
// hash map, over the paragraph's code points.
void BM_TypesetDevanagariPlainMatch(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value map = Call(twl_Script___typeset_get_krutidev_lookup_map, GlobalObject, GlobalObject);
    const Value keys = Call(f_ds_map_keys_to_array, GlobalObject, GlobalObject, map);
    std::unordered_map<int64_t, std::vector<uint16_t>> table;
    for (int32_t k = 0; k < Call(f_array_length, GlobalObject, GlobalObject, keys).ToInt32(); ++k) {
        const Value codes = Call(f_ds_map_find_value, GlobalObject, GlobalObject, map, keys.At(k));
        std::vector<uint16_t>& value = table[keys.At(k).ToInt64()];
        for (int32_t c = 0; c < Call(f_array_length, GlobalObject, GlobalObject, codes).ToInt32(); ++c)
            value.push_back(uint16_t(codes.At(c).ToInt64()));
    }
    std::vector<uint16_t> input;
    for (uint32_t code : ParagraphCodes()) input.push_back(uint16_t(code));
    std::vector<uint16_t> output;
    for (auto _ : state) {
        output.clear();
        size_t i = 0;
        while (i < input.size()) {
            size_t matched = 0;
            const std::vector<uint16_t>* codes = nullptr;
            for (size_t length = std::min<size_t>(4, input.size() - i); length >= 1 && !codes; --length) {
                const auto found = table.find(Krutidev_PackRun(&input[i], int(length)));
                if (found != table.end()) {
                    codes = &found->second;
                    matched = length;
                }
            }
            if (codes) {
                output.insert(output.end(), codes->begin(), codes->end());
                i += matched;
            } else {
                output.push_back(input[i++]);
            }
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["codes"] = double(output.size());
}
BENCHMARK(BM_TypesetDevanagariPlainMatch)->Unit(benchmark::kMicrosecond);

} // namespace
