// Fuzz target: the GIF decoder.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "sprite/Qoi.h"
#include "sprite/ReadGIF.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    return 0;
}

namespace {

int DecodeOne(const uint8_t* data, size_t size)
{
    // The logical screen's size, which sizes the output, sits at offsets 6 and 8.
    if (size >= 10 && !Fuzz_SizeIsWorthDecoding(data[6] | (data[7] << 8), data[8] | (data[9] << 8))) return 0;
    int width = 0;
    int height = 0;
    ImageData_Free(ReadGIF(data, uint32_t(size), &width, &height));
    return 0;
}

} // namespace

// Errors raised by a decode leave their error values for the collector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = DecodeOne(data, size);
    Fuzz_Collect();
    return result;
}
