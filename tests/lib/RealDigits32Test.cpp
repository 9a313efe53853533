// Reals with a fraction written by exact integer arithmetic, held digit for digit against the
// standard library's conversion at 32 significant digits on tables and on generated values:
// rounding ties (values whose exact expansion has 33 digits), carries through nines, the edges of
// the range, and the kinds of numbers scripts hold.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lib/RealDigits32.h"

namespace {

std::string Reference(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 32).ptr);
}

std::string Written(double value)
{
    char text[64];
    return std::string(text, RealDigits32_Write(value, text));
}

bool TakesExactPath(double value)
{
    char text[64];
    return RealDigits32_WriteFraction(value, text) != nullptr;
}

void ExpectSameAsReference(const std::vector<double>& values, const char* what)
{
    int mismatches = 0;
    for (double value : values) {
        if (Written(value) == Reference(value)) continue;
        if (++mismatches <= 5)
            ADD_FAILURE() << what << ": " << Written(value) << " where the reference writes " << Reference(value);
    }
    EXPECT_EQ(mismatches, 0) << what;
}

} // namespace

TEST(RealDigits32, TableMatchesTheReference)
{
    const struct {
        double value;
        const char* text;
        bool exactPath;
    } cases[] = {
        {0.37, "0.36999999999999999555910790149937", true},
        {-0.37, "-0.36999999999999999555910790149937", true},
        {0.5, "0.5", true},
        {0.1, "0.10000000000000000555111512312578", true},
        {1234.37, "1234.3699999999998908606357872486", true},
        {1e-4, "0.00010000000000000000479217360238593", true},
        {std::nextafter(1e-4, 0.0), "9.9999999999999991239646446317124e-05", false},
        {4503599627370495.5, "4503599627370495.5", true},
        {9007199254740991.0, "9007199254740991", false},
        {9007199254740992.0, "9007199254740992", false},
        {1.0 - std::ldexp(1.0, -53), "0.99999999999999988897769753748435", true},
        {std::ldexp(4503599627370497.0, -24), "268435456.00000005960464477539062", true}, // a tie, kept even
        {1e32, "1.0000000000000000536616220439347e+32", false},
        {-0.0, "-0", false},
        {3.0, "3", false},
        {5e-324, "4.9406564584124654417656879286822e-324", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.value), c.text) << c.value;
        EXPECT_EQ(Reference(c.value), c.text) << c.value;
        EXPECT_EQ(TakesExactPath(c.value), c.exactPath) << c.value;
    }
}

TEST(RealDigits32, GeneratedValuesMatchTheReference)
{
    std::mt19937_64 random(20261218);
    std::vector<double> decimals;    // values scripts make: steps of decimal fractions
    std::vector<double> anyBits;     // every bit pattern across the exact path's range
    std::vector<double> ties;        // m / 2^k whose expansion has exactly 33 digits
    std::vector<double> nearEdges;   // around 1e-4, 1, powers of ten and 2^53
    for (int i = 0; i < 20000; ++i) {
        decimals.push_back(i * 0.37);
        decimals.push_back(double(i) / 1000.0 - 7.0);
        decimals.push_back(0.1 * i + 0.2);
    }
    std::uniform_real_distribution<double> power(-4.0, 15.95);
    for (int i = 0; i < 60000; ++i) {
        const double value = std::pow(10.0, power(random));
        anyBits.push_back(std::bit_cast<double>(std::bit_cast<uint64_t>(value) ^ (random() & 0xFFFFFFFFFull)));
    }
    // m * 5^k has 33 digits for m near 10^32 / 5^k; with k from 24 to 36 such m fit 53 bits and
    // the value m / 2^k stays above 1e-4.
    for (int k = 24; k <= 36; ++k) {
        const double low = std::ceil(1e32 / std::pow(5.0, k));
        const double high = std::min(1e33 / std::pow(5.0, k), 9007199254740991.0);
        std::uniform_real_distribution<double> pick(low, high);
        for (int i = 0; i < 2000; ++i) {
            const uint64_t m = uint64_t(pick(random)) | 1;
            ties.push_back(std::ldexp(double(m), -k));
        }
    }
    for (double edge : {1e-4, 1e-3, 0.01, 0.1, 1.0, 10.0, 1e6, 1e15, 4503599627370496.0, 9007199254740992.0}) {
        double below = edge;
        double above = edge;
        for (int i = 0; i < 200; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            for (double v : {below, above, -below, -above}) nearEdges.push_back(v);
        }
    }
    ExpectSameAsReference(decimals, "decimal steps");
    ExpectSameAsReference(anyBits, "bit patterns");
    ExpectSameAsReference(ties, "ties");
    ExpectSameAsReference(nearEdges, "edges");
    int exact = 0;
    for (double value : ties) exact += TakesExactPath(value);
    EXPECT_EQ(exact, int(ties.size())); // the ties do reach the rounding they are meant for
}
