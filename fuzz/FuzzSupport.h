#pragma once
// Shared set-up of the fuzz targets: quiet consoles, the largest image worth decoding, and the
// collection after each input that keeps a long run's memory flat.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

// Decoders size their output from the header before reading any pixel. A header may ask for
// gigabytes, which the memory manager would refuse in the runner; here such inputs are skipped
// so that the fuzzer's memory limit is kept for real leaks and runaway reads.
constexpr uint64_t kFuzzMaxPixels = uint64_t(1) << 22;

inline bool Fuzz_SizeIsWorthDecoding(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && uint64_t(width) * uint64_t(height) <= kFuzzMaxPixels;
}

// The failure messages of the code under test and of the C libraries it calls would flood the
// fuzzer's output (one PNG run wrote hundreds of megabytes of warnings): the consoles and the
// standard output go to a null sink. The sanitizers and libFuzzer write to standard error.
inline void Fuzz_QuietConsoles()
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_ErrorConsole = &quiet;
    g_RunnerLogConsole = &quiet;
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// What a raised error leaves behind (the error struct, values made before the raise) is only
// freed by a collection, so a target without the runner's roots gets a global object and a root
// container of its own, as the loader makes them; Fuzz_Collect then frees every object no root
// reaches. The collector thread stays off: each input's garbage is freed before the next input.
inline void Fuzz_StartCollector()
{
    if (GlobalObject != nullptr) return;
    GC_RequestThreadMode(false);
    GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    ObjectContainer_CreateRoot();
    GC_Init();
}

inline void Fuzz_Collect()
{
    GCCollect();
    GC_ProcessDecrefLists();
    ProcessDeferredDeletes(nullptr, nullptr);
}

// Seeds that take a writer to make (packed data files, saved games, side files): when the command
// line holds "-write_seeds=<folder>", write is called with the folder and the process ends. The
// fuzz build runs each such target so (fuzz/README.md); libFuzzer never sees the flag.
inline void Fuzz_WriteSeedsIfAsked(int argc, char** argv, const std::function<void(const std::string&)>& write)
{
    static const char kFlag[] = "-write_seeds=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) != 0) continue;
        write(argv[i] + sizeof kFlag - 1);
        std::exit(0);
    }
}

inline void Fuzz_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// A new folder of its own under the system's temporary folder ("<name>_XXXXXX"), removed with
// everything in it when the process ends; for the targets whose input reaches its reader as a
// file.
inline std::filesystem::path Fuzz_ScratchFolder(const char* name)
{
    static std::vector<std::filesystem::path> folders;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    if (folders.empty())
        std::atexit([] {
            std::error_code error;
            for (const std::filesystem::path& folder : folders) std::filesystem::remove_all(folder, error);
        });
    folders.push_back(pattern);
    return pattern;
}
