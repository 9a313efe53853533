#pragma once
// DigestTestSupport: hex text of digests and piecewise feeding, shared by the digest tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lower-case hex, so tests compare against published vectors as they are written.
inline std::string HexText(const uint8_t* bytes, size_t n)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Hands the text to update(data, n) in pieces of the given sizes, cycling through them; an
// empty list hands it over in one piece.
template <typename Update>
void FeedInPieces(const std::string& text, const std::vector<size_t>& pieces, Update update)
{
    size_t at = 0;
    for (size_t k = 0; at < text.size(); ++k) {
        size_t piece = pieces.empty() ? text.size() : pieces[k % pieces.size()];
        size_t n = std::min(piece, text.size() - at);
        update(text.data() + at, n);
        at += n;
    }
}
