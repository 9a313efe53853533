// bake_font <font file> <size> <output.cpp>: bakes the runner's built-in default font into a
// source of the font library (DefaultFont_Description), its sheet a PNG image.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FontBaker.h"
#include "sprite/WritePNG.h"

namespace {

// Printable ASCII, Latin-1 and the replacement glyph drawn for characters the font lacks.
const std::vector<std::pair<uint32_t, uint32_t>> kRanges = {{32, 126}, {160, 255}, {0x25AF, 0x25AF}};

// A line break goes before bytes 0, 24, 48 and so on, so the first value starts on its own line
// after the caller's opening brace. The comma left after the last value is legal in an initialiser
// list.
void WriteBytes(std::FILE* out, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", bytes[i]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bake_font <font file> <size> <output.cpp>\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    // A file that cannot be opened yields an empty vector, as an empty file does, so both are
    // reported below as "cannot read".
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const float size = float(std::atof(argv[2]));
    BakedFont font;
    std::string error;
    // The empty test comes first, so the baker is not called without bytes and its error text is
    // used just when it ran.
    if (bytes.empty() || !FontBaker_Bake(bytes, size, kRanges, true, &font, &error)) {
        std::fprintf(stderr, "bake_font: %s: %s\n", argv[1], bytes.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    std::vector<uint8_t> png;
    if (!WritePNG_ToMemory(font.rgba.data(), font.sheetWidth, font.sheetHeight, &png, 9)) {
        std::fprintf(stderr, "bake_font: cannot encode the sheet\n");
        return 1;
    }
    // Opened only once the font is baked and the sheet encoded, so a failure before this leaves an
    // existing output file untouched.
    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "// Baked from %s at %s points by bake_font; not edited by hand.\n", font.faceName.c_str(),
                 argv[2]);
    std::fprintf(out, "#include \"font/DefaultFont.h\"\n\nnamespace {\n\nconst GlyphRecord kGlyphs[] = {\n");
    for (const FontGlyph& g : font.glyphs)
        std::fprintf(out, "    {%u, %d, %d, %d, %d, %d, %d, %d},\n", g.character, g.x, g.y, g.width, g.height, g.shift,
                     g.offset, g.kerningCount);
    std::fprintf(out, "};\n\nconst KerningPair kPairs[] = {\n");
    for (const KerningPair& p : font.pairs) std::fprintf(out, "    {%d, %d},\n", p.other, p.amount);
    // The closing {0, 0} keeps the array from having no elements when the font has no kerning
    // pairs. It is not counted in the pair count written below.
    std::fprintf(out, "    {0, 0},\n};\n\nconst uint8_t kSheet[] = {");
    WriteBytes(out, png);
    std::fprintf(out, "\n};\n\n} // namespace\n\n");
    const uint32_t first = font.glyphs.front().character, last = font.glyphs.back().character;
    // The size is cut to a whole number here, 12.5 becoming 12, while the heading comment keeps it
    // as typed.
    std::fprintf(
        out,
        "const FontDescription& DefaultFont_Description()\n{\n"
        "    static const FontDescription description{\"builtin\", \"%s\", %d, 0, 0, 0x%08xu, %uu, 1.0f, 1.0f, 0, %d,\n"
        "                                             %zu, kGlyphs, %zu, kPairs, kSheet, sizeof kSheet};\n"
        "    return description;\n}\n",
        font.faceName.c_str(), int(size), FontRange_Make(first, 0, 4), last, font.ascender, font.glyphs.size(),
        font.pairs.size());
    // Closing flushes what is still buffered, so a failed last write ends in exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
