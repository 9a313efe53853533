#include "core/NumberFormat.h"

// The digits come from std::to_chars in shortest scientific form: it yields the fewest digits
// that read back to the same double, the nearest one on ties, which is exactly the digit string
// the layout needs, with no allocation. Only the layout below is this file's own.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct Digits {
    char text[24]; // 17 significant digits at most
    int count;
    int decpt; // value = 0.d1d2...dn x 10^decpt
};

// Splits to_chars' "d.ddde+XX" into the significant digits and the decimal point position.
Digits Digits_Shortest(double magnitude)
{
    char scientific[40];
    const char* end =
        std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific).ptr;
    const char* e = static_cast<const char*>(std::memchr(scientific, 'e', size_t(end - scientific)));

    Digits digits{};
    for (const char* p = scientific; p < e; ++p)
        if (*p != '.') digits.text[digits.count++] = *p;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    digits.decpt = exponent + 1;
    return digits;
}

char* Append(char* out, const char* text, size_t count)
{
    std::memcpy(out, text, count);
    return out + count;
}

char* AppendZeros(char* out, int count)
{
    std::memset(out, '0', size_t(count));
    return out + count;
}

char* CopyIfFits(char* buffer, size_t size, const char* text, size_t length)
{
    if (length + 1 > size) return nullptr;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer + length;
}

char* CopyText(char* buffer, size_t size, const char* text)
{
    return CopyIfFits(buffer, size, text, std::strlen(text));
}

} // namespace

char* Double_FormatShortest(char* buffer, const double* x, size_t size)
{
    if (size < 10) return nullptr;
    const double value = *x;
    if (std::isinf(value)) return CopyText(buffer, size, value < 0 ? "-Infinity" : "Infinity");
    if (std::isnan(value)) return CopyText(buffer, size, "NaN");
    if (value == 0.0) return CopyText(buffer, size, std::signbit(value) ? "-0" : "0");

    const Digits digits = Digits_Shortest(std::fabs(value));
    const int n = digits.count;
    const int decpt = digits.decpt;
    if (size < size_t(n) + 6) return nullptr;

    // Longest layout: '-', "0.", 5 zeros and 17 digits, or 17 digits and 21 zeros.
    char text[64];
    char* out = text;
    if (value < 0) *out++ = '-';
    if (decpt < -5 || decpt > n + 20) {
        *out++ = digits.text[0];
        if (n > 1) {
            *out++ = '.';
            out = Append(out, digits.text + 1, size_t(n - 1));
        }
        *out++ = 'e';
        *out++ = decpt - 1 >= 0 ? '+' : '-';
        out = std::to_chars(out, text + sizeof text, std::abs(decpt - 1)).ptr;
    } else if (decpt <= 0) {
        out = Append(out, "0.", 2);
        out = AppendZeros(out, -decpt);
        out = Append(out, digits.text, size_t(n));
    } else if (decpt < n) {
        out = Append(out, digits.text, size_t(decpt));
        *out++ = '.';
        out = Append(out, digits.text + decpt, size_t(n - decpt));
    } else {
        out = Append(out, digits.text, size_t(n));
        out = AppendZeros(out, decpt - n);
    }
    return CopyIfFits(buffer, size, text, size_t(out - text));
}
