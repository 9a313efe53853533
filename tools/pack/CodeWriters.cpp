/*
 * Writes the chunks that name code, its references and its scripts, each function appending one
 * new chunk to the DataFileWriter it is given. For bytecode, Pack_WriteBytecodeEntries goes first:
 * it lays out the blocks, threads the occurrence chains through the code and returns the
 * references that Pack_WriteFunctions and Pack_WriteVariables then take as input. Offsets and
 * string indices stay open until the DataFileWriter finishes, so the chunks themselves can stand
 * in another order. Where a chunk starts with an offset table, the sizes given for it must match
 * the records written after it.
 */
#include "CodeWriters.h"

#include <cstring>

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
    // The format flag matters twice: it decides whether the header with the three counts is
    // written, and it is passed on to the layout of each reference.
    ChunkWriter& chunk = file.Chunk(CHUNK_VARI);
    if (input.newCodeFormat)
        Layout_Write(chunk, VariableHeaderRecord{input.globalCount, input.instanceCount, input.largestLocalCount});
    for (const PackReference& reference : input.references)
        Layout_Write(chunk, RecordOf(reference), input.newCodeFormat);
}

void Pack_WriteFunctions(DataFileWriter& file, const std::vector<PackReference>& references, bool newCodeFormat)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_FUNC);
    // The new format frames the records: with two references the chunk holds the word 2, the two
    // records and a closing 0. The old format has the records alone, and the records themselves
    // are laid out alike in both.
    if (newCodeFormat) chunk.U32(uint32_t(references.size()));
    for (const PackReference& reference : references) Layout_Write(chunk, RecordOf(reference), false);
    if (newCodeFormat) chunk.U32(0); // an empty code-locals table
}

void Pack_WriteCodeEntries(DataFileWriter& file, const std::vector<std::string>& names)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_CODE);
    // One equal size per name, so the table has as many offsets as the loop below writes records.
    // The length in each record is 0, as no bytecode goes with these names.
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(names.size(), Layout_Size<CodeEntryRecord>()));
    for (const std::string& name : names) Layout_Write(chunk, CodeEntryRecord{name.c_str(), 0});
}

namespace {

// Chains the places that name each of names' entries (in first-use order): link(entry, place,
// step) writes at a place the step to the next place of the same name; the last place's step
// stays 0.
template <class Places, class Link>
std::vector<PackReference> Chains(std::vector<PackCodeEntry>& entries, const std::vector<uint32_t>& blockAt,
                                  Places places, Link link)
{
    // The most recent place of a name, kept at the same index as its reference. The link is
    // written only when the next place turns up, because the step is not known before.
    struct Latest {
        size_t entry;
        uint32_t position;
    };
    std::vector<PackReference> references;
    std::vector<Latest> latest;
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const AssembledName& place : entries[i].*places) {
            // Counted from the start of the chunk's data, so steps can run from one entry's block
            // into another's. With blocks at 100 and 140, a name at position 8 of the first and 4
            // of the second has its first place at 108 and its next at 144, and the step 36 is
            // written into the first entry.
            const uint32_t at = blockAt[i] + place.position;
            size_t r = 0;
            while (r < references.size() && references[r].name != place.name) ++r;
            // A new name gets a reference and a latest place together, which keeps the two vectors
            // parallel.
            if (r == references.size()) {
                references.push_back({place.name, 0, PackPlace{CHUNK_CODE, at}});
                latest.push_back({i, place.position});
            } else {
                // The step is an unsigned difference, so places must come in ascending order;
                // blocks do, and within an entry the assembler's list has to.
                link(entries[latest[r].entry], latest[r].position, at - (blockAt[latest[r].entry] + latest[r].position));
                latest[r] = {i, place.position};
            }
            ++references[r].occurrences;
        }
    }
    return references;
}

