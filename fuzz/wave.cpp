// Fuzz target: RIFF/WAVE images, as sounds and audio groups hand them to the audio layer. What the
// reader accepts is read whole: the samples it points at must lie inside the image.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "audio/WaveImage.h"

namespace {

volatile uint32_t g_sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > UINT32_MAX) return 0;
    WaveImageInfo info;
    if (!ReadWaveImage(input, uint32_t(size), &info)) return 0;
    if (info.data < input || info.size > size || info.data + info.size > input + size) __builtin_trap();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < info.size; ++i) sum += info.data[i];
    g_sink = sum;
    return 0;
}
