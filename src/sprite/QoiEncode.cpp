/*
 * Builds from RGBA pixels the blocks that DecodeQoiTexture reads. Qoi_Encode walks the pixels
 * once, gathering repeats into a pending run and otherwise writing an index op or the change
 * PutChange picks. Its previous pixel and 64-entry index must match what the decoder holds at the
 * same point, or later ops decode to wrong colours. Qoi_EncodePacked compresses the finished block
 * behind a second header.
 */
#include "sprite/QoiEncode.h"

#include <bzlib.h>

#include <cassert>
#include <cstring>

#include "sprite/Qoi.h"

namespace {

// 33 plus the largest 13-bit count, 8191. One pixel more would encode as 0x60 0x00, which reads
// back as a run of 33.
constexpr uint32_t kLongestRun = 8224;
constexpr uint32_t kShortestLongRun = 33;

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void PutHeader(std::vector<uint8_t>& out, const char* magic, int width, int height, uint32_t word)
{
    // Cuts the vector to the bare header, so this has to come before any op is appended.
    out.resize(kQoiHeaderBytes);
    std::memcpy(out.data(), magic, 4);
    PutU16(out, 4, uint16_t(width));
    PutU16(out, 6, uint16_t(height));
    PutU32(out, 8, word);
}

void PutRun(std::vector<uint8_t>& out, uint32_t run)
{
    // Expects a run of at least 1. A run of 32 becomes 0x5F; 291 leaves n = 258 and becomes 0x61
    // 0x02.
    if (run < kShortestLongRun) {
        out.push_back(uint8_t(0x40 | (run - 1)));
        return;
    }
    const uint32_t n = run - kShortestLongRun;
    out.push_back(uint8_t(0x60 | (n >> 8)));
    out.push_back(uint8_t(n & 0xFF));
}

bool Fits(int v, int low, int high)
{
    return v >= low && v <= high;
}

// The cheapest op that turns prev into px, when px is not in the index.
void PutChange(std::vector<uint8_t>& out, const Pixel& prev, const Pixel& px)
{
    // Differences wrap modulo 256, as the decoder adds them.
    const int dr = int8_t(uint8_t(px.r - prev.r));
    // A step from 250 to 4 counts as +10 rather than -246, so short ops also reach across zero.
    const int dg = int8_t(uint8_t(px.g - prev.g));
    const int db = int8_t(uint8_t(px.b - prev.b));
    const int da = int8_t(uint8_t(px.a - prev.a));
    // The two shortest forms have no alpha bits, so they need alpha unchanged. Masking keeps the
    // two's complement bits: differences -1, 0, 1 give 0xB1.
    if (da == 0 && Fits(dr, -2, 1) && Fits(dg, -2, 1) && Fits(db, -2, 1)) {
        out.push_back(uint8_t(0x80 | ((dr & 3) << 4) | ((dg & 3) << 2) | (db & 3)));
    } else if (da == 0 && Fits(dr, -16, 15) && Fits(dg, -8, 7) && Fits(db, -8, 7)) {
        out.push_back(uint8_t(0xC0 | (dr & 0x1F)));
        out.push_back(uint8_t(((dg & 0x0F) << 4) | (db & 0x0F)));
    } else if (Fits(dr, -16, 15) && Fits(dg, -16, 15) && Fits(db, -16, 15) && Fits(da, -16, 15)) {
        out.push_back(uint8_t(0xE0 | ((dr & 0x1F) >> 1)));
        out.push_back(uint8_t(((dr & 1) << 7) | ((dg & 0x1F) << 2) | ((db & 0x1F) >> 3)));
        out.push_back(uint8_t(((db & 0x07) << 5) | (da & 0x1F)));
    } else {
        const uint8_t flags = uint8_t((dr ? 8 : 0) | (dg ? 4 : 0) | (db ? 2 : 0) | (da ? 1 : 0));
        out.push_back(uint8_t(0xF0 | flags));
        if (dr) out.push_back(px.r);
        if (dg) out.push_back(px.g);
        if (db) out.push_back(px.b);
        if (da) out.push_back(px.a);
    }
}

} // namespace

std::vector<uint8_t> Qoi_Encode(const uint8_t* pixels, int width, int height)
{
    assert(width >= 1 && width <= 0xFFFF && height >= 1 && height <= 0xFFFF);
    std::vector<uint8_t> out;
    PutHeader(out, "fioq", width, height, 0);

    Pixel index[64] = {};
    Pixel prev{0, 0, 0, 255};
    uint32_t run = 0;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pixels + i * 4;
        const Pixel px{s[0], s[1], s[2], s[3]};
        if (px == prev) {
            if (++run == kLongestRun) {
                PutRun(out, run);
                run = 0;
            }
            continue;
        }
        // The run repeats the decoder's current pixel, so it must be written before an op that
        // changes that pixel.
        if (run > 0) {
            PutRun(out, run);
            run = 0;
        }
        const int slot = (px.r ^ px.g ^ px.b ^ px.a) % 64;
        // Untouched slots are zero on both sides, so a first 0, 0, 0, 0 pixel already matches slot
        // 0. A slot below 64 leaves the top two bits clear, which marks the index op.
        if (index[slot] == px) {
            out.push_back(uint8_t(slot));
        } else {
            PutChange(out, prev, px);
            index[slot] = px;
        }
        prev = px;
    }
    if (run > 0) PutRun(out, run);
    // Replaces the placeholder 0 now that the op stream's length is known.
    PutU32(out, 8, uint32_t(out.size() - kQoiHeaderBytes));
    return out;
}

std::vector<uint8_t> Qoi_EncodePacked(const uint8_t* pixels, int width, int height)
{
    const std::vector<uint8_t> inner = Qoi_Encode(pixels, width, height);
    std::vector<uint8_t> out;
    PutHeader(out, "2zoq", width, height, uint32_t(inner.size()));
    // bzip2's documented bound: 1% more than the input plus 600 bytes.
    unsigned int packedLength = unsigned(inner.size() + inner.size() / 100 + 600);
    // Room for the worst case; bzip2 then sets packedLength to the real size, and the second
    // resize trims the rest.
    out.resize(kQoiHeaderBytes + packedLength);
    const int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data() + kQoiHeaderBytes), &packedLength,
                                                const_cast<char*>(reinterpret_cast<const char*>(inner.data())),
                                                unsigned(inner.size()), 9, 0, 0);
    if (result != BZ_OK) return {};
    out.resize(kQoiHeaderBytes + packedLength);
    return out;
}
