#include "lib/RealDigits32.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSignificant = 32;
constexpr int kChunkDigits = 18;

constexpr uint64_t kPowers[] = {1ull,
                                10ull,
                                100ull,
                                1000ull,
                                10000ull,
                                100000ull,
                                1000000ull,
                                10000000ull,
                                100000000ull,
                                1000000000ull,
                                10000000000ull,
                                100000000000ull,
                                1000000000000ull,
                                10000000000000ull,
                                100000000000000ull,
                                1000000000000000ull,
                                10000000000000000ull,
                                100000000000000000ull,
                                1000000000000000000ull};

// Writes n as exactly width digits, zeros in front, two at a time.
void WritePadded(uint64_t n, int width, char* out)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    int i = width;
    for (; i >= 2; i -= 2) {
        const char* pair = kPairs + 2 * (n % 100);
        n /= 100;
        out[i - 2] = pair[0];
        out[i - 1] = pair[1];
    }
    if (i == 1) out[0] = char('0' + n % 10);
}

} // namespace

char* RealDigits32_WriteFraction(double value, char* out)
{
    const double magnitude = std::fabs(value);
    // From 1e-4 up "%.32g" always takes the fixed form (a value below 2^53 has at most 16 digits
    // before the point); whole numbers are left to the caller.
    if (!(magnitude >= 1e-4) || magnitude >= 9007199254740992.0 || magnitude == std::trunc(magnitude)) return nullptr;

    // magnitude = mantissa / 2^shift exactly, with 1 <= shift <= 66 in this range.
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = 1075 - int(bits >> 52);
    uint64_t whole = shift >= 64 ? 0 : mantissa >> shift;
    uint64_t bitsBelow = shift >= 64 ? mantissa : mantissa & ((uint64_t(1) << shift) - 1);
    // The fraction is fraction / 2^scale with fraction odd, below 2^66: fraction * 10^18 stays
    // below 2^128, so each chunk of 18 decimals comes out exact.
    const int zeros = std::countr_zero(bitsBelow);
    unsigned __int128 fraction = bitsBelow >> zeros;
    const int scale = shift - zeros;
    const unsigned __int128 below = ((unsigned __int128)1 << scale) - 1;
    uint64_t chunk[2];
    for (uint64_t& c : chunk) {
        fraction *= kPowers[kChunkDigits];
        c = uint64_t(fraction >> scale);
        fraction &= below;
    }

    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    // The decimals kept: 32 significant digits in all, counting from the first that is not 0.
    int wholeDigits = 0;
    for (uint64_t w = whole; w != 0; w /= 10) ++wholeDigits;
    int kept = kSignificant - wholeDigits;
    if (whole == 0)
        for (uint64_t limit = kPowers[kChunkDigits - 1]; chunk[0] < limit; limit /= 10) ++kept;

    // Rounded to nearest, ties to even, on the exact digits that follow (16 <= kept <= 35).
    const bool inFirst = kept < kChunkDigits;
    const uint64_t unit = kPowers[inFirst ? kChunkDigits - kept : 2 * kChunkDigits - kept];
    uint64_t& last = inFirst ? chunk[0] : chunk[1];
    const uint64_t rest = last % unit;
    last /= unit;
    const bool beyond = fraction != 0 || (inFirst && chunk[1] != 0);
    if (2 * rest > unit || (2 * rest == unit && (beyond || (last & 1) != 0))) {
        ++last;
        if (inFirst && last == kPowers[kept]) {
            last = 0;
            ++whole;
        } else if (!inFirst && last == kPowers[kept - kChunkDigits]) {
            last = 0;
            if (++chunk[0] == kPowers[kChunkDigits]) {
                chunk[0] = 0;
                ++whole;
            }
        }
    }

    p = std::to_chars(p, p + 20, whole).ptr;
    char* point = p;
    *p++ = '.';
    if (inFirst) {
        WritePadded(chunk[0], kept, p);
    } else {
        WritePadded(chunk[0], kChunkDigits, p);
        WritePadded(chunk[1], kept - kChunkDigits, p + kChunkDigits);
    }
    p += kept;
    while (p[-1] == '0') --p;
    return p == point + 1 ? point : p;
}

char* RealDigits32_Write(double value, char* out)
{
    // A whole number below 2^53 prints as its digits (33 digits or more would take the exponent
    // form; none is this small).
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        char* p = out;
        if (std::signbit(value)) *p++ = '-';
        return std::to_chars(p, p + 20, uint64_t(std::fabs(value))).ptr;
    }
    if (char* end = RealDigits32_WriteFraction(value, out)) return end;
    return std::to_chars(out, out + 48, value, std::chars_format::general, kSignificant).ptr;
}
