// Fuzz target: the ".ptdebug" side file beside the data file. Whatever the reader keeps is read
// back whole: every line table of the code indices it names, the source records and the words.
// The same bytes are also a source text: its line map with its "#line " directives (checked
// sorted and ending at the text's code-point count), line numbers and source lines of positions
// in it, before it, past it and at its edges, and line-table look-ups over words of the input.
//
// Seeds: "-write_seeds=<folder>" writes side files with the packer's writer and source texts
// with directives (the fuzz build runs it; fuzz/README.md).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "DebugInfoWriter.h"
#include "FuzzSupport.h"
#include "lib/Utf8.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/DebugLineMap.h"

namespace {

// More than the indices a small side file names, and a few negative ones.
constexpr int32_t kCodeIndices = 64;

volatile uint32_t g_sink = 0;

void WriteSideFile(const std::string& path, const PackDebugInfo& info)
{
    DataFileWriter file;
    Pack_WriteDebugInfo(file, info);
    Fuzz_WriteFile(path, file.Finish());
}

void WriteSeeds(const std::string& folder)
{
    PackDebugInfo info;
    info.recordIndices = {0, 1, 1, 2};
    info.lineTables = {std::vector<uint32_t>{1, 0, 2, 4, 3, 8, 5, 12}, std::nullopt, std::vector<uint32_t>{}};
    info.sourceRecords = {0, 16, 32};
    info.instanceWords = {100001, 100002};
    WriteSideFile(folder + "/tables.ptdebug", info);
    WriteSideFile(folder + "/empty.ptdebug", PackDebugInfo{});
    Fuzz_WriteFile(folder + "/three.txt", std::vector<uint8_t>{'a', '\n', 'b'});
    const std::string directives = "x = 1;\n #line scr_walk.src 10\ny\n\xc3\xa9\n #line other -3\nz\n #line  ";
    Fuzz_WriteFile(folder + "/directives.txt", std::vector<uint8_t>(directives.begin(), directives.end()));
}

int32_t CodePoints(const char* text)
{
    int32_t count = 0;
    for (const char* at = text; *at != '\0'; ++count) {
        size_t n = 1;
        while (n < size_t(Utf8_Width(uint8_t(*at))) && (uint8_t(at[n]) & 0xC0) == 0x80) ++n;
        at += n;
    }
    return count;
}

// The input as a source text, up to its first zero.
void CheckLineMap(const uint8_t* input, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(input), size);
    const char* source = text.c_str();
    LineMapCache_ClearForTests();
    const LineMap& map = LineMapCache_Get(source);
    if (map.count < 1 || map.entries.size() != size_t(map.count) + 1) __builtin_trap();
    for (size_t i = 1; i < map.entries.size(); ++i)
        if (map.entries[i].position < map.entries[i - 1].position) __builtin_trap();
    const int32_t count = CodePoints(source);
    if (map.entries.back().position != count) __builtin_trap();
    std::vector<int32_t> positions = {-1, 0, 1, count / 2, count - 1, count, count + 1, INT_MAX, INT_MIN};
    for (size_t at = 0; at + 2 <= size && positions.size() < 24; at += 2) {
        int16_t word;
        std::memcpy(&word, input + at, 2);
        positions.push_back(word);
    }
    uint32_t sum = 0;
    for (int32_t position : positions) {
        const DebugLineEntry entry{0, position};
        std::string file;
        const int32_t line = DebugInfo_GetLineNumber(&entry, source, &file);
        if ((position < 0 || position >= count) && line != -1) __builtin_trap();
        sum += uint32_t(line) + uint32_t(file.size());
        const std::string shown = DebugInfo_GetSourceLine(&entry, source);
        if (shown.size() > 255) __builtin_trap();
        sum += uint32_t(shown.size());
    }
    std::vector<DebugLineEntry> table;
    for (size_t at = 0; at + 8 <= size && table.size() < 16; at += 8) {
        DebugLineEntry entry;
        std::memcpy(&entry.codeOffset, input + at, 4);
        std::memcpy(&entry.sourcePosition, input + at + 4, 4);
        table.push_back(entry);
    }
    for (int32_t offset : {INT_MIN, -1, 0, 4, 64, INT_MAX}) {
        DebugLineEntry found;
        if (DebugInfo_FindLineEntry(table, offset, &found)) sum += uint32_t(DebugInfo_GetLineNumber(&found, source));
    }
    g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::string error;
    if (DebugInfo_Load(std::vector<uint8_t>(input, input + size), &error)) {
        uint32_t sum = 0;
        for (int32_t index = -2; index < kCodeIndices; ++index) {
            const DebugLineTable* table = DebugInfo_GetForCode(index);
            if (table == nullptr) continue;
            for (uint32_t i = 0; i < table->count * 4; ++i) sum += table->entries[i];
        }
        for (uint32_t word : DebugInfo_SourceRecords()) sum += word;
        for (uint32_t word : DebugInfo_InstanceWords()) sum += word;
        // Each creation-code name is read whole (its terminator found inside the file).
        for (size_t n = 0; n <= DebugInfo_InstanceWords().size(); ++n)
            if (const char* name = DebugInfo_CreationCodeName(n)) sum += uint32_t(std::strlen(name));
        g_sink = sum;
    }
    DebugInfo_Free();
    CheckLineMap(input, size);
    return 0;
}
