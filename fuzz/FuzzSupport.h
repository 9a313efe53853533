#pragma once
// Shared set-up of the image fuzz targets: quiet consoles and the largest image worth decoding.

#include <cstdint>

#include "core/Console.h"

// Decoders size their output from the header before reading any pixel. A header may ask for
// gigabytes, which the memory manager would refuse in the runner; here such inputs are skipped
// so that the fuzzer's memory limit is kept for real leaks and runaway reads.
constexpr uint64_t kFuzzMaxPixels = uint64_t(1) << 22;

inline bool Fuzz_SizeIsWorthDecoding(int64_t width, int64_t height)
{
    return width >= 0 && height >= 0 && uint64_t(width) * uint64_t(height) <= kFuzzMaxPixels;
}

// The decoders' failure messages would flood the fuzzer's output.
inline void Fuzz_QuietConsoles()
{
    static DummyConsole quiet;
    g_DebugConsole = &quiet;
    g_ErrorConsole = &quiet;
    g_RunnerLogConsole = &quiet;
}
