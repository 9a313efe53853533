// Texture pages on their hot paths.
//
// BM_RotatedScaledEntryQuads: 10,000 rotated, scaled TPE_Draw quads of one page written into the
// batch and flushed, on the null device back end (the runner's CPU cost, not a driver's).
// BM_GroupLoadOnWorkers against BM_DecodeOneAfterAnother: a group of 16 external 2048 x 2048
// "fioq" pages loaded through the load manager on the job workers (read, decode, texture made,
// pumped until idle), and the same 16 files read and decoded one after another on one thread.
#include "BenchDevice.h"
#include "DataFileWriter.h"
#include "TextureWriter.h"
#include "core/Console.h"
#include "core/JobWorker.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "lib/LoadSave.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/ImageDecodeJob.h"
#include "sprite/Qoi.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/TexturedQuad.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A page decoded to RGBA takes 2048 * 2048 * 4 bytes = 16 MiB, so the whole group of 16 comes to
// 256 MiB.
constexpr int kQuads = 10'000;
constexpr int kPages = 16;
constexpr int kPageSide = 2048;

void BM_RotatedScaledEntryQuads(benchmark::State& state)
{
    if (!Bench_StartNullDevice(64, 48)) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
    const int page = TexturePage_CreateFromRGBA(64, 64, pixels.data(), pixels.size());
    TexturePageEntry* entry = TexturePageEntry_Create();
    *entry = TexturePageEntry{2, 2, 30, 30, 1, 1, 30, 30, 32, 32, int16_t(page)};
    for (auto _ : state) {
        // Position and angle vary with i: 640 quads make a row and rows are 20 apart, so i = 9999
        // lands at x = 399, y = 15 * 20 = 300.
        for (int i = 0; i < kQuads; ++i)
            TPE_Draw(entry, 16, 16, float(i % 640), float(i / 640 * 20), 1.5f, 1.25f, 0.5f + float(i) * 0.001f,
                     0xFFFFFF, 1);
        // Flushing inside the timed loop charges each iteration with submitting its own quads.
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    TexturePageEntry_Free(entry);
    TexturePage_FreeAll();
    GR_Shutdown();
}
BENCHMARK(BM_RotatedScaledEntryQuads)->Unit(benchmark::kMicrosecond);

// 16 pages of texture-like pixels (gradients with noise, as packed art compresses), each a file
// of its own in a game directory, and the data image that names them.
struct ExternalGroup {
    // If layout or writing fails, image and files stay empty; the benchmarks test for that instead
    // of an error flag.
    fs::path folder;
    std::vector<uint8_t> image;
    std::vector<fs::path> files;

    ExternalGroup()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("bench-texturepages-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        PackTextures textures;
        PackTextureGroup group;
        group.name = "big";
        group.external = true;
        group.pageFormat = "fioq";
        group.pageSize = kPageSide;
        textures.groups.push_back(group);
        uint32_t noise = 12345;
        for (int p = 0; p < kPages; ++p) {
            // At 2046 a side, two images can't share a 2048 page, so the 16 images need 16 pages,
            // which the file list below counts on.
            PackImage art{"art" + std::to_string(p), "big", kPageSide - 2, kPageSide - 2, {}};
            art.rgba.resize(size_t(art.width) * size_t(art.height) * 4);
            for (int y = 0; y < art.height; ++y)
                for (int x = 0; x < art.width; ++x) {
                    // The fixed seed gives the same pixels, and so the same work to decode, on
                    // every run. The unsigned product wraps modulo 2^32 by definition. The first
                    // step from 12345 gives 3554416254, whose bits 28 and 29 add 1 to blue.
                    noise = noise * 1103515245u + 12345u;
                    uint8_t* px = &art.rgba[(size_t(y) * size_t(art.width) + size_t(x)) * 4];
                    // The cast wraps red: on page 15 at x = 2045 it is 255 + 135 = 390, stored as
                    // 134. The page offset makes the pages differ.
                    px[0] = uint8_t(x / 8 + p * 9);
                    px[1] = uint8_t(y / 8);
                    px[2] = uint8_t((x ^ y) / 16 + ((noise >> 28) & 3));
                    px[3] = 255;
                }
            textures.images.push_back(std::move(art));
        }
        std::string error;
        if (!Pack_LayOutTextures(&textures, &error) || !Pack_WriteTexturePageFiles(textures, folder.string(), &error))
            return;
        DataFileWriter file;
        Pack_WriteTextures(file, textures);
        image = file.Finish();
        for (int p = 0; p < kPages; ++p) files.push_back(folder / Pack_TexturePageFileName(group, uint32_t(p)));
    }
    ~ExternalGroup() { fs::remove_all(folder); }

    // Hands the texture chunks to the runner's loaders in the order the image holds them and skips
    // other tags. It succeeds only if exactly one group is then registered, since the benchmark
    // addresses it as group 0.
    bool Load()
    {
        const DataImage data{image.data(), image.size()};
        std::vector<ChunkHeader> chunks;
        std::string error;
        if (!Container_List(data, &chunks, &error)) return false;
        for (const ChunkHeader& header : chunks) {
            DataReader chunk = Container_ChunkReader(data, header);
            if (header.tag == Chunk_Tag(CHUNK_TGIN) && !TGIN_Load(chunk)) return false;
            if (header.tag == Chunk_Tag(CHUNK_TPAG) && !TPAG_Load(chunk)) return false;
            if (header.tag == Chunk_Tag(CHUNK_TXTR) && !TXTR_Load(chunk)) return false;
        }
        return TextureGroup_Count() == 1;
    }
};

ExternalGroup& Group()
{
    // Built on first use and shared by both benchmarks, so the costly page writing happens once,
    // outside the timed loops; the folder is removed at process exit.
    static ExternalGroup group;
    return group;
}

// The library may call this function several times while it settles on an iteration count, so
// everything set up here is undone at the end.
void BM_GroupLoadOnWorkers(benchmark::State& state)
{
    if (!Bench_StartNullDevice(64, 48) || Group().image.empty()) {
        state.SkipWithError("no device or no pages");
        return;
    }
    JobManager pool;
    pool.Init();
    pool.StartThreads();
    ImageDecodeJob_SetPool(&pool);
    LoadSave_SetJobPool(&pool);
    // An empty save area, so every page file is read on a worker.
    const fs::path save = Group().folder / "save";
    fs::create_directories(save);
    LoadSave_SetDirectories(Group().folder.c_str(), save.c_str());
    TextureLoadManager_Init();
    // Each page's "Loaded texture" line would be timed with it.
    DummyConsole quiet;
    ConsoleRedirect redirect(g_DebugConsole, &quiet);
    TextureLoadManager& manager = TextureLoadManager_Get();
    if (!Group().Load()) state.SkipWithError("the chunks were refused");
    for (auto _ : state) {
        manager.LoadGroup(0, true, true);
        // This thread has to keep calling Update for the load to finish; the yield lets workers
        // run between calls.
        while (manager.GroupRequestCount() > 0 || manager.PageRecordCount() > 0) {
            manager.Update();
            std::this_thread::yield();
        }
        if (TextureGroup_GetStatus(0) < 2) state.SkipWithError("the group did not load");
        // Unloading is untimed, and makes the next iteration load the group afresh.
        state.PauseTiming();
        manager.UnloadGroup(0);
        state.ResumeTiming();
    }
    state.counters["workers"] = pool.WorkerCount();
    Textures_FreeRun();
    TexturePage_FreeAll();
    // The pool is a local, so both global pointers to it are cleared before it shuts down and goes
    // out of scope.
    ImageDecodeJob_SetPool(nullptr);
    LoadSave_SetJobPool(nullptr);
    pool.Shutdown();
    LoadSave_SetDirectories("", "");
    GR_Shutdown();
}
// Wall time is what counts here: the main thread's CPU time would leave out the work done on the
// workers.
BENCHMARK(BM_GroupLoadOnWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOneAfterAnother(benchmark::State& state)
{
    if (Group().files.empty()) {
        state.SkipWithError("no pages");
        return;
    }
    for (auto _ : state) {
        for (const fs::path& path : Group().files) {
            std::ifstream file(path, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            int width = 0, height = 0;
            uint8_t* pixels = DecodeQoiTexture(bytes.data(), uint32_t(bytes.size()), &width, &height);
            benchmark::DoNotOptimize(pixels);
            // Freeing each page before the next keeps just one decoded page in memory at a time.
            ImageData_Free(pixels);
        }
    }
}
BENCHMARK(BM_DecodeOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
