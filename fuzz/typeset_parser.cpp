// Fuzz target: the text library's stages 1 and 2 on element text from outside (a player's name, a
// translated line), on the fuzz game's world (FuzzRunner.cpp) with the text library linked. The
// first byte picks the element's settings (tags ignored or not, the direction hint); the rest is
// the element's text, any bytes (zero bytes as code point 0, FuzzTypeset.h), any tags. The
// library's fonts are records made by hand with Latin, Arabic and Thai glyphs, a bold style and a
// font without a space; two macros splice text in (one its argument, one its own tag). The
// library's own fatal errors are answers, not faults; anything else that escapes, and every
// sanitizer report, is. After a parse that ran to its end every glyph row is within the grid and
// the control counts never fall.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "FuzzTypeset.h"
#include "lib/BufferTable.h"
#include "script/Kit.h"
#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

const Name n_fuzz_model("fuzz_model");

} // namespace

// The macros: the first argument as markup, and the macro's own tag again.
TWL_SCRIPT(fuzz_typeset_echo)
{
    return Call(f_string, self, other, frame.Arg(0));
}
TWL_SCRIPT(fuzz_typeset_again)
{
    return "x[again]"_s;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    Call(twl_Script___typeset_initialize, nullptr, nullptr);
    // The library's two scratch buffers live for the process, as in the runner, whose shutdown
    // frees them; this process has none.
    std::atexit(BufferTable_FreeAll);
    const Value noTexture = Real(-1);
    FuzzTypeset_MakeFont("fnt_fuzz", {32, 126, 0x0590, 0x06FF, 0x0E00, 0x0E7F, 0xF700, 0xF71A, 0xFE70, 0xFEFF},
                         noTexture);
    FuzzTypeset_MakeFont("fnt_fuzz_bold", {32, 126}, noTexture);
    FuzzTypeset_MakeFont("fnt_nospace", {33, 126}, noTexture);
    Call(twl_Script_typeset_font_set_style_family, nullptr, nullptr, "fnt_fuzz"_s, "fnt_fuzz_bold"_s, "fnt_gone"_s,
         Undefined());
    Call(twl_Script_typeset_add_macro, nullptr, nullptr, "echo"_s, Method(twl_Script_fuzz_typeset_echo));
    Call(twl_Script_typeset_add_macro, nullptr, nullptr, "again"_s, Method(twl_Script_fuzz_typeset_again));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    const uint8_t settings = input[0];
    const Value bidiHints[] = {Undefined(), Int64(TypesetBidi::L2R), Int64(TypesetBidi::R2L), Real(1)};
    // The parser fixture's element and stand-in model (tests/typeset/fixtures/parser), in this
    // target's font.
    const Value element = Call(twl_Script_parser_fixture_element, nullptr, nullptr,
                               FuzzTypeset_Text(input + 1, size - 1));
    Set(element, n___starting_font, "fnt_fuzz"_s);
    Set(element, n___ignore_command_tags, Bool(settings & 1));
    Set(element, n___wrap_max_width, Real(settings & 2 ? 200 : -1));
    Set(element, n___bidi_hint, bidiHints[(settings >> 2) & 3]);
    const Value model = Call(twl_Script_parser_fixture_model, nullptr, nullptr);
    SetGlobal(n_fuzz_model, model);
    const Value state = Call(twl_Script___typeset_get_generator_state, nullptr, nullptr);
    const bool finished = FuzzTypeset_Run(
        [&] { Call(twl_Script_parser_fixture_build, nullptr, nullptr, element, model); });
    if (finished) {
        const int32_t glyphs = Get(state, n___glyph_count).ToInt32();
        const GlyphTable& table = Generator_Tables().glyphs;
        if (glyphs < 1 || glyphs > table.Width()) std::abort();
        double last = 0;
        for (int32_t row = 0; row < glyphs; ++row) {
            const double count = table.Number(row, TypesetGenGlyph::CONTROL_COUNT);
            if (count < last || count > Get(state, n___control_count).ToReal()) std::abort();
            last = count;
        }
    }
    SetGlobal(n_fuzz_model, Undefined());
    Fuzz_Collect();
    return 0;
}
