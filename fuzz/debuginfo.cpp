// Fuzz target: the ".ptdebug" side file beside the data file. Whatever the reader keeps is read
// back whole: every line table of the code indices it names, the source records and the words.
//
// Seeds: "-write_seeds=<folder>" writes side files with the packer's writer (the fuzz build runs
// it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "DebugInfoWriter.h"
#include "FuzzSupport.h"
#include "runner/data/DebugInfo.h"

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
        g_sink = sum;
    }
    DebugInfo_Free();
    return 0;
}
