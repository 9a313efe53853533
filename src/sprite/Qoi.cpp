/*
 * Turns a "fioq" or "2zoq" block in memory into a newly allocated buffer of four bytes per pixel,
 * and reads sizes from block headers. DecodeQoiTexture checks the header, allocates the output,
 * unpacks a "2zoq" block through bzip2 into a temporary one, and hands the ops to DecodeStream.
 * DecodeQoiImage applies the size rule before entering that path. Block owns both buffers
 * meanwhile, so an early return frees them and only a full image is released to the caller.
 */
#include "sprite/Qoi.h"

#include <bzlib.h>

#include <cstring>
#include <memory>

#include "core/MemoryManager.h"
#include "sprite/Image.h"

namespace {

struct FreeBlock {
    void operator()(void* block) const { MemoryManager::Free(block); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
    // fit after moving up 24 bits.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool HasMagic(const uint8_t* data, const char* magic)
{
    return std::memcmp(data, magic, 4) == 0;
}

// Sign-extends the low `bits` bits of v.
int Signed(unsigned v, int bits)
{
    // Masking drops higher bits, so callers may pass a shifted byte as it is. Flipping the sign
    // bit and subtracting it then gives the signed value: for 2 bits, 3 becomes (3 ^ 2) - 2 = -1
    // and 1 becomes (1 ^ 2) - 2 = 1.
    const unsigned sign = 1u << (bits - 1);
    v &= (sign << 1) - 1;
    return int(v ^ sign) - int(sign);
}

struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Decodes the op stream of a "fioq" block into out (width x height pixels). False when the
// stream ends before the image is full or a run passes its end.
bool DecodeStream(const uint8_t* data, uint32_t length, uint8_t* out, size_t pixelCount)
{
    Pixel index[64] = {};
    Pixel p{0, 0, 0, 255};
    size_t written = 0;
    uint32_t pos = kQoiHeaderBytes;
    auto put = [&](size_t count) {
        // Tested against the room left before anything is written, so a run that is too long
        // writes nothing. written never passes pixelCount, so the subtraction cannot wrap.
        if (count > pixelCount - written) return false;
        for (size_t i = 0; i < count; ++i, ++written) {
            uint8_t* o = out + written * 4;
            o[0] = p.r;
            o[1] = p.g;
            o[2] = p.b;
            o[3] = p.a;
        }
        return true;
    };
    auto add = [](uint8_t& channel, int delta) { channel = uint8_t(channel + delta); };

    while (written < pixelCount) {
        if (pos >= length) return false;
        const uint8_t b = data[pos++];
        // Counted after the op byte is taken; each longer op compares its extra bytes with this
        // before reading them.
        const uint32_t left = length - pos;
        if ((b & 0xC0) == 0x00) {
            p = index[b & 0x3F];
            if (!put(1)) return false;
            continue;
        }
        if ((b & 0xE0) == 0x40) {
            if (!put(size_t(b & 0x1F) + 1)) return false;
            continue;
        }
        if ((b & 0xE0) == 0x60) {
            if (left < 1) return false;
            // Bytes 0x61 0x02 give (1 << 8 | 2) + 33 = 291 pixels.
            const size_t count = ((size_t(b & 0x1F) << 8) | data[pos++]) + 33;
            if (!put(count)) return false;
            continue;
        }
        if ((b & 0xC0) == 0x80) {
            add(p.r, Signed(b >> 4, 2));
            add(p.g, Signed(b >> 2, 2));
            add(p.b, Signed(b, 2));
        } else if ((b & 0xE0) == 0xC0) {
            if (left < 1) return false;
            const uint8_t b2 = data[pos++];
            add(p.r, Signed(b, 5));
            add(p.g, Signed(b2 >> 4, 4));
            add(p.b, Signed(b2, 4));
        } else if ((b & 0xF0) == 0xE0) {
            if (left < 2) return false;
            const uint8_t b2 = data[pos++];
            const uint8_t b3 = data[pos++];
            // Red and blue straddle byte boundaries. With b = 0xEE and the top bit of b2 set, red
            // is (14 << 1) | 1 = 29, which Signed reads as -3.
            add(p.r, Signed(unsigned((b & 0x0F) << 1) | (b2 >> 7), 5));
            add(p.g, Signed(b2 >> 2, 5));
            add(p.b, Signed(unsigned((b2 & 0x03) << 3) | (b3 >> 5), 5));
            add(p.a, Signed(b3, 5));
        } else {
            const int flags = (b & 8 ? 1 : 0) + (b & 4 ? 1 : 0) + (b & 2 ? 1 : 0) + (b & 1 ? 1 : 0);
            if (left < uint32_t(flags)) return false;
            if (b & 8) p.r = data[pos++];
            if (b & 4) p.g = data[pos++];
            if (b & 2) p.b = data[pos++];
            if (b & 1) p.a = data[pos++];
        }
        // Qoi_Encode computes the same slot and stores at the same moments; changing either side
        // alone breaks later index ops.
        index[(p.r ^ p.g ^ p.b ^ p.a) % 64] = p;
        if (!put(1)) return false;
    }
    return true;
}

} // namespace

uint8_t* DecodeQoiTexture(const uint8_t* data, uint32_t length, int* width, int* height)
{
    *width = -1;
    *height = -1;
    if (data == nullptr || length < kQoiHeaderBytes) return nullptr;
    const bool packed = HasMagic(data, "2zoq");
    if (!packed && !HasMagic(data, "fioq")) return nullptr;

    const uint16_t w = ReadU16(data + 4);
    const uint16_t h = ReadU16(data + 6);
    if (w == 0 || h == 0) return nullptr;
    // Widening w first keeps the product out of int, which 65535 x 65535 would overflow.
    const size_t pixelCount = size_t(w) * h;
    // The buffer starts uninitialised, which is fine because DecodeStream returns true only after
    // writing every pixel.
    Block out(static_cast<uint8_t*>(MemoryManager_AllocNoClear(pixelCount * 4)));
    if (!out) return nullptr;

    Block unpacked;
    const uint8_t* block = data;
    uint32_t blockLength = length;
    if (packed) {
        unsigned int unpackedLength = ReadU32(data + 8);
        if (unpackedLength < kQoiHeaderBytes) return nullptr;
        // No op is longer than five bytes, so no block of this image is longer than this: the
        // room given to bzip2 stops there, however much the header asks for (4 GB for a few bytes).
        const size_t largestBlock = kQoiHeaderBytes + pixelCount * 5 + 4096;
        if (unpackedLength > largestBlock) unpackedLength = unsigned(largestBlock);
        unpacked.reset(static_cast<uint8_t*>(MemoryManager_AllocNoClear(unpackedLength)));
        if (!unpacked) return nullptr;
        // unpackedLength goes in as the room available and comes back as the bytes produced. A
        // stream needing more room is an error, not a shortened block.
        const int result = BZ2_bzBuffToBuffDecompress(
            reinterpret_cast<char*>(unpacked.get()), &unpackedLength,
            const_cast<char*>(reinterpret_cast<const char*>(data + kQoiHeaderBytes)), length - kQoiHeaderBytes, 1, 0);
        if (result != BZ_OK || unpackedLength < kQoiHeaderBytes) return nullptr;
        block = unpacked.get();
        blockLength = unpackedLength;
        // The output is sized by the outer header; an inner image of another size would be
        // written past it or left half-empty.
        if (!HasMagic(block, "fioq") || ReadU16(block + 4) != w || ReadU16(block + 6) != h) return nullptr;
    }
    if (!DecodeStream(block, blockLength, out.get(), pixelCount)) return nullptr;
    *width = w;
    *height = h;
    return out.release();
}

uint8_t* DecodeQoiImage(const uint8_t* data, uint32_t length, int* width, int* height)
{
    int w = -1, h = -1;
    // Both block forms keep their size at the same offsets, so one check covers them. The locals
    // keep a refused size from reaching the caller, who gets -1, -1.
    if (!Qoi_GetSize(data, length, &w, &h) || !Image_OutsideSizeAllowed(w, h)) {
        *width = -1;
        *height = -1;
        return nullptr;
    }
    return DecodeQoiTexture(data, length, width, height);
}

bool Qoi_GetSize(const uint8_t* data, uint32_t length, int* width, int* height)
{
    if (data == nullptr || length < 8) {
        *width = -1;
        *height = -1;
        return false;
    }
    *width = ReadU16(data + 4);
    *height = ReadU16(data + 6);
    return true;
}

void ImageData_Free(uint8_t* pixels)
{
    MemoryManager::Free(pixels);
}
