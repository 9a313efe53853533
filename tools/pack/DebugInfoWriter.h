#pragma once
// The debug side file's chunks (DBGI, SCPT, INST, laid out in DebugInfoFormat.h), written into a
// container of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataFileWriter;

struct PackDebugInfo {
    std::vector<uint32_t> recordIndices;                          // per code index, into lineTables
    std::vector<std::optional<std::vector<uint32_t>>> lineTables; // none: offset 0
    std::vector<uint32_t> sourceRecords;                          // SCPT, after its first word
    // Per code index its source text (none: offset 0); when given, SCPT is written from these
    // (each a one-word source record naming its terminated text) in place of sourceRecords.
    std::vector<std::optional<std::string>> sourceTexts;
    std::vector<uint32_t> instanceWords;                          // INST
    // When given, INST is written from these in place of instanceWords: a word per name, the
    // offset of its terminated text (0 for an empty name), the texts after the words.
    std::vector<std::string> creationCodeNames;
};

void Pack_WriteDebugInfo(DataFileWriter& file, const PackDebugInfo& input);

struct AssembledEntry;
struct PackRoom;
// The side file of bytecode entries (code index = position in entries): each entry's line table
// from its .line records, pairs of code offset and the code-point position where that line starts
// in its source text, which is its lines' given texts (a blank for a line without one), one a line
// up to the last; and the names of the placed instances' creation code. Empty when no entry has a
// line and there are no names.
std::vector<uint8_t> Pack_BuildBytecodeDebugInfo(const std::vector<AssembledEntry>& entries,
                                                 const std::vector<std::string>& creationCodeNames = {});
// The names of the placed instances' creation code in the order the debugger reads them: room by
// room, each room's instances that have an id and creation code.
std::vector<std::string> Pack_CreationCodeNames(const std::vector<PackRoom>& rooms);
