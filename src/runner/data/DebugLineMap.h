#pragma once
// Source positions of interpreted code: line tables (code offset to source position) and the line
// maps of source texts with their "#line " renumbering, built once per text and kept for the run,
// and the source line of a position. The debugger's stepping and the runtime's error reports of
// bytecode both ask them.
//
// Invariants:
// - A source position counts code points from the start of the text; a line map's entry k lies
//   at the code-point index of the k-th newline, and its last entry is a sentinel at the text's
//   code-point count.
// - Nothing here reads outside the bytes it is given: the "#line " test stops at the text's
//   terminator. Main thread only (the cache takes no lock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DebugLineTable;

struct DebugLineEntry {
    int32_t codeOffset = 0;
    int32_t sourcePosition = 0;
};

struct LineMapEntry {
    int32_t position = 0;
    int32_t line = 1;
    // Shared by every entry after the same directive; null before the first one.
    std::shared_ptr<const std::string> file;
};

struct LineMap {
    int32_t count = 0; // newlines + 1; entries holds one more, the sentinel
    size_t byteLength = 0;
    std::vector<LineMapEntry> entries;
};

// The entry for offset: the last one whose code offset is not above it; false for a null or
// empty table and for an offset below the first entry's.
bool DebugInfo_FindLineEntry(const DebugLineTable* table, int32_t offset, DebugLineEntry* entry);
// The same over entries already read.
bool DebugInfo_FindLineEntry(const std::vector<DebugLineEntry>& table, int32_t offset, DebugLineEntry* entry);

LineMap DebugInfo_ParseLineDirective(const char* text);
// The text's map, built on first use and kept (keyed by the text's address) for the run.
const LineMap& LineMapCache_Get(const char* text);
void LineMapCache_ClearForTests();

// The source line number of entry in text, or -1 (no entry, no text, a position past the end);
// file, when given, takes the name of a "#line " directive that holds there.
int32_t DebugInfo_GetLineNumber(const DebugLineEntry* entry, const char* text, std::string* file = nullptr);
// The text of the line holding entry's position (at most 255 bytes of it), or
// "<unknown source line>".
std::string DebugInfo_GetSourceLine(const DebugLineEntry* entry, const char* text);
