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
};

void Pack_WriteDebugInfo(DataFileWriter& file, const PackDebugInfo& input);

struct AssembledEntry;
// The side file of bytecode entries (code index = position in entries): each entry's line table
// from its .line records, pairs of code offset and the code-point position where that line starts
// in its source text, which is its lines' given texts (a blank for a line without one), one a line
// up to the last. Empty when no entry has a line.
std::vector<uint8_t> Pack_BuildBytecodeDebugInfo(const std::vector<AssembledEntry>& entries);
