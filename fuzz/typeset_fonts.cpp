// Fuzz target: the text library's project font loader on the runner's font information from
// outside. The first byte picks the FONT record layout (even the older 15, odd the ascender
// layout); the rest is a whole "FORM" image whose TPAG chunk is read first, then FONT. Every font
// the runner accepts is handed to __typeset_font_add_from_project, which turns its font_get_info,
// texture and kerning into the library's glyph grid, glyphs map and kerning map; then a line is
// measured and drawn in it through the library. The fuzz game's world (FuzzRunner.cpp) with the
// library's text shaders (FuzzTypeset.h) and the null device stand under it. Only the library's
// own errors may stop a load; after a load every glyph the map names has its row inside the grid.
//
// Seeds: "-write_seeds=<folder>" writes the packer's FONT images of a baked font in both layouts
// (FuzzFontImages.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "FuzzFontImages.h"
#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "FuzzTypeset.h"
#include "font/FontTable.h"
#include "gfx/GraphicsDevice.h"
#include "lib/BufferTable.h"
#include "runner/data/format/ContainerFormat.h"
#include "script/Kit.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

void WriteSeeds(const std::string& folder)
{
    const std::vector<std::vector<uint8_t>> images = FuzzFont_BakedImages();
    for (size_t i = 0; i < images.size(); ++i) {
        std::vector<uint8_t> image{uint8_t(i)};
        image.insert(image.end(), images[i].begin(), images[i].end());
        Fuzz_WriteFile(folder + "/font_" + std::to_string(i) + ".bin", image);
    }
}

// Every glyph of the record's map has its row inside the record's grid.
void CheckRecord(const Value& name)
{
    const Value record = Call(twl_Script___typeset_get_font_data, nullptr, nullptr, name);
    const Value grid = Get(record, n___glyph_data_grid);
    const Value glyphs = Get(record, n___glyphs_map);
    const double rows = Call(f_ds_grid_width, nullptr, nullptr, grid).ToReal();
    const Value codes = Call(f_ds_map_keys_to_array, nullptr, nullptr, glyphs);
    const int32_t n = Call(f_array_length, nullptr, nullptr, codes).ToInt32();
    for (int32_t i = 0; i < n; ++i) {
        const double row = Call(f_ds_map_find_value, nullptr, nullptr, glyphs, codes.At(i)).ToReal();
        if (!(row >= 0 && row < rows)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    // The device first, so the game's shaders are made on it as the game loads.
    g_GraphicsDevice.backEnd = "null";
    if (!GR_D3D_Init(nullptr, 64, 48, 0)) std::abort();
    FuzzRunner_Start(FuzzTypeset_Game());
    Call(twl_Script___typeset_initialize, nullptr, nullptr);
    std::atexit(BufferTable_FreeAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1) return 0;
    const uint8_t version = (input[0] & 1) ? FONT_RECORD_ASCENDER_FORMAT : uint8_t(15);
    const FuzzDataImage image(input + 1, size - 1);
    if (!image.Listed()) return 0;
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        if (header.tag == Chunk_Tag(CHUNK_TPAG)) TPAG_Load(chunk);
    }
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        if (header.tag == Chunk_Tag(CHUNK_FONT)) FONT_Load(chunk, version);
    }
    std::vector<Value> names;
    for (int32_t i = 0; i < Font_Count(); ++i) {
        if (!Font_Get(i)) continue;
        const Value name = Call(f_font_get_name, nullptr, nullptr, Real(i));
        if (!FuzzTypeset_Run([&] { Call(twl_Script___typeset_font_add_from_project, nullptr, nullptr, Real(i)); }))
            continue;
        names.push_back(name);
        CheckRecord(name);
        const Value line = "["_s + name + "]Wave AV\xE2\x96\xAF"_s;
        FuzzTypeset_Run([&] { Call(twl_Script_string_width_typeset, nullptr, nullptr, line); });
        FuzzTypeset_Run([&] { Call(twl_Script_draw_text_typeset, nullptr, nullptr, Real(2), Real(3), line); });
    }
    for (const Value& name : names) Call(twl_Script_typeset_font_delete, nullptr, nullptr, name);
    Set(Call(twl_Script___typeset_get_state, nullptr, nullptr), n___default_font, Undefined());
    Font_Shutdown();
    Textures_FreeRun();
    TexturePage_FreeAll();
    Fuzz_Collect();
    return 0;
}
