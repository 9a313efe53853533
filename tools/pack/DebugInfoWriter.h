#pragma once
// The debug side file's chunks (DBGI, SCPT, INST, laid out in DebugInfoFormat.h), written into a
// container of their own.

#include <cstdint>
#include <optional>
#include <vector>

class DataFileWriter;

struct PackDebugInfo {
    std::vector<uint32_t> recordIndices;                          // per code index, into lineTables
    std::vector<std::optional<std::vector<uint32_t>>> lineTables; // none: offset 0
    std::vector<uint32_t> sourceRecords;                          // SCPT, after its first word
    std::vector<uint32_t> instanceWords;                          // INST
};

void Pack_WriteDebugInfo(DataFileWriter& file, const PackDebugInfo& input);
