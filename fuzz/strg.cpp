// Fuzz target: the string table (STRG) as the header pass reads it, then every entry read back
// with its length word.
//
// Seeds: "-write_seeds=<folder>" writes data images whose tables hold empty, long, repeated and
// non-ASCII texts (fuzz/README.md).

#include <cstring>
#include <string>
#include <vector>

#include "CodeWriters.h"
#include "FuzzChunkReader.h"
#include "FuzzChunkWorld.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG"};

void WriteSeeds(const std::string& folder)
{
    const std::vector<std::vector<std::string>> seeds = {
        {"one"},
        {"", "a", std::string(300, 'x'), "caf\xc3\xa9", "a", "tab\there"},
    };
    Fuzz_WriteChunkSeeds(folder, "strg", seeds, [](DataFileWriter& file, const std::vector<std::string>& texts) {
        Pack_WriteFeatures(file, texts); // the texts reach the table through the chunk naming them
        file.StringTableHere();
    });
}

void Use()
{
    uint32_t sum = 0;
    for (int32_t i = -1; i <= StringTable_Count(); ++i) {
        const char* text = StringTable_Get(i);
        if (text != nullptr) sum += uint32_t(std::strlen(text)) ^ StringTable_Length(i);
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, WriteSeeds)
