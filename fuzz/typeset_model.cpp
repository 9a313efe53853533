// Fuzz target: a whole text element built and drawn from element text from outside, on the fuzz
// game's world (FuzzRunner.cpp) with the text library linked, its text shaders packed in
// (FuzzTypeset.h) and the null graphics device: the element's first draw builds its model, whose
// constructor runs every stage (limits, parser, Devanagari, words, bidirectional order, lines with
// their splits and the fit-to-box search, pages, positions, the vertex writing and its regions and
// events), then writes the text shader's uniforms and submits the page. The first two bytes pick
// the element's settings (tags ignored or not, the wrap width, fit-to-box, per-character wrapping,
// freezing, the direction hint, the height limit, a gradient and a flash, the last page); the
// rest is the text, up to a megabyte, any bytes (zero bytes as code point 0, FuzzTypeset.h), any
// tags. The fonts are records made by hand on two surfaces' textures, so that the pages hold a
// buffer for each. Only the library's own fatal errors may stop a build; after a build that ran to
// its end the model has a page, its pages tile its glyph rows in order and every vertex buffer
// holds whole quads.
//
// Budget: a megabyte of text builds within the fuzzer's default timeout and -rss_limit_mb=2048
// (fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "FuzzTypeset.h"
#include "gfx/GraphicsDevice.h"
#include "lib/BufferTable.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

const Name n_fuzz_element("fuzz_element");
const Function f_vertex_get_number("vertex_get_number");

constexpr size_t kMaxText = size_t(1) << 20;

// Every page's glyph rows follow the one before's, and every buffer holds whole quads.
void CheckPages(const Value& model)
{
    const Value pages = Get(model, n___pages_array);
    const int32_t count = Call(f_array_length, nullptr, nullptr, pages).ToInt32();
    if (count < 1 || !(Get(model, n___pages) == Real(count))) std::abort();
    double next = 0;
    for (int32_t p = 0; p < count; ++p) {
        const Value page = pages.At(p);
        const double start = Get(page, n___glyph_start).ToReal();
        const double glyphs = Get(page, n___glyph_count).ToReal();
        if (glyphs > 0 && start != next) std::abort();
        if (glyphs > 0) next = start + glyphs;
        const Value records = Get(page, n___vertex_buffer_array);
        const int32_t n = Call(f_array_length, nullptr, nullptr, records).ToInt32();
        for (int32_t r = 0; r < n; ++r) {
            const Value vertices = Call(f_vertex_get_number, nullptr, nullptr,
                                        records.At(r).At(TypesetVertexBufferRecord::BUFFER));
            if (vertices.ToInt64() % 6 != 0) std::abort();
        }
    }
}

} // namespace

// The macros: the first argument as markup, and the macro's own tag again.
TWL_SCRIPT(fuzz_typeset_model_echo)
{
    return Call(f_string, self, other, frame.Arg(0));
}
TWL_SCRIPT(fuzz_typeset_model_again)
{
    return "x[again]"_s;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The device first, so the game's shaders are made on it as the game loads.
    g_GraphicsDevice.backEnd = "null";
    if (!GR_D3D_Init(nullptr, 64, 48, 0)) std::abort();
    FuzzRunner_Start(FuzzTypeset_Game());
    Call(twl_Script___typeset_initialize, nullptr, nullptr);
    // The library's two scratch buffers live for the process, as in the runner, whose shutdown
    // frees them; this process has none.
    std::atexit(BufferTable_FreeAll);
    const auto texture = [] {
        const Value surface = Call(f_surface_create, nullptr, nullptr, Real(64), Real(64));
        return Call(f_surface_get_texture, nullptr, nullptr, surface);
    };
    FuzzTypeset_MakeFont("fnt_fuzz",
                         {32, 126, 0x0590, 0x06FF, 0x0900, 0x097F, 0x0E00, 0x0E7F, 0xF700, 0xF71A, 0xFE70, 0xFEFF},
                         texture());
    FuzzTypeset_MakeFont("fnt_fuzz_bold", {32, 126}, texture());
    FuzzTypeset_MakeFont("fnt_nospace", {33, 126}, texture());
    Call(twl_Script_typeset_font_set_style_family, nullptr, nullptr, "fnt_fuzz"_s, "fnt_fuzz_bold"_s, "fnt_gone"_s,
         Undefined());
    Call(twl_Script_typeset_add_macro, nullptr, nullptr, "echo"_s, Method(twl_Script_fuzz_typeset_model_echo));
    Call(twl_Script_typeset_add_macro, nullptr, nullptr, "again"_s, Method(twl_Script_fuzz_typeset_model_again));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2 || size - 2 > kMaxText) return 0;
    const uint8_t settings = input[0], limits = input[1];
    const double widths[] = {-1, 0, 37, 200};
    const double heights[] = {-1, 0, 50, 400};
    const Value bidiHints[] = {Undefined(), Int64(TypesetBidi::L2R), Int64(TypesetBidi::R2L), Real(1)};
    // A new element of the text, its layout settings (those the parser fixture's element names,
    // tests/typeset/fixtures/parser) in this target's font.
    Value element = Undefined();
    const bool made = FuzzTypeset_Run([&] {
        element = Call(twl_Script_typeset, nullptr, nullptr, FuzzTypeset_Text(input + 2, size - 2));
        SetGlobal(n_fuzz_element, element);
    });
    if (!made) return 0;
    Set(element, n___starting_font, "fnt_fuzz"_s);
    Set(element, n___ignore_command_tags, Bool(settings & 1));
    Set(element, n___wrap_max_width, Real(widths[(settings >> 1) & 3]));
    Set(element, n___wrap_no_pages, Bool(settings & 8));
    Set(element, n___wrap_per_char, Bool(settings & 16));
    Set(element, n___freeze, Bool(settings & 32));
    Set(element, n___bidi_hint, bidiHints[(settings >> 6) & 3]);
    Set(element, n___wrap_max_height, Real(heights[limits & 3]));
    Set(element, n___wrap_max_scale, Real(1));
    Set(element, n___model_cache_name_dirty, Bool(true));
    if (limits & 4) {
        CallMember(element, n_gradient, nullptr, Real(0xFF8040), Real(0.5));
        CallMember(element, n_flash, nullptr, Real(0x40FF80), Real(0.25));
    }
    const bool drawn = FuzzTypeset_Run([&] {
        CallMember(element, n_draw, nullptr, Real(3), Real(4));
        if ((limits & 8) && !Get(element, n___model).IsUndefined()) {
            CallMember(element, n_page, nullptr, Get(Get(element, n___model), n___pages) - Real(1));
            CallMember(element, n_draw, nullptr, Real(3), Real(4));
        }
    });
    const Value model = Get(element, n___model);
    if (drawn && !model.IsUndefined()) {
        CheckPages(model);
        CallMember(model, n___flush, nullptr);
    }
    CallMember(element, n_flush, nullptr);
    Call(f_array_resize, nullptr, nullptr,
         Get(Call(twl_Script___typeset_get_cache_state, nullptr, nullptr), n___mcache_name_array), Real(0));
    SetGlobal(n_fuzz_element, Undefined());
    element = Undefined();
    Fuzz_Collect();
    return 0;
}
