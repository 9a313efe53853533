#include "CodeWriters.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/CodeFormat.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

ReferenceRecord RecordOf(const PackReference& reference)
{
    ReferenceRecord record;
    record.name = reference.name.c_str();
    record.occurrences = reference.occurrences;
    if (reference.first) record.first = {reference.first->offset, reference.first->tag.c_str()};
    return record;
}

} // namespace

void Pack_WriteVariables(DataFileWriter& file, const PackVariables& input)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_VARI);
    if (input.newCodeFormat)
        Layout_Write(chunk, VariableHeaderRecord{input.globalCount, input.instanceCount, input.largestLocalCount});
    for (const PackReference& reference : input.references)
        Layout_Write(chunk, RecordOf(reference), input.newCodeFormat);
}

void Pack_WriteFunctions(DataFileWriter& file, const std::vector<PackReference>& references, bool newCodeFormat)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_FUNC);
    if (newCodeFormat) chunk.U32(uint32_t(references.size()));
    for (const PackReference& reference : references) Layout_Write(chunk, RecordOf(reference), false);
    if (newCodeFormat) chunk.U32(0); // an empty code-locals table
}

void Pack_WriteCodeEntries(DataFileWriter& file, const std::vector<std::string>& names)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_CODE);
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(names.size(), Layout_Size<CodeEntryRecord>()));
    for (const std::string& name : names) Layout_Write(chunk, CodeEntryRecord{name.c_str(), 0});
}

void Pack_WriteScripts(DataFileWriter& file, const std::vector<PackScript>& scripts)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_SCPT);
    std::vector<std::optional<size_t>> sizes;
    for (const PackScript& script : scripts)
        sizes.push_back(script.present ? std::optional<size_t>(Layout_Size<ScriptRecord>()) : std::nullopt);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackScript& script : scripts)
        if (script.present) Layout_Write(chunk, ScriptRecord{script.name.c_str(), script.codeIndex});
}

void Pack_WriteGlobalScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices)
{
    Layout_Write(file.Chunk(CHUNK_GLOB), CodeListRecord{codeIndices});
}

void Pack_WriteGameEndScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices)
{
    Layout_Write(file.Chunk(CHUNK_TWEN), CodeListRecord{codeIndices});
}

void Pack_WriteFeatures(DataFileWriter& file, const std::vector<std::string>& features)
{
    FeatureListRecord list;
    for (const std::string& feature : features) list.features.push_back(feature.c_str());
    Layout_Write(file.Chunk(CHUNK_FEAT), list);
}
