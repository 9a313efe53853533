#pragma once
// A hash of a short text for the kit's small lookup caches, which then compare the text itself:
// cheap, not strong, and reading no more than the text.

#include <cstdint>

namespace twl {

// The length and three of the characters: enough to keep apart the few names a hot path uses.
inline uint32_t ShortTextHash(const char* text, int32_t length)
{
    if (length <= 0) return 0;
    const uint32_t first = uint8_t(text[0]), middle = uint8_t(text[length / 2]), last = uint8_t(text[length - 1]);
    return uint32_t(length) * 2654435761u ^ first * 31u ^ middle * 131u ^ last * 1031u;
}

} // namespace twl
