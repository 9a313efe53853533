// Text on the null graphics device: draw_text of 1,000 characters of DejaVu Sans added at run time
// with its glyphs already in the cache; 500 new glyphs into the cache beside FreeType rendering
// the same glyphs alone; wrapping a 10 KB text with string_width_ext beside one pass that sums
// the advances. Process CPU time.
#include "BenchDevice.h"
#include "BenchSaveArea.h"
#include "font/Font.h"
#include "font/FontSettings.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "font/TrueTypeFace.h"
#include "gfx/VertexBatch.h"
#include "runner/world/FrameClock.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kFontFile = "DejaVuSans.ttf";

// The device and the font, made once.
int32_t Font()
{
    static const int32_t index = [] {
        // The font file is looked for in the save area and the game's files before the system's
        // fonts: without a save area the sandbox refuses the first look-up.
        static const BenchSaveArea area;
        Bench_StartNullDevice(64, 64);
        Font_Reset();
        Font_Settings().texturePageSize = 2048;
        return Font_AddTrueType(kFontFile, 14, false, false, 32, 255);
    }();
    return index;
}

void BM_DrawTextWarm(benchmark::State& state)
{
    Text_SetFont(Font());
    std::string line;
    while (line.size() < 1000) line += "The quick brown fox jumps over the lazy dog. ";
    line.resize(1000);
    Text_Draw(0, 0, line.c_str(), -1, -1);
    GR_VB_Flush();
    for (auto _ : state) {
        Text_Draw(0, 0, line.c_str(), -1, -1);
        GR_VB_Flush();
    }
}
BENCHMARK(BM_DrawTextWarm)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// 500 glyphs not yet cached, each frame a new batch of them (the cache's cells are refilled).
void BM_CacheNewGlyphs(benchmark::State& state)
{
    CFontTW* font = Font_Get(Font());
    size_t from = 200;
    for (auto _ : state) {
        ++g_FrameClock.frameCount;
        for (size_t i = 0; i < 500; ++i) {
            FontGlyph& glyph = const_cast<FontGlyph&>(font->Glyphs()[(from + i) % font->Glyphs().size()]);
            glyph.x = glyph.y = -1;
            font->FindGlyph(glyph.character);
        }
        from += 500;
    }
}
BENCHMARK(BM_CacheNewGlyphs)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRenderAlone(benchmark::State& state)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    TrueTypeFace face;
    std::string error;
    face.Open(bytes.data(), bytes.size(), 14, &error);
    const CFontTW* font = Font_Get(Font());
    size_t from = 200;
    for (auto _ : state) {
        for (size_t i = 0; i < 500; ++i) {
            FontGlyph glyph = font->Glyphs()[(from + i) % font->Glyphs().size()];
            TrueTypeFace::Image image;
            benchmark::DoNotOptimize(face.Render(glyph.character, true, &glyph, &image));
        }
        from += 500;
    }
}
BENCHMARK(BM_FreeTypeRenderAlone)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

std::string TenKilobytes()
{
    std::string text;
    while (text.size() < 10240) text += "Towers hold the line while waves of enemies walk the road. ";
    return text;
}

void BM_WrapTenKilobytes(benchmark::State& state)
{
    Text_SetFont(Font());
    const std::string text = TenKilobytes();
    for (auto _ : state) benchmark::DoNotOptimize(Text_StringWidth(text.c_str(), -1, 300));
}
BENCHMARK(BM_WrapTenKilobytes)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_SumAdvancesOnce(benchmark::State& state)
{
    CFontTW* font = Font_Get(Font());
    const std::string text = TenKilobytes();
    for (auto _ : state) {
        int64_t sum = 0;
        for (char c : text) sum += font->GetShift(uint8_t(c));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumAdvancesOnce)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
