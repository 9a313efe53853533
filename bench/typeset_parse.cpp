// The markup parser on the runner with a game loaded headless and the null graphics device: the
// parser fixture's DejaVu Sans (tests/typeset/fixtures/parser, baked by the packer at size 12).
// Stage 2 of a 500-character paragraph with 20 tags (fonts, colours, [scale], [wave], [nbsp], a
// colour literal), each run on the generator state reset as a model build resets it; beside its
// floor, draw_text_ext of the same text without its tags at a width of 300 in the same baked
// font, the batch flushed, which the parse should stay within 5 times of.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchDevice.h"
#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "script/Kit.h"
#include "typeset/GeneratorInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// Parses between two collections of the tag arrays they leave behind.
constexpr int kParsesPerCollection = 256;

const Function f_draw_set_font("draw_set_font");
const Function f_draw_text_ext("draw_text_ext");
TWL_NAME(bench_model);
TWL_NAME(bench_element);

// The paragraph's words, and the tags that stand before some of them (20 in all).
const char* const kWords =
    "Towers stand by the lanes and the enemies walk on until one reaches the edge of the field. Buy a tower "
    "from the shop, place it beside a lane and aim the weapon at what comes. Each wave is stronger than the "
    "last, with more gold for every enemy that falls and a score that grows with each level you survive. The "
    "shop has four buttons: archers, mages, cannons and walls. Walls hold a lane for a while, cannons hit "
    "hard but slowly, mages slow whole";
const char* const kTags[] = {"[fnt_bold]",  "[/f]",     "[c_red]",   "[/c]",     "[scale,2]", "[/s]",       "[wave]",
                             "[/wave]",     "[nbsp]",   "[#FFD700]", "[c_lime]", "[/c]",      "[fnt_bold]", "[/f]",
                             "[scale,1.5]", "[/scale]", "[WAVE]",    "[/WAVE]",  "[nbsp,2]",  "[/]"};

// The paragraph with its tags before every 20th word or so, and the same text without them.
void Paragraph(std::string* tagged, std::string* plain)
{
    std::string words;
    while (words.size() < 500) words += std::string(kWords) + " ";
    words.resize(500);
    int tag = 0, word = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        if ((i == 0 || words[i - 1] == ' ') && word++ % 4 == 1 && tag < 20) *tagged += kTags[tag++];
        *tagged += words[i];
    }
    *plain = words;
}

bool GameUp()
{
    static const bool device = Bench_StartNullDevice(64, 64);
    return device && TypesetBench_GameUp(std::string(TYPESET_PARSER_FIXTURE) + "/game.json") &&
           bool(Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, "fnt_bold"_s));
}

Value Element(const std::string& text)
{
    return Struct({{n___text, String(text.c_str())},
                   {n___starting_font, "fnt_regular"_s},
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
                   {n___has_hebrew, Bool(false)},
                   {n___valign, Undefined()}});
}

void BM_TypesetParse(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    std::string tagged, plain;
    Paragraph(&tagged, &plain);
    const Value generator = Call(twl_Script___typeset_get_generator_state, GlobalObject, GlobalObject);
    const Value element = Element(tagged);
    const Value model = Model();
    SetGlobal(n_bench_model, model);
    SetGlobal(n_bench_element, element);
    PTObjectBase* self = model.Raw()->AsObject();
    int parses = 0;
    for (auto _ : state) {
        CallMember(generator, n___Reset, GlobalObject);
        Set(generator, n___element, element);
        Set(generator, n___overall_bidi, Undefined());
        Call(twl_Script___typeset_gen_2_parser, self, GlobalObject);
        if (++parses % kParsesPerCollection == 0) {
            state.PauseTiming();
            GCCollect();
            state.ResumeTiming();
        }
    }
    state.counters["glyphs"] = Get(generator, n___glyph_count).ToReal();
    state.counters["controls"] = Get(generator, n___control_count).ToReal();
}
BENCHMARK(BM_TypesetParse)->Unit(benchmark::kMicrosecond);

// The floor: the runner's own text drawing of the text without its tags, wrapped at 300.
void BM_TypesetParseFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    std::string tagged, plain;
    Paragraph(&tagged, &plain);
    Value font = Real(0);
    while (Call(f_font_get_name, GlobalObject, GlobalObject, font) != "fnt_regular"_s) font += Real(1);
    Call(f_draw_set_font, GlobalObject, GlobalObject, font);
    const Value text = String(plain.c_str());
    const Value separation = Real(-1);
    const Value width = Real(300);
    const Value zero = Real(0);
    for (auto _ : state) {
        Call(f_draw_text_ext, GlobalObject, GlobalObject, zero, zero, text, separation, width);
        GR_VB_Flush();
    }
}
BENCHMARK(BM_TypesetParseFloor)->Unit(benchmark::kMicrosecond);

} // namespace
