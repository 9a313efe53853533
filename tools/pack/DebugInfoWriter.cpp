#include "DebugInfoWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/DebugInfoFormat.h"

void Pack_WriteDebugInfo(DataFileWriter& file, const PackDebugInfo& input)
{
    ChunkWriter& lines = file.Chunk(CHUNK_DBGI);
    DebugInfoRecord record;
    record.recordIndices = input.recordIndices;
    // The tables follow the record back to back.
    size_t table = 4 + 4 * input.recordIndices.size() + 4 + 4 * input.lineTables.size();
    for (const auto& entries : input.lineTables) {
        record.lineTables.push_back({entries ? uint32_t(table) : 0u});
        if (entries) table += 4 + 4 * entries->size();
    }
    Layout_Write(lines, record);
    for (const auto& entries : input.lineTables)
        if (entries) Layout_Write(lines, DebugWordsRecord{*entries});

    Layout_Write(file.Chunk(CHUNK_SCPT), DebugWordsRecord{input.sourceRecords});
    Layout_Write(file.Chunk(CHUNK_INST), DebugWordsRecord{input.instanceWords});
}
