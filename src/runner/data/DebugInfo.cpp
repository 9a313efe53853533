/*
 * Parses the side file into one static DebugInfo and answers lookups from it by code index or
 * instance number. DebugInfo_Load builds a separate object chunk by chunk and installs it only
 * when every chunk it reads was sound, so a failed load leaves the former state in place. Line
 * tables and texts are pointers into the kept bytes, so they hold until DebugInfo_Free or the next
 * successful load. Before a load, the lookups find empty vectors and return null.
 */
#include "runner/data/DebugInfo.h"

#include <cstring>

#include "core/Console.h"
#include "runner/data/Container.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/DebugInfoFormat.h"

namespace {

struct DebugInfo {
    // Owns the storage that tables and the returned texts point into, so it must not be resized or
    // changed while they are in use.
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> recordIndices; // per code index: an index into tables
    std::vector<DebugLineTable> tables;  // count 0 and no entries for an offset of 0
    // Tells a missing table from one that is there with a count of 0: the first gives null, the
    // second a table without entries.
    std::vector<bool> tablePresent;
    std::vector<uint32_t> sourceRecords;
    std::vector<uint32_t> instanceWords;
    bool loaded = false;
};

DebugInfo s_info;

bool ReadWords(DataReader& chunk, uint32_t count, std::vector<uint32_t>* out)
{
    // Tested before the resize, so a damaged count cannot cause a huge allocation.
    if (!chunk.CountFits(count, 4)) return false;
    out->resize(count);
    for (uint32_t& word : *out) word = chunk.U32();
    return !chunk.Failed();
}

bool ReadDebugInfo(DataReader& chunk, DebugInfo* info)
{
    DebugInfoRecord record;
    if (!Layout_Read(chunk, record)) return false;
    info->recordIndices = std::move(record.recordIndices);
    const std::vector<FileOffset>& offsets = record.lineTables;
    info->tables.assign(offsets.size(), DebugLineTable{});
    info->tablePresent.assign(offsets.size(), false);
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i].value == 0) continue;
        // A DebugWordsRecord, whose words stay in the side file.
        DataReader table = chunk.RecordAt(offsets[i].value, 4);
        const uint32_t count = table.U32();
        // The record's window runs to the end of the side file, so the count is held against that
        // and not against the chunk. A failure also reaches chunk, whose error DebugInfo_Load
        // reports.
        if (!table.CountFits(count, 4)) return false;
        info->tables[i].count = count;
        // The cursor stands just after the count word: a table at offset 100 with a count of 6 has
        // its entries from 104 up to 128.
        info->tables[i].entries = chunk.Image().base + table.Position();
        info->tablePresent[i] = true;
    }
    return !chunk.Failed();
}

// The terminated text at an offset of the side file; null for 0 or one that runs past its end.
const char* TextAt(uint32_t offset)
{
    const std::vector<uint8_t>& bytes = s_info.bytes;
    // Testing the offset against the size first keeps the length given to memchr from wrapping.
    if (offset == 0 || offset >= bytes.size()) return nullptr;
    const void* end = std::memchr(bytes.data() + offset, '\0', bytes.size() - offset);
    return end != nullptr ? reinterpret_cast<const char*>(bytes.data() + offset) : nullptr;
}

} // namespace

bool DebugInfo_Load(std::vector<uint8_t> bytes, std::string* error)
{
    DebugInfo info;
    info.bytes = std::move(bytes);
    const DataImage image{info.bytes.data(), info.bytes.size()};
    std::vector<ChunkHeader> chunks;
    if (!Container_List(image, &chunks, error)) return false;
    for (const ChunkHeader& header : chunks) {
        g_RunnerLogConsole->Output("Process Chunk: %s   %d\n", header.name, int(header.length));
        DataReader chunk = Container_ChunkReader(image, header);
        bool sound = true;
        if (header.tag == Chunk_Tag(CHUNK_DBGI)) {
            sound = ReadDebugInfo(chunk, &info);
        } else if (header.tag == Chunk_Tag(CHUNK_SCPT)) {
            chunk.Skip(4);
            // The count comes from the chunk's length, not from a word in it; up to three bytes at
            // the end are ignored. In a chunk too short for the Skip, the reader has already
            // failed and ReadWords returns false.
            sound = ReadWords(chunk, uint32_t(chunk.Remaining() / 4), &info.sourceRecords);
        } else if (header.tag == Chunk_Tag(CHUNK_INST)) {
            DebugWordsRecord words;
            sound = Layout_Read(chunk, words);
            info.instanceWords = std::move(words.words);
        }
        if (!sound) {
            *error = "chunk " + std::string(header.name) + ": " + chunk.Error();
            return false;
        }
    }
    info.loaded = true;
    s_info = std::move(info); // the tables point into the moved buffer, which keeps its block
    return true;
}

void DebugInfo_Free()
{
    s_info = DebugInfo{};
}

bool DebugInfo_Loaded()
{
    return s_info.loaded;
}

const DebugLineTable* DebugInfo_GetForCode(int32_t codeIndex)
{
    if (codeIndex < 0 || size_t(codeIndex) >= s_info.recordIndices.size()) return nullptr;
    // Two steps: the code index picks a table number, and that number picks the table. Both come
    // from the file, so both are checked.
    const uint32_t table = s_info.recordIndices[size_t(codeIndex)];
    if (table >= s_info.tables.size() || !s_info.tablePresent[table]) return nullptr;
    return &s_info.tables[table];
}

const std::vector<uint32_t>& DebugInfo_SourceRecords()
{
    return s_info.sourceRecords;
}

const char* DebugInfo_SourceText(int32_t codeIndex)
{
    if (codeIndex < 0 || size_t(codeIndex) >= s_info.sourceRecords.size()) return nullptr;
    const std::vector<uint8_t>& bytes = s_info.bytes;
    const uint32_t record = s_info.sourceRecords[size_t(codeIndex)];
    // The order matters: the offset is known to be within the size before it is subtracted from
    // it.
    if (record == 0 || size_t(record) > bytes.size() || bytes.size() - record < 4) return nullptr;
    uint32_t text;
    std::memcpy(&text, bytes.data() + record, 4);
    return TextAt(text);
}

const std::vector<uint32_t>& DebugInfo_InstanceWords()
{
    return s_info.instanceWords;
}

const char* DebugInfo_CreationCodeName(size_t n)
{
    if (n >= s_info.instanceWords.size()) return nullptr;
    const char* name = TextAt(s_info.instanceWords[n]);
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}
