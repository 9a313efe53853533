#include "CodeWriters.h"

#include "DataFileWriter.h"

namespace {

void WriteFirstPlace(ChunkWriter& chunk, const PackReference& reference)
{
    if (reference.first) {
        chunk.OffsetIn(reference.first->tag, reference.first->offset);
    } else {
        chunk.U32(0);
    }
}

void WriteCodeList(ChunkWriter& chunk, const std::vector<int32_t>& codeIndices)
{
    chunk.U32(uint32_t(codeIndices.size()));
    for (int32_t index : codeIndices) chunk.I32(index);
}

} // namespace

void Pack_WriteVariables(DataFileWriter& file, const PackVariables& input)
{
    ChunkWriter& chunk = file.Chunk("VARI");
    if (input.newCodeFormat) {
        chunk.U32(input.globalCount);
        chunk.U32(input.instanceCount);
        chunk.U32(input.largestLocalCount);
    }
    for (const PackReference& reference : input.references) {
        chunk.String(reference.name);
        if (input.newCodeFormat) chunk.Zeros(8);
        chunk.U32(reference.occurrences);
        WriteFirstPlace(chunk, reference);
    }
}

void Pack_WriteFunctions(DataFileWriter& file, const std::vector<PackReference>& references, bool newCodeFormat)
{
    ChunkWriter& chunk = file.Chunk("FUNC");
    if (newCodeFormat) chunk.U32(uint32_t(references.size()));
    for (const PackReference& reference : references) {
        chunk.String(reference.name);
        chunk.U32(reference.occurrences);
        WriteFirstPlace(chunk, reference);
    }
    if (newCodeFormat) chunk.U32(0);
}

void Pack_WriteScripts(DataFileWriter& file, const std::vector<PackScript>& scripts)
{
    ChunkWriter& chunk = file.Chunk("SCPT");
    chunk.U32(uint32_t(scripts.size()));
    // The offsets come first and the records after them, so each record's place is known.
    size_t record = 4 + 4 * scripts.size();
    for (const PackScript& script : scripts) {
        if (script.present) {
            chunk.OffsetOfHere(record);
            record += 8;
        } else {
            chunk.U32(0);
        }
    }
    for (const PackScript& script : scripts) {
        if (!script.present) continue;
        chunk.String(script.name);
        chunk.U32(script.codeIndex);
    }
}

void Pack_WriteGlobalScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices)
{
    WriteCodeList(file.Chunk("GLOB"), codeIndices);
}

void Pack_WriteGameEndScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices)
{
    WriteCodeList(file.Chunk("TWEN"), codeIndices);
}

void Pack_WriteFeatures(DataFileWriter& file, const std::vector<std::string>& features)
{
    ChunkWriter& chunk = file.Chunk("FEAT");
    chunk.U32(uint32_t(features.size()));
    for (const std::string& feature : features) chunk.String(feature);
}
