// Loading a 100 MB data file (read whole, both chunk passes) against a plain read of the same
// file, so the loader's own cost shows beside the disk and copy. The file is made once in a
// scratch folder: a large string table, scripts and features, and a bulk chunk that the loader
// accepts without reading, as texture and sound data would be.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "GeneralInfoWriter.h"
#include "OptionsWriter.h"
#include "core/Console.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"

namespace {

constexpr size_t kBulkBytes = size_t(100) << 20;
constexpr int kTexts = 100000;
constexpr int kScripts = 5000;

class ScratchDataFile {
public:
    ScratchDataFile()
    {
        char pattern[] = "/tmp/bench_datafile_XXXXXX";
        m_folder = mkdtemp(pattern);
        m_path = m_folder + "/game.dat";
        const std::vector<uint8_t> image = Build();
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    ~ScratchDataFile()
    {
        std::remove(m_path.c_str());
        rmdir(m_folder.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    static std::vector<uint8_t> Build()
    {
        DataFileWriter file;
        PackGeneral general;
        general.name = "bench";
        Pack_WriteGeneralInfo(file, general);
        Pack_WriteOptions(file, PackOptions{});
        std::vector<PackScript> scripts;
        for (int i = 0; i < kScripts; ++i) scripts.push_back({"twl_Script_bench_" + std::to_string(i), 0, true});
        Pack_WriteScripts(file, scripts);
        std::vector<std::string> features;
        for (int i = 0; i < kTexts; ++i) features.push_back("feature text number " + std::to_string(i));
        Pack_WriteFeatures(file, features);
        ChunkWriter& bulk = file.Chunk("DAFL");
        bulk.Zeros(kBulkBytes);
        file.StringTableHere();
        return file.Finish();
    }

    std::string m_folder;
    std::string m_path;
};

const ScratchDataFile& DataFile()
{
    static const ScratchDataFile file;
    return file;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = DataFile().Path();
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        std::fseek(file.get(), 0, SEEK_END);
        const size_t size = size_t(std::ftell(file.get()));
        std::fseek(file.get(), 0, SEEK_SET);
        const std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]); // not cleared, as the loader's block
        benchmark::DoNotOptimize(std::fread(bytes.get(), 1, size, file.get()));
        benchmark::ClobberMemory();
        state.SetBytesProcessed(state.bytes_processed() + int64_t(size));
    }
}

void BM_LoadDataFile(benchmark::State& state)
{
    static DummyConsole quiet;
    ConsoleRedirect errors(g_ErrorConsole, &quiet);
    ConsoleRedirect debug(g_DebugConsole, &quiet);
    const std::string& path = DataFile().Path();
    Wiring_Install();
    for (auto _ : state) {
        if (!GameData_ReadFile(path.c_str())) state.SkipWithError("the data file could not be read");
        const DataImage& image = GameData_Image();
        const bool loaded = ReadChunkHeaders(image.base, image.size) && LoadGameData();
        if (!loaded) state.SkipWithError("the data file did not load");
        state.SetBytesProcessed(state.bytes_processed() + int64_t(image.size));
        FreeGameData();
    }
    Runtime_Reset();
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

} // namespace
