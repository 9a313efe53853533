#pragma once
// The language table of the data file (LANG): entry identifiers and, per language, two
// identifying texts and one text per entry. Read while the data file loads and kept for the run;
// the first language becomes the current one.
//
// Texts are the data file's own strings (null where the file gives none).

#include <cstdint>
#include <vector>

class DataReader;

struct LanguageRecord {
    const char* name = nullptr;     // the first identifying text
    const char* region = nullptr;   // the second
    std::vector<const char*> texts; // one per entry, in entry order
};

struct LanguageTable {
    int32_t languageCount = 0;
    int32_t entryCount = 0;
    int32_t current = -1; // -1: no table
    std::vector<const char*> entryIds;
    std::vector<LanguageRecord> languages;
};

const LanguageTable& Language_Table();
// A chunk without languages or entries leaves no table (counts 0, current -1). False, with the
// table unchanged, when the records or a text leave the image.
bool LANG_Load(DataReader& chunk);
// The end of a run: no table.
void Language_Reset();
