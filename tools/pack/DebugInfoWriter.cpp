/*
 * Builds debug information as a data file with the three chunks DBGI, SCPT and INST: line tables,
 * source texts and creation code names. Pack_BuildBytecodeDebugInfo turns the assembler's line
 * marks into those tables and texts and has Pack_WriteDebugInfo lay them out in a DataFileWriter
 * of its own. The creation code names come from its caller, in the order that
 * Pack_CreationCodeNames gathers them from the rooms. In each chunk the offsets are computed ahead
 * of the data, so the loop that writes the data must visit the same items in the same order.
 */
#include "DebugInfoWriter.h"

#include <algorithm>

#include "Assembler.h"
#include "RoomWriter.h"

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
    // Each table is a count and its words. With two record indices and two line tables, the first
    // starts at 4 + 8 + 4 + 8 = 24; if it has 4 words, the second starts at 24 + 4 + 16 = 44. A
    // missing table gets offset 0 and takes no space.
    for (const auto& entries : input.lineTables) {
        record.lineTables.push_back({entries ? uint32_t(table) : 0u});
        if (entries) table += 4 + 4 * entries->size();
    }
    Layout_Write(lines, record);
    for (const auto& entries : input.lineTables)
        if (entries) Layout_Write(lines, DebugWordsRecord{*entries});

    // Without source texts the chunk is written from the raw words in sourceRecords instead.
    if (input.sourceTexts.empty()) {
        Layout_Write(file.Chunk(CHUNK_SCPT), DebugWordsRecord{input.sourceRecords});
    } else {
        // The count, the records' offsets, the records, then the texts.
        ChunkWriter& sources = file.Chunk(CHUNK_SCPT);
        const size_t count = input.sourceTexts.size();
        sources.U32(uint32_t(count));
        // Each record is one word, the offset of its text. With three texts of which the second is
        // missing, the table reads 16, 0, 20 and the texts begin at 24, all counted from the
        // chunk's data.
        size_t record = 4 + 4 * count;
        for (const auto& text : input.sourceTexts) {
            if (text) {
                sources.OffsetOfHere(record);
                record += 4;
            } else {
                sources.U32(0);
            }
        }
        // After the loop above, record stands just past the last record, where the first text
        // begins.
        size_t at = record;
        for (const auto& text : input.sourceTexts) {
            if (!text) continue;
            sources.OffsetOfHere(at);
            at += text->size() + 1;
        }
        for (const auto& text : input.sourceTexts) {
            if (!text) continue;
            sources.Bytes(text->data(), text->size());
            sources.U8(0);
        }
        // Fills up to a whole word; the outer remainder makes it 0 bytes, not 4, when the size
        // already fits.
        sources.Zeros((4 - sources.Size() % 4) % 4);
    }
    if (input.creationCodeNames.empty()) {
        Layout_Write(file.Chunk(CHUNK_INST), DebugWordsRecord{input.instanceWords});
        return;
    }
    // The count, the names' offsets, then the names.
    ChunkWriter& names = file.Chunk(CHUNK_INST);
    names.U32(uint32_t(input.creationCodeNames.size()));
    size_t at = 4 + 4 * input.creationCodeNames.size();
    for (const std::string& name : input.creationCodeNames) {
        // An empty name keeps its slot with offset 0 and has no text, so the names after it keep
        // their indices.
        if (name.empty()) {
            names.U32(0);
            continue;
        }
        names.OffsetOfHere(at);
        at += name.size() + 1;
    }
    for (const std::string& name : input.creationCodeNames) {
        if (name.empty()) continue;
        names.Bytes(name.data(), name.size());
        names.U8(0);
    }
    names.Zeros((4 - names.Size() % 4) % 4);
}

std::vector<std::string> Pack_CreationCodeNames(const std::vector<PackRoom>& rooms)
{
    std::vector<std::string> names;
    for (const PackRoom& room : rooms) {
        if (!room.present) continue;
        // Instances without an id or creation code are left out and take no slot. One that has
        // both but no name recorded gives an empty string, so the list still has an item for it.
        for (size_t i = 0; i < room.instances.size(); ++i)
            if (room.instances[i].id >= 0 && room.instances[i].creationCode >= 0)
                names.push_back(i < room.creationCodeNames.size() ? room.creationCodeNames[i] : std::string());
    }
    return names;
}

std::vector<uint8_t> Pack_BuildBytecodeDebugInfo(const std::vector<AssembledEntry>& entries,
                                                 const std::vector<std::string>& creationCodeNames)
{
    bool any = false;
    for (const AssembledEntry& entry : entries) any = any || !entry.lines.empty();
    // An empty result means there is nothing to record, and no file is built.
    if (!any && creationCodeNames.empty()) return {};
    PackDebugInfo info;
    info.creationCodeNames = creationCodeNames;
    for (const AssembledEntry& entry : entries) {
        // With names alone the entries are skipped altogether, which leaves the tables and source
        // texts empty.
        if (!any) break;
        // Each entry adds one table and one text, even if both are missing, so an entry's record
        // index equals its own index.
        info.recordIndices.push_back(uint32_t(info.lineTables.size()));
        if (entry.lines.empty()) {
            info.lineTables.emplace_back();
            info.sourceTexts.emplace_back();
            continue;
        }
        int32_t last = 0;
        // The highest number, not the last mark's, as marks need not ascend. Numbers count from 1,
        // hence the minus one in the lookups below.
        for (const AssembledLine& line : entry.lines) last = std::max(last, line.line);
        // A line without a text of its own is one blank: the line maps number a newline with the
        // line after it but show it as the end of the one before, so a line's first code point
        // (after its newline) is the position both agree on, and an empty line has none.
        std::vector<std::string> texts(static_cast<size_t>(last), " ");
        // If a line is marked several times, the last text given for it wins.
        for (const AssembledLine& line : entry.lines)
            if (!line.text.empty()) texts[size_t(line.line - 1)] = line.text;
        std::string source;
        // Starts count code points, not bytes. For the lines "ab", one two-byte character and "c",
        // they are 0, 3 and 5, each newline counting as one.
        std::vector<uint32_t> starts(size_t(last), 0);
        uint32_t codePoints = 0;
        for (size_t n = 0; n < texts.size(); ++n) {
            if (n > 0) {
                source.push_back('\n');
                ++codePoints;
                starts[n] = codePoints;
            }
            source += texts[n];
            // UTF-8 continuation bytes have 10 as their top bits and are not counted, so a
            // character counts once, at its first byte.
            for (const char c : texts[n]) codePoints += (uint8_t(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        std::vector<uint32_t> table;
        // Two words per mark, the code position and then the start of its source line, in the
        // order of the listing.
        for (const AssembledLine& line : entry.lines) {
            table.push_back(line.position);
            table.push_back(starts[size_t(line.line - 1)]);
        }
        info.lineTables.emplace_back(std::move(table));
        info.sourceTexts.emplace_back(std::move(source));
    }
    DataFileWriter file;
    Pack_WriteDebugInfo(file, info);
    return file.Finish();
}
