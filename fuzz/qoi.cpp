// Fuzz target: the "fioq" and "2zoq" page decoder. Inputs without a magic get one, so that the
// fuzzer spends its time in the op stream and the bzip2 path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "sprite/Qoi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    return 0;
}

namespace {

int DecodeOne(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    if (block.size() >= 4 && std::memcmp(block.data(), "fioq", 4) != 0 && std::memcmp(block.data(), "2zoq", 4) != 0)
        std::memcpy(block.data(), (block[0] & 1) ? "2zoq" : "fioq", 4);
    int width = 0;
    int height = 0;
    if (Qoi_GetSize(block.data(), uint32_t(block.size()), &width, &height) && !Fuzz_SizeIsWorthDecoding(width, height))
        return 0;
    // The unpacked size of a "2zoq" block is allocated before bzip2 runs.
    if (block.size() >= 12 && std::memcmp(block.data(), "2zoq", 4) == 0) {
        uint32_t unpacked;
        std::memcpy(&unpacked, block.data() + 8, 4);
        if (unpacked > kFuzzMaxPixels * 4) return 0;
    }
    ImageData_Free(DecodeQoiTexture(block.data(), uint32_t(block.size()), &width, &height));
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
