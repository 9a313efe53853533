#pragma once
// A PNG whose header claims a size its data never hold: signature, IHDR of width x height RGBA
// pixels, one IDAT of a single row's worth of zeros, IEND. A reader that allocates from the header
// before reading asks for width x height x 4 bytes.

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

inline std::vector<uint8_t> TestPng_ClaimingSize(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&out](uint32_t value) {
        for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(value >> shift));
    };
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(uint32_t(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        put32(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
    };
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height})
        for (int shift : {24, 16, 8, 0}) header.push_back(uint8_t(value >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk("IHDR", header);
    const std::vector<uint8_t> row(5, 0);
    std::vector<uint8_t> packed(compressBound(uLong(row.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, row.data(), uLong(row.size()));
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}
