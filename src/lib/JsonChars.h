#pragma once
// The characters of JSON text as the parser's two readings (the state machine and the plain
// reading) see them.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t JsonChar_ShortestLength(uint32_t v)
{
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

// The code point at text[pos] (pos < length) and how far the read moves past it: a code point's
// length is decided by its first byte, and the read advances by the length of the shortest UTF-8
// form of the value decoded; a sequence that the end cuts short stands for its first byte alone.
inline uint32_t JsonChar_DecodeAt(const char* text, size_t pos, size_t length, size_t* step)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text + pos);
    const uint32_t b0 = p[0];
    *step = 1;
    if (b0 < 0x80) return b0;
    const size_t need = !(b0 & 0x20) ? 2 : !(b0 & 0x10) ? 3 : 4;
    if (pos + need > length) return b0;
    uint32_t v;
    if (need == 2)
        v = (b0 & 0x1F) << 6 | (p[1] & 0x3F);
    else if (need == 3)
        v = (b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    else
        v = (b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    *step = JsonChar_ShortestLength(v);
    return v;
}

constexpr bool JsonChar_IsWhitespace(uint32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool JsonChar_IsNumberChar(uint32_t c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

constexpr int JsonChar_HexValue(uint32_t c)
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// The byte a one-letter escape stands for ('n' gives a line feed), or 0 for any other letter;
// 'u', which four hex digits follow, is left to the caller.
constexpr char JsonChar_EscapedByte(int c)
{
    switch (c) {
    case '"':
    case '\\':
    case '/':
        return char(c);
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

// What the plain reading asks of a byte, each question one lookup: white space, a character of
// a number run (and one that makes it a double), a byte a string's text passes over unread
// (ASCII other than the quote, the backslash and the terminator).
enum JsonByteClass : uint8_t { kJsonSpace = 1, kJsonNumberChar = 2, kJsonDoubleMark = 4, kJsonPlainTextByte = 8 };

inline constexpr std::array<uint8_t, 256> kJsonByteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (uint32_t c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        if (JsonChar_IsWhitespace(c)) bits |= kJsonSpace;
        if (JsonChar_IsNumberChar(c)) bits |= kJsonNumberChar;
        if (c == '.' || c == 'e' || c == 'E') bits |= kJsonDoubleMark;
        if (c != 0 && c < 0x80 && c != '"' && c != '\\') bits |= kJsonPlainTextByte;
        classes[c] = bits;
    }
    return classes;
}();
