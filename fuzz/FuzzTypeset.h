#pragma once
// What the text library's fuzz targets share: the fuzz game with the library's text shaders, font
// records made by hand (Latin, Arabic, Thai and presentation forms, each glyph 10 wide on a line
// of 16), the element text an input gives, and the rule that only the library's own errors may
// stop a build.
//
// A runtime string ends at its first zero byte, so an input's zero bytes reach the library in the
// two-byte form of U+0000 (C0 80) that its UTF-8 reader decodes to code point 0: the code the
// generator keeps for page breaks and the terminating row, met in the middle of a text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "FuzzRunner.h"
#include "Pack.h"
#include "ShaderWriter.h"
#include "core/Error.h"
#include "script/Kit.h"
#include "typeset/ParserInternal.h"

// The fuzz game (FuzzRunner.cpp) with the shaders a text element draws with at the places and under
// the names the library asks for: the standard text shader at 1, the MSDF one at 6, the
// pass-through pair at the others (scripts/typeset/shaders).
inline PackGame FuzzTypeset_Game()
{
    const auto read = [](const char* file) {
        std::ifstream in(std::string(TYPESET_SHADERS) + "/" + file);
        if (!in) std::abort(); // every input would test nothing
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    PackGame game = FuzzRunner_Game();
    const std::string vertex = read("typeset_standard.vsh");
    for (int i = 0; i <= 6; ++i) {
        PackShader shader;
        shader.name = i == 1   ? "__typeset_shader_standard"
                      : i == 6 ? "__typeset_shader_msdf"
                               : "sh_fuzz_text_" + std::to_string(i);
        if (i == 1 || i == 6)
            Pack_CompileShaderTexts(vertex, read(i == 1 ? "typeset_standard.fsh" : "typeset_msdf.fsh"), &shader);
        else
            Pack_CompileShaderTexts(read("typeset_passthrough.vsh"), read("typeset_passthrough.fsh"), &shader);
        game.shaders.push_back(shader);
    }
    return game;
}

// A font record of the code points in ranges (pairs of first and last), its glyphs on texture, and
// one kerning pair (A then V).
inline void FuzzTypeset_MakeFont(const char* name, std::initializer_list<double> ranges, const twl::Value& texture)
{
    using namespace twl;
    using namespace typeset;
    double count = 0;
    const double* bounds = ranges.begin();
    for (size_t i = 0; i + 1 < ranges.size(); i += 2) count += bounds[i + 1] - bounds[i] + 1;
    const Value font = New(twl_Script___typeset_class_font, nullptr, nullptr, String(name), Real(count), Bool(false));
    const Value grid = Get(font, n___glyph_data_grid);
    const Value glyphs = Get(font, n___glyphs_map);
    double slot = 0;
    for (size_t i = 0; i + 1 < ranges.size(); i += 2)
        for (double code = bounds[i]; code <= bounds[i + 1]; ++code, ++slot) {
            const Value cells[TypesetGlyphColumn::COUNT] = {Call(f_chr, nullptr, nullptr, Real(code)),
                                                            Real(code),
                                                            Int64(TypesetBidi::L2R),
                                                            Real(0),
                                                            Real(0),
                                                            Real(10),
                                                            Real(16),
                                                            Real(16),
                                                            Real(11),
                                                            Real(0),
                                                            Real(1),
                                                            texture,
                                                            Real(0),
                                                            Real(1),
                                                            Real(0),
                                                            Real(1),
                                                            Undefined(),
                                                            Undefined(),
                                                            Undefined()};
            for (int32_t column = 0; column < TypesetGlyphColumn::COUNT; ++column)
                DsGridSet_Fast(grid, Real(slot), Real(column), cells[column]);
            Call(f_ds_map_set, nullptr, nullptr, glyphs, Real(code), Real(slot));
        }
    Call(f_ds_map_set, nullptr, nullptr, Get(font, n___kerning_map), Real((86 << 16) | 65), Real(-1));
}

// The input's bytes as element text, every zero byte as C0 80.
inline twl::Value FuzzTypeset_Text(const uint8_t* bytes, size_t size)
{
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0)
            text += "\xC0\x80";
        else
            text += char(bytes[i]);
    }
    return twl::String(text.c_str());
}

// Runs build; true when it ran to its end, false when the library stopped it with one of its own
// fatal errors (a [region] without a name, a second vertical alignment, a macro that never ends),
// which are answers, not faults. Any other error aborts.
template <class F>
bool FuzzTypeset_Run(F&& build)
{
    try {
        build();
    } catch (const PTTWLException& error) {
        const std::string message = twl::Value::CopyOf(&error.GetValue()).ToText();
        if (message.find("Typeset:\n") == std::string::npos) {
            std::fprintf(stderr, "not the library's own error: %s\n", message.c_str());
            std::abort();
        }
        return false;
    }
    return true;
}
