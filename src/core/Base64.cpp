/*
 * Turns bytes into base64 text and back through two opposite lookups: the alphabet string gives a
 * character for six bits, and a table derived from it gives the six bits for a character. Both
 * directions gather 24 bits in one integer, three bytes or four characters, and treat a short last
 * group apart. Decoding and the size count both stop at the first character without a table value.
 */
#include "core/Base64.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/Assert.h"
#include "core/Error.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Sextet value of each byte, -1 for everything outside the alphabet (including '=' and NUL,
// which is what lets one lookup end the input).
constexpr std::array<int8_t, 256> kSextets = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[uint8_t(kAlphabet[i])] = int8_t(i);
    return table;
}();

int Sextet(char c)
{
    // The cast keeps bytes above 127 from becoming a negative index where char is signed.
    return kSextets[uint8_t(c)];
}

} // namespace

void base64_encode(const void* source, int count, char* dest, int destSize)
{
    TWL_ASSERT(count >= 0, "a byte count the caller has checked");
    // Rounds up to whole groups in 64 bits, since the text for a large count exceeds an int: 5
    // bytes give 4 * (7 / 3) = 8 characters and need a 9-byte buffer.
    const int64_t encodedSize = 4 * ((int64_t(count) + 2) / 3);
    if (encodedSize + 1 > destSize) {
        PTError("base64_encode:: error too small a buffer passed in to base64_encode, encoded "
                "size %d, buffer size %d\n",
                int(std::min<int64_t>(encodedSize, INT_MAX)), destSize);
        return; // a suppressed raise returns; the destination stays untouched
    }

    const uint8_t* in = static_cast<const uint8_t*>(source);
    char* out = dest;
    int i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    if (int rest = count - i; rest > 0) {
        uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

void base64_decode(const char* source, void* dest, int destSize, bool addTerminator)
{
    TWL_ASSERT(source != nullptr, "the caller passes a text");
    uint8_t* out = static_cast<uint8_t*>(dest);
    // With a terminator and destSize 0 this is -1, so no byte is stored and the terminator's own
    // test fails too.
    const int capacity = addTerminator ? destSize - 1 : destSize;
    int written = 0;
    auto put = [&](uint32_t byte) {
        if (written < capacity) out[written++] = uint8_t(byte);
    };

    uint32_t group = 0;
    int taken = 0;
    for (const char* p = source;; ++p) {
        int value = Sextet(*p);
        if (value < 0) break;
        group = group << 6 | uint32_t(value);
        if (++taken == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            taken = 0;
        }
    }
    // A short last group decodes as if padded with zero sextets; a lone character carries
    // fewer than eight bits and gives nothing.
    if (taken >= 2) {
        // Moves the first byte up to bits 16 to 23, where a full group has it: two characters hold
        // 12 bits and shift by 12.
        group <<= 6 * (4 - taken);
        put(group >> 16);
        if (taken == 3) put(group >> 8);
    }

    if (addTerminator && written < destSize) out[written] = 0;
}

int base64_decoded_size(const char* source)
{
    TWL_ASSERT(source != nullptr, "the caller passes a text");
    const size_t length = std::strlen(source);
    // Start of the last group, full or short: 8 characters give 4, and so do 5. A group's first
    // character completes no byte, so the count starts at its second: TWFuTQ== gives 3 + 1 = 4.
    const int64_t lastGroup = int64_t((length + 3) & ~size_t(3)) - 4;
    if (lastGroup < 0) return 0;
    int tail = 0;
    for (const char* p = source + lastGroup + 1; Sextet(*p) >= 0; ++p) ++tail;
    return int(lastGroup / 4 * 3 + tail);
}
