// Fuzz target: the language table chunk (LANG). Every text of an accepted table is read.
//
// Seeds: "-write_seeds=<folder>" writes LANG images of one and of two languages (fuzz/README.md).

#include <cstring>
#include <vector>

#include "FuzzChunkReader.h"
#include "LanguageWriter.h"
#include "asset/Language.h"

namespace {

volatile size_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    const std::vector<PackLanguages> seeds = {
        {{"greeting", "farewell"}, {{"English", "en", {"hello", "goodbye"}}, {"Deutsch", "de", {"hallo", "tschuess"}}}},
        {{"one"}, {{"Suomi", "fi", {"yksi"}}}},
    };
    Fuzz_WriteChunkSeeds(folder, "languages", seeds, Pack_WriteLanguages);
}

size_t Length(const char* text)
{
    return text != nullptr ? std::strlen(text) : 0;
}

void ReadTable()
{
    const LanguageTable& table = Language_Table();
    size_t sum = 0;
    for (const char* id : table.entryIds) sum += Length(id);
    for (const LanguageRecord& language : table.languages) {
        sum += Length(language.name) + Length(language.region);
        for (const char* text : language.texts) sum += Length(text);
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_TARGET("LANG", LANG_Load, ReadTable, Language_Reset, WriteSeeds)
