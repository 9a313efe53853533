// make_builtin_images <output.cpp>: draws the runner's built-in images and writes their table as
// a source of the sprite library (BuiltinImages_Table), so that the runner never draws them.
#include <cstdio>
#include <vector>

#include "BuiltinImageMaker.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_builtin_images <output.cpp>\n");
        return 2;
    }
    const std::vector<uint8_t> table = BuiltinImageMaker_Table();
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_builtin_images: cannot write %s\n", argv[1]);
        return 1;
    }
    // The extra element makes room for the NUL, without which C++ rejects the string as an
    // initialiser. The alignment carries the table's 128-byte offsets over to real addresses.
    std::fprintf(out,
                 "// Drawn by make_builtin_images; not edited by hand.\n"
                 "#include \"sprite/BuiltinImageData.h\"\n\n"
                 "// Octal escapes of three digits each, so no escape runs into the next byte; a string\n"
                 "// compiles far faster than a list of numbers. The literal's closing NUL is not counted.\n"
                 "alignas(128) const unsigned char kBuiltinImageTable[%zu + 1] =",
                 table.size());
    constexpr size_t kBytesPerLine = 32;
    for (size_t i = 0; i < table.size(); ++i) {
        // Each new line closes the previous literal and opens another; the compiler joins adjacent
        // literals into one string.
        if (i % kBytesPerLine == 0) std::fputs(i == 0 ? "\n    \"" : "\"\n    \"", out);
        // Byte 10 becomes \012 and byte 255 becomes \377.
        std::fprintf(out, "\\%03o", table[i]);
    }
    std::fprintf(out, "\";\nconst uint32_t kBuiltinImageTableSize = %zu;\n", table.size());
    // Closing flushes what is still buffered, so a failure to write that remainder also gives exit
    // status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
