// draw_text_typeset on the runner with a game loaded headless (the HUD fixture's fonts, baked by
// the packer, and its standard text shader) and the null device. A frame of 50 paragraphs of
// about 200 characters of markup (colours, a font change, [wave]) wrapped at 300, drawn each frame
// unchanged (their elements and models cached: within 0.3 times the floor) and with every text
// changed each frame (an element and a model built for each: within 20 times the floor), beside
// the floor, draw_text_ext of the same strings without their tags at the same width; and 100
// cached four-digit counters a frame beside draw_text of the same strings (within 6 times); and a
// counter as the game's HUD draws it (its font and alignment tags, then the number) with a number
// never drawn before each frame, beside draw_text of the number. A frame is the library's
// per-frame tick, the draws and the batch flushed.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TypesetBenchSupport.h"
#include "core/GC.h"
#include "gfx/VertexBatch.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kParagraphs = 50;
constexpr int kCounters = 100;
constexpr double kWrapWidth = 300;
// Uncached frames between two clear-outs of the caches the changed texts leave behind.
constexpr int kFramesPerClearOut = 16;

bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_HUD_FIXTURE) + "/game.json");
}

// Paragraph i: its markup, and the same characters without the tags.
struct Paragraph {
    std::string markup, plain;
};
Paragraph MakeParagraph(int i)
{
    const std::string n = std::to_string(i);
    const std::string pieces[][2] = {
        {"[c_yellow]", "Paragraph " + n + " tells of gold "},
        {"[/c]", "earned by towers that hold the lanes "},
        {"[fnt_regular_small]", "while the enemies march on from the right "},
        {"[fnt_regular][wave]", "in waves "},
        {"[/wave][c_red]", "that grow stronger every level "},
        {"[/c]", "until the shop runs dry and the score is all."},
    };
    Paragraph p;
    for (const auto& piece : pieces) {
        p.markup += piece[0] + piece[1];
        p.plain += piece[1];
    }
    return p;
}

const std::vector<Paragraph>& Paragraphs()
{
    static const std::vector<Paragraph> paragraphs = [] {
        std::vector<Paragraph> all;
        for (int i = 0; i < kParagraphs; ++i) all.push_back(MakeParagraph(i));
        return all;
    }();
    return paragraphs;
}

void DrawTypeset(const Value& text, double y)
{
    CallMember(Call(twl_Script_typeset, GlobalObject, GlobalObject, text), n_wrap, GlobalObject, Real(kWrapWidth));
    Call(twl_Script_draw_text_typeset, GlobalObject, GlobalObject, Real(0), Real(y), text);
}

void Frame(const std::vector<Value>& texts)
{
    Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
    double y = 0;
    for (const Value& text : texts) DrawTypeset(text, y += 4);
    GR_VB_Flush();
}

void ClearOut()
{
    Call(twl_Script_typeset_flush_everything, GlobalObject, GlobalObject);
    GCCollect();
}

void BM_TypesetDrawCached(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    std::vector<Value> texts;
    for (const Paragraph& p : Paragraphs()) texts.push_back(String(p.markup.c_str()));
    Frame(texts);
    for (auto _ : state) Frame(texts);
    state.counters["paragraphs"] = kParagraphs;
    ClearOut();
}
BENCHMARK(BM_TypesetDrawCached)->Unit(benchmark::kMicrosecond);

void BM_TypesetDrawUncached(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    int64_t frame = 0;
    std::vector<Value> texts(kParagraphs);
    for (auto _ : state) {
        state.PauseTiming();
        ++frame;
        for (int i = 0; i < kParagraphs; ++i)
            texts[size_t(i)] = String((Paragraphs()[size_t(i)].markup + " " + std::to_string(frame)).c_str());
        if (frame % kFramesPerClearOut == 0) ClearOut();
        state.ResumeTiming();
        Frame(texts);
    }
    state.counters["paragraphs"] = kParagraphs;
    ClearOut();
}
BENCHMARK(BM_TypesetDrawUncached)->Unit(benchmark::kMicrosecond);

