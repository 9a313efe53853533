#include "DebugInfoWriter.h"

#include "DataFileWriter.h"

void Pack_WriteDebugInfo(DataFileWriter& file, const PackDebugInfo& input)
{
    ChunkWriter& lines = file.Chunk("DBGI");
    lines.U32(uint32_t(input.recordIndices.size()));
    for (uint32_t index : input.recordIndices) lines.U32(index);
    lines.U32(uint32_t(input.lineTables.size()));
    size_t table = lines.Size() + 4 * input.lineTables.size();
    for (const auto& entries : input.lineTables) {
        if (entries) {
            lines.OffsetOfHere(table);
            table += 4 + 4 * entries->size();
        } else {
            lines.U32(0);
        }
    }
    for (const auto& entries : input.lineTables) {
        if (!entries) continue;
        lines.U32(uint32_t(entries->size()));
        for (uint32_t entry : *entries) lines.U32(entry);
    }

    ChunkWriter& sources = file.Chunk("SCPT");
    sources.U32(uint32_t(input.sourceRecords.size()));
    for (uint32_t record : input.sourceRecords) sources.U32(record);

    ChunkWriter& instances = file.Chunk("INST");
    instances.U32(uint32_t(input.instanceWords.size()));
    for (uint32_t word : input.instanceWords) instances.U32(word);
}
