#pragma once
// DebugGameData: the debugger's view of the game's code: line tables (code offset to source
// position), the line maps of source texts with their "#line " renumbering, cached for the run,
// the source line of a position, and the bytecode listing, one text line per instruction.
//
// Invariants:
// - A source position counts code points from the start of the text; a line map's entry k lies
//   at the code-point index of the k-th newline, and its last entry is a sentinel at the text's
//   code-point count.
// - Nothing here reads outside the bytes it is given: the listing stops at the code's end, the
//   "#line " test at the text's terminator.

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

// The debugger's string constants, published while one of its programs runs; null: none.
void Debug_SetProgramStrings(const std::vector<std::string>* strings);
const std::vector<std::string>* Debug_ProgramStrings();

// One listing line for the instruction at offset, with its newline; the next offset. An
// instruction whose operand would pass length lists the bytes that are there and ends the walk
// (next offset = length).
int32_t Debug_Disassemble(const uint8_t* code, int32_t length, int32_t offset, std::string* line);
// The whole code, line after line.
std::string Debug_DisassembleCode(const uint8_t* code, int32_t length);
const char* Debug_TypeSuffix(uint32_t type);

class ptSocket;
// Command 2: the game data answer, its sections opened by their tags: version, code objects,
// objects and their events, scripts, built-in function and named variable names, room creation
// code, timelines.
void Debug_SendGameData(ptSocket* socket);