// Only sets bits: what the word already holds survives, and the bits to be filled must be 0
// beforehand. The copies through memcpy avoid reading a word at a byte address that may not be
// aligned for it.
void OrInto(std::vector<uint8_t>& code, uint32_t position, uint32_t bits)
{
    uint32_t word;
    std::memcpy(&word, &code[position], 4);
    word |= bits;
    std::memcpy(&code[position], &word, 4);
}

} // namespace

// The entries are taken by value because the steps are patched into their code before it is
// written. Block places are worked out first, since the chains need them, and the writing below
// must then land each block exactly there.
PackBytecodeReferences Pack_WriteBytecodeEntries(DataFileWriter& file, std::vector<PackCodeEntry> entries)
{
    constexpr size_t kRecordSize = Layout_Size<CodeEntryRecord>() + Layout_Size<BytecodeEntryRecord>();
    // The blocks follow the offset table and the records, each from a word boundary.
    std::vector<uint32_t> blockAt;
    // The offset table is a count word and one word per entry; the records come after it.
    size_t at = 4 + entries.size() * (4 + kRecordSize);
    for (const PackCodeEntry& entry : entries) {
        blockAt.push_back(uint32_t(at));
        // Rounds the block up to whole words, so 5 bytes take 8 and 8 bytes stay 8.
        at += (entry.code.size() + 3) & ~size_t(3);
    }
    PackBytecodeReferences references;
    // A call's operand word holds the step to the next call of the same function.
    references.functions = Chains(entries, blockAt, &AssembledEntry::calls,
                                  [](PackCodeEntry& entry, uint32_t position, uint32_t step) {
                                      std::memcpy(&entry.code[position], &step, 4);
                                  });
    // A variable access's operand word keeps its flag bits and takes the step in the low ones.
    references.variables = Chains(entries, blockAt, &AssembledEntry::variables,
                                  [](PackCodeEntry& entry, uint32_t position, uint32_t step) {
                                      constexpr uint32_t kStepBits = (1u << VARIABLE_OCCURRENCE_STEP_BITS_NEW) - 1;
                                      // The recorded position is the instruction's, so the operand
                                      // word lies VARIABLE_OCCURRENCE_WORD further on. The mask
                                      // keeps the step out of the flag bits above it.
                                      OrInto(entry.code, position + uint32_t(VARIABLE_OCCURRENCE_WORD), step & kStepBits);
                                  });
    ChunkWriter& chunk = file.Chunk(CHUNK_CODE);
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(entries.size(), kRecordSize));
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackCodeEntry& entry = entries[i];
        // The fields from here to the closing 0 must add up to kRecordSize; otherwise the offset
        // table and blockAt both point to the wrong bytes.
        Layout_Write(chunk, CodeEntryRecord{entry.name.c_str(), uint32_t(entry.code.size())});
        chunk.U16(entry.locals);
        chunk.U16(entry.arguments);
        chunk.OffsetOfHere(blockAt[i]);
        chunk.U32(0); // each block is one entry's, from its start
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackCodeEntry& entry = entries[i];
        chunk.Bytes(entry.code.data(), entry.code.size());
        // The same rounding as in the layout above, so the next block starts at its blockAt.
        chunk.Zeros(((entry.code.size() + 3) & ~size_t(3)) - entry.code.size());
        // Positions in an entry become positions in the chunk here. The index replaces the operand
        // word in the finished image.
        for (const AssembledName& text : entry.strings) chunk.StringIndexAt(blockAt[i] + text.position, text.name);
    }
    return references;
}

void Pack_WriteScripts(DataFileWriter& file, const std::vector<PackScript>& scripts)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_SCPT);
    std::vector<std::optional<size_t>> sizes;
    // An absent script keeps its slot in the table, so the scripts after it keep their indices.
    // The loop that writes records has to skip the same ones.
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
    // The list holds pointers into features, which stay valid until it is written below.
    for (const std::string& feature : features) list.features.push_back(feature.c_str());
    Layout_Write(file.Chunk(CHUNK_FEAT), list);
}
