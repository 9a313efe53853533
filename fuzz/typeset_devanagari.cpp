// Fuzz target: the text library's stages 2 and 3 on random mixes of Devanagari, ASCII and tags,
// on the fuzz game's world (FuzzRunner.cpp) with the text library linked. The first byte picks the
// starting font: a Krutidev font (its glyphs under their Windows-1252 codes plus 65535, the space
// under 32, no "?" of its own) or a Latin one; each later byte below 0x80 is that ASCII character
// (a zero byte code point 0, FuzzTypeset.h), so tags, quotes and font switches come from the
// input, and each byte from 0x80 the Devanagari code point U+0900 plus its low seven bits. The
// library's own fatal errors are answers, not faults; anything else that escapes, and every
// sanitizer report, is. After stage 3 the glyph rows are within the grid, none holds the end
// marker, the terminating row has code 0, and the control counts never fall.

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

// The input's bytes after the first as element text: ASCII as it is, the rest Devanagari.
Value DevanagariText(const uint8_t* bytes, size_t size)
{
    std::string text;
    text.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (b == 0) {
            text += "\xC0\x80";
        } else if (b < 0x80) {
            text += char(b);
        } else {
            const uint32_t code = 0x0900 + (b & 0x7F);
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return String(text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    Call(twl_Script___typeset_initialize, nullptr, nullptr);
    std::atexit(BufferTable_FreeAll);
    const Value noTexture = Real(-1);
    constexpr double kOffset = KRUTIDEV_CODE_OFFSET;
    FuzzTypeset_MakeFont(
        "fnt_fuzz_krutidev",
        {32, 32, 33 + kOffset, 255 + kOffset, 0x0152 + kOffset, 0x0152 + kOffset, 0x2013 + kOffset, 0x2026 + kOffset},
        noTexture);
    Set(Call(twl_Script___typeset_get_font_data, nullptr, nullptr, "fnt_fuzz_krutidev"_s), n___is_krutidev, Bool(true));
    FuzzTypeset_MakeFont("fnt_fuzz", {32, 126}, noTexture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    const Value element = Call(twl_Script_parser_fixture_element, nullptr, nullptr,
                               DevanagariText(input + 1, size - 1));
    Set(element, n___starting_font, input[0] & 1 ? "fnt_fuzz"_s : "fnt_fuzz_krutidev"_s);
    const Value model = Call(twl_Script_parser_fixture_model, nullptr, nullptr);
    SetGlobal(n_fuzz_model, model);
    const Value state = Call(twl_Script___typeset_get_generator_state, nullptr, nullptr);
    const bool finished = FuzzTypeset_Run([&] {
        Call(twl_Script_parser_fixture_build, nullptr, nullptr, element, model);
        Call(twl_Script___typeset_gen_3_devanagari, model.Raw()->AsObject(), nullptr);
    });
    if (finished) {
        const int32_t glyphs = Get(state, n___glyph_count).ToInt32();
        const GenTable& table = Generator_Tables().glyphs.Rows();
        if (glyphs < 1 || glyphs > table.Width()) std::abort();
        const double controls = Get(state, n___control_count).ToReal();
        double last = 0;
        for (int32_t row = 0; row < glyphs; ++row) {
            const Value code = table.Get(row, TypesetGenGlyph::UNICODE);
            if (code == Real(65535)) std::abort();
            const double count = table.Number(row, TypesetGenGlyph::CONTROL_COUNT);
            if (count < last || count > controls) std::abort();
            last = count;
        }
        if (!(table.Get(glyphs - 1, TypesetGenGlyph::UNICODE) == Real(0))) std::abort();
    }
    SetGlobal(n_fuzz_model, Undefined());
    Fuzz_Collect();
    return 0;
}