// The floor: the paragraphs without their tags, drawn by draw_text_ext at the same width.
void BM_TypesetDrawFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    static const Function drawSetFont("draw_set_font");
    static const Function drawTextExt("draw_text_ext");
    Call(drawSetFont, GlobalObject, GlobalObject, Real(0));
    std::vector<Value> texts;
    for (const Paragraph& p : Paragraphs()) texts.push_back(String(p.plain.c_str()));
    const Value x = Real(0), separation = Real(-1), width = Real(kWrapWidth);
    for (auto _ : state) {
        double y = 0;
        for (const Value& text : texts)
            Call(drawTextExt, GlobalObject, GlobalObject, x, Real(y += 4), text, separation, width);
        GR_VB_Flush();
    }
    state.counters["paragraphs"] = kParagraphs;
}
BENCHMARK(BM_TypesetDrawFloor)->Unit(benchmark::kMicrosecond);

std::vector<Value> Counters()
{
    std::vector<Value> counters;
    for (int i = 0; i < kCounters; ++i) counters.push_back(String(std::to_string(1000 + 37 * i).c_str()));
    return counters;
}

void BM_TypesetDrawCounters(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const std::vector<Value> counters = Counters();
    const auto frame = [&] {
        Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
        double y = 0;
        for (const Value& text : counters)
            Call(twl_Script_draw_text_typeset, GlobalObject, GlobalObject, Real(0), Real(y += 2), text);
        GR_VB_Flush();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["counters"] = kCounters;
    ClearOut();
}
BENCHMARK(BM_TypesetDrawCounters)->Unit(benchmark::kMicrosecond);

// The floor: draw_text of the same strings.
void BM_TypesetDrawCountersFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    static const Function drawSetFont("draw_set_font");
    static const Function drawText("draw_text");
    Call(drawSetFont, GlobalObject, GlobalObject, Real(0));
    const std::vector<Value> counters = Counters();
    for (auto _ : state) {
        double y = 0;
        for (const Value& text : counters) Call(drawText, GlobalObject, GlobalObject, Real(0), Real(y += 2), text);
        GR_VB_Flush();
    }
    state.counters["counters"] = kCounters;
}
BENCHMARK(BM_TypesetDrawCountersFloor)->Unit(benchmark::kMicrosecond);

// The HUD's counter: a number not drawn before each frame, behind the tags the game puts first.
void BM_TypesetDrawChangingCounter(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    int64_t gold = 1000;
    Value text;
    const auto next = [&] { text = String(("[fnt_regular][fa_left][fa_middle]" + std::to_string(++gold)).c_str()); };
    for (auto _ : state) {
        state.PauseTiming();
        next();
        if (gold % (kFramesPerClearOut * 64) == 0) ClearOut();
        state.ResumeTiming();
        Call(twl_Script___typeset_tick, GlobalObject, GlobalObject);
        Call(twl_Script_draw_text_typeset, GlobalObject, GlobalObject, Real(36), Real(20), text);
        GR_VB_Flush();
    }
    ClearOut();
}
BENCHMARK(BM_TypesetDrawChangingCounter)->Unit(benchmark::kMicrosecond);

// The floor: draw_text of the number alone.
void BM_TypesetDrawChangingCounterFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    static const Function drawSetFont("draw_set_font");
    static const Function drawText("draw_text");
    Call(drawSetFont, GlobalObject, GlobalObject, Real(1)); // fnt_regular
    int64_t gold = 1000;
    Value text;
    for (auto _ : state) {
        state.PauseTiming();
        text = String(std::to_string(++gold).c_str());
        state.ResumeTiming();
        Call(drawText, GlobalObject, GlobalObject, Real(36), Real(20), text);
        GR_VB_Flush();
    }
}
BENCHMARK(BM_TypesetDrawChangingCounterFloor)->Unit(benchmark::kMicrosecond);

} // namespace
