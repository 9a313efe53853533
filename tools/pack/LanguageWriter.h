#pragma once
// The language table chunk (LANG): the entry identifiers, then per language its two identifying
// texts and one text per entry.

#include <string>
#include <vector>

class DataFileWriter;

struct PackLanguage {
    std::string name;
    std::string region;
    std::vector<std::string> texts; // one per entry
};

struct PackLanguages {
    std::vector<std::string> entries;
    std::vector<PackLanguage> languages;
};

void Pack_WriteLanguages(DataFileWriter& file, const PackLanguages& languages);
