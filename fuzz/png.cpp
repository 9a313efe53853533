// Fuzz target: the PNG decoder, through the shared main-thread decoder with scaling and through
// the decode jobs' path (header first, then decoding into a preset buffer). Chunk checksums are
// repaired before decoding, or nearly every mutation would stop at libpng's CRC check.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "FuzzSupport.h"
#include "sprite/Image.h"
#include "sprite/ReadPNG.h"

namespace {

uint32_t ReadBigEndian(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void RepairChunkChecksums(std::vector<uint8_t>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = ReadBigEndian(&png[at]);
        if (length > png.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(length + 4)));
        uint8_t* out = &png[at + 8 + length];
        for (int i = 0; i < 4; ++i) out[i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    Fuzz_StartCollector();
    Image_SetGlobalTextureScale(2);
    return 0;
}

namespace {

int DecodeOne(const uint8_t* input, size_t size)
{
    std::vector<uint8_t> png(input, input + size);
    RepairChunkChecksums(png);
    const uint8_t* data = png.data();
    const auto length = uint32_t(size);
    int width = 0;
    int height = 0;
    if (!ReadPNG_GetSize(data, length, &width, &height) || !Fuzz_SizeIsWorthDecoding(width, height)) return 0;

    int scaledWidth = 0;
    int scaledHeight = 0;
    if (ReadPNG_Decode(data, length, &scaledWidth, &scaledHeight, true)) ReadPNG_FreeContext();

    std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 4);
    PNGReadContext ctx;
    ctx.data = data;
    ctx.length = length;
    ctx.pixels = buffer.data();
    if (ReadPNG(&ctx)) PNGReadContext_Release(&ctx, true);
    return 0;
}

} // namespace

// Errors raised by a decode leave their error values for the collector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const int result = DecodeOne(input, size);
    Fuzz_Collect();
    return result;
}
