/*
 * Turns manifest text into entries one line at a time, and stops at the first line that does not
 * fit. CodeManifest_Parse passes ParseLine the number of entries read so far as the index it must
 * find, so blank and comment lines take no index though they still count in the reported line
 * number. One table of words serves both directions, kind to word and word to kind.
 */
#include "script/CodeManifest.h"

#include <sstream>

namespace {

struct KindWord {
    CodeKind kind;
    const char* word;
};

const KindWord kKindWords[] = {
    {CODE_KIND_SCRIPT, "script"},
    {CODE_KIND_OBJECT_EVENT, "event"},
    {CODE_KIND_GLOBAL_SCRIPT, "global"},
};

bool KindOfWord(const std::string& word, CodeKind* kind)
{
    for (const KindWord& row : kKindWords) {
        if (word == row.word) {
            *kind = row.kind;
            return true;
        }
    }
    return false;
}

bool ParseLine(const std::string& line, int32_t expectedIndex, CodeManifestEntry* entry)
{
    std::istringstream fields(line);
    std::string index;
    std::string kind;
    std::string constructor;
    std::string rest;
    if (!std::getline(fields, index, '\t') || !std::getline(fields, kind, '\t') ||
        !std::getline(fields, entry->name, '\t') || !std::getline(fields, constructor, '\t') ||
        std::getline(fields, rest))
        return false;
    // The index is compared as text, so "01" or " 1" is refused where "1" is due.
    if (index != std::to_string(expectedIndex) || entry->name.empty() || !KindOfWord(kind, &entry->kind)) return false;
    // Only the exact one-character text passes: a line ending in a carriage return fails here.
    if (constructor != "0" && constructor != "1") return false;
    entry->index = expectedIndex;
    entry->constructor = constructor == "1";
    return true;
}

} // namespace

const char* CodeKind_Word(CodeKind kind)
{
    for (const KindWord& row : kKindWords)
        if (row.kind == kind) return row.word;
    return nullptr;
}

bool CodeManifest_Parse(const std::string& text, std::vector<CodeManifestEntry>* entries, std::string* error)
{
    entries->clear();
    std::istringstream lines(text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        if (line.empty() || line[0] == '#') continue;
        CodeManifestEntry entry;
        if (!ParseLine(line, int32_t(entries->size()), &entry)) {
            *error = "code manifest line " + std::to_string(lineNumber) + " is malformed: \"" + line + "\"";
            return false;
        }
        entries->push_back(std::move(entry));
    }
    return true;
}
