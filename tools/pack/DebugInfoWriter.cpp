#include "DebugInfoWriter.h"

#include "DataFileWriter.h"

void Pack_WriteDebugInfo(DataFileWriter& file, const DebugInfoSpec& spec)
{
    ChunkWriter& lines = file.Chunk("DBGI");
    lines.U32(uint32_t(spec.recordIndices.size()));
    for (uint32_t index : spec.recordIndices) lines.U32(index);
    lines.U32(uint32_t(spec.lineTables.size()));
    size_t table = lines.Size() + 4 * spec.lineTables.size();
    for (const auto& entries : spec.lineTables) {
        if (entries) {
            lines.OffsetOfHere(table);
            table += 4 + 4 * entries->size();
        } else {
            lines.U32(0);
        }
    }
    for (const auto& entries : spec.lineTables) {
        if (!entries) continue;
        lines.U32(uint32_t(entries->size()));
        for (uint32_t entry : *entries) lines.U32(entry);
    }

    ChunkWriter& sources = file.Chunk("SCPT");
    sources.U32(uint32_t(spec.sourceRecords.size()));
    for (uint32_t record : spec.sourceRecords) sources.U32(record);

    ChunkWriter& instances = file.Chunk("INST");
    instances.U32(uint32_t(spec.instanceWords.size()));
    for (uint32_t word : spec.instanceWords) instances.U32(word);
}
