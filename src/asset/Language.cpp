#include "asset/Language.h"

#include "runner/data/DataReader.h"

namespace {

LanguageTable s_table;

// count texts by their string references at the cursor.
void ReadTexts(DataReader& chunk, size_t count, std::vector<const char*>* out)
{
    out->resize(count);
    for (const char*& text : *out) text = chunk.StringAt(chunk.U32());
}

} // namespace

const LanguageTable& Language_Table()
{
    return s_table;
}

bool LANG_Load(DataReader& chunk)
{
    chunk.U32(); // not read: the first word
    const int32_t languages = chunk.I32();
    const int32_t entries = chunk.I32();
    if (chunk.Failed()) return false;
    if (languages < 1 || entries < 1) {
        Language_Reset();
        return true;
    }
    // The identifiers, then per language two texts and the entries: in 64 bits, so no count in
    // the file can wrap the check.
    const uint64_t words = uint64_t(entries) + uint64_t(languages) * (uint64_t(entries) + 2);
    if (!chunk.CountFits(words, 4)) return false;
    LanguageTable table;
    table.languageCount = languages;
    table.entryCount = entries;
    table.current = 0;
    ReadTexts(chunk, size_t(entries), &table.entryIds);
    table.languages.resize(size_t(languages));
    for (LanguageRecord& language : table.languages) {
        language.name = chunk.StringAt(chunk.U32());
        language.region = chunk.StringAt(chunk.U32());
        ReadTexts(chunk, size_t(entries), &language.texts);
    }
    if (chunk.Failed()) return false;
    s_table = std::move(table);
    return true;
}

void Language_Reset()
{
    s_table = LanguageTable{};
}
