#include "lib/Utf8.h"

// Scripts treat text as a byte string that happens to be UTF-8: a character is whatever the lead
// byte says it is, and the following bytes only contribute their low six bits. Keeping that rule
// in one decoder means every built-in counts and cuts text the same way, malformed or not; the
// only addition here is that a decoder stops at the terminator, so a sequence cut short at the
// end of a text never pulls in the bytes that lie beyond it.

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kContinuationMask = 0xC0;
constexpr uint8_t kContinuationBits = 0x80;

bool IsContinuation(uint8_t byte)
{
    return (byte & kContinuationMask) == kContinuationBits;
}

uint32_t FoldAscii(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x0101010101010101ull;

// A byte with its high bit set, or a zero byte (its borrow sets a high bit), in the word.
inline bool NotPlainAscii(uint64_t word)
{
    return ((word | (word - kLowBits)) & kHighBits) != 0;
}

uint64_t LoadWord(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Bytes a block test covers, and whether the block at p is all ASCII without a zero byte: with
// SSE2, four 16-byte compares and one mask; otherwise eight words and one branch.
constexpr int64_t kAsciiBlock = 64;
bool PlainAsciiBlock(const char* p)
{
#if defined(__SSE2__)
    // As signed bytes, plain ASCII without a zero is exactly the bytes above 0.
    const __m128i zero = _mm_setzero_si128();
    __m128i plain = _mm_cmpeq_epi8(zero, zero);
    for (int64_t at = 0; at < kAsciiBlock; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        plain = _mm_and_si128(plain, _mm_cmpgt_epi8(bytes, zero));
    }
    return _mm_movemask_epi8(plain) == 0xFFFF;
#else
    uint64_t words[kAsciiBlock / 8];
    std::memcpy(words, p, sizeof words);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word | (word - kLowBits);
    return (any & kHighBits) == 0;
#endif
}

// Whole words of ASCII without a zero byte from p, while count allows and the end is not reached.
// Once a first word is plain, whole blocks with one branch while the text is long enough; mixed
// text, which fails at once, pays for one word only.
const char* SkipAsciiWords(const char* p, const char* end, int64_t* count)
{
    if (*count < 8 || end - p < 8 || NotPlainAscii(LoadWord(p))) return p;
    while (*count >= kAsciiBlock && end - p >= kAsciiBlock && PlainAsciiBlock(p)) {
        p += kAsciiBlock;
        *count -= kAsciiBlock;
    }
    while (*count >= 8 && end - p >= 8) {
        if (NotPlainAscii(LoadWord(p))) break;
        p += 8;
        *count -= 8;
    }
    return p;
}

// A byte equal to zero in the word, exactly (no false report for a word without one).
inline bool HasZeroByte(uint64_t word)
{
    return ((word - kLowBits) & ~word & kHighBits) != 0;
}

// Words of one- and two-byte characters from p (accented Latin text), while count allows and
// the end is not reached. A word is taken when every byte is ASCII, a two-byte lead followed by
// a continuation byte, or that continuation, with no zero byte; the characters are its leads. A
// lead in the word's last byte is left for the next word. The decoder counts such text the same
// way; anything else (wider sequences, stray continuations, and for a run the lead 0xC0, whose
// sequence may decode to 0) is left to the walk by character.
const char* SkipTwoByteWords(const char* p, const char* end, int64_t* count, bool stopAtZero)
{
    constexpr uint64_t kLead0xC0 = 0xC0C0C0C0C0C0C0C0ull;
    constexpr uint64_t kLastByte = 0xFFull << 56;
    while (end - p >= 8) {
        const uint64_t word = LoadWord(p);
        const uint64_t bit7 = word & kHighBits;
        const uint64_t bit6 = (word << 1) & kHighBits;
        const uint64_t bit5 = (word << 2) & kHighBits;
        const uint64_t continuation = bit7 & ~bit6;
        const uint64_t lead2 = bit7 & bit6 & ~bit5;
        const uint64_t wider = bit7 & bit6 & bit5;
        if (wider != 0 || continuation != (lead2 << 8) || HasZeroByte(word)) break;
        if (stopAtZero && HasZeroByte(word ^ kLead0xC0)) break;
        const bool cut = (lead2 & kLastByte) != 0;
        const uint64_t leads = ((bit7 ^ kHighBits) | lead2) & (cut ? ~kLastByte : ~uint64_t(0));
        const int chars = std::popcount(leads);
        if (chars > *count) break;
        *count -= chars;
        p += cut ? 7 : 8;
    }
    return p;
}

// Up to count characters from p, stopping at a zero byte or at end, as Utf8_Skip and
// utf8_extract_char step (a string's length may take in zero bytes that its text ends at);
// stopAtZero also ends the run at a sequence that decodes to 0.
const char* WalkKnown(const char* p, const char* end, int64_t count, bool stopAtZero)
{
    // After a word of neither shape the next try waits eight bytes, so other text pays one
    // failed try a word rather than one a character.
    const char* nextWordTry = p;
    while (count > 0 && p < end) {
        if (p >= nextWordTry) {
            p = SkipAsciiWords(p, end, &count);
            p = SkipTwoByteWords(p, end, &count, stopAtZero);
            nextWordTry = p + 8;
            if (count == 0 || p >= end) break;
        }
        const auto lead = uint8_t(*p);
        if (lead == 0) break;
        if (lead < 0x80) {
            ++p;
        } else {
            // The decoder's steps: the lead's width, cut short at the terminator. Its value is
            // 0 only when every bit it takes (the lead's low bits, six of each following byte)
            // is, so a run can tell a sequence of 0 without putting the value together.
            const int width = Utf8_Width(lead);
            uint32_t bits = lead & (0x7Fu >> width);
            int taken = 1;
            for (; taken < width && p + taken < end && p[taken] != 0; ++taken) bits |= uint8_t(p[taken]) & 0x3Fu;
            if (stopAtZero && bits == 0) break;
            p += taken;
        }
        --count;
    }
    return p;
}

} // namespace

int Utf8_Width(uint8_t lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    if (lead & 0x20) return 3;
    return 2;
}

uint32_t utf8_extract_char(const char** cursor)
{
    const auto* p = reinterpret_cast<const uint8_t*>(*cursor);
    const uint8_t lead = p[0];
    if (lead == 0) return 0;
    const int width = Utf8_Width(lead);
    uint32_t c = 0;
    int taken = 1;
    switch (width) {
    case 1:
        c = lead;
        break;
    case 2:
        c = uint32_t(lead & 0x1F) << 6;
        break;
    case 3:
        c = uint32_t(lead & 0x0F) << 12;
        break;
    default:
        c = uint32_t(lead & 0x07) << 18;
        break;
    }
    for (int shift = 6 * (width - 2); taken < width && p[taken] != 0; ++taken, shift -= 6)
        c += uint32_t(p[taken] & 0x3F) << shift;
    *cursor += taken;
    return c;
}

void utf8_add_char(char** cursor, uint32_t c)
{
    auto* p = reinterpret_cast<uint8_t*>(*cursor);
    if (c < 0x80) {
        p[0] = uint8_t(c);
        *cursor += 1;
    } else if (c < 0x800) {
        p[0] = uint8_t(0xC0 + ((c >> 6) & 0x1F));
        p[1] = uint8_t(0x80 + (c & 0x3F));
        *cursor += 2;
    } else if (c < 0x10000) {
        p[0] = uint8_t(0xE0 + ((c >> 12) & 0x0F));
        p[1] = uint8_t(0x80 + ((c >> 6) & 0x3F));
        p[2] = uint8_t(0x80 + (c & 0x3F));
        *cursor += 3;
    } else {
        p[0] = uint8_t(0xF0 + ((c >> 18) & 0x07));
        p[1] = uint8_t(0x80 + ((c >> 12) & 0x3F));
        p[2] = uint8_t(0x80 + ((c >> 6) & 0x3F));
        p[3] = uint8_t(0x80 + (c & 0x3F));
        *cursor += 4;
    }
}

void Utf8_Append(std::string& out, uint32_t c)
{
    char bytes[4];
    char* end = bytes;
    utf8_add_char(&end, c);
    out.append(bytes, size_t(end - bytes));
}

int32_t utf8_strlen(const char* text)
{
    int32_t n = 0;
    while (*text) {
        utf8_extract_char(&text);
        ++n;
    }
    return n;
}

const char* Utf8_Skip(const char* text, int64_t count)
{
    for (; count > 0 && *text; --count) utf8_extract_char(&text);
    return text;
}

const char* Utf8_SkipKnown(const char* text, const char* end, int64_t count)
{
    return WalkKnown(text, end, count, false);
}

const char* Utf8_RunKnown(const char* start, const char* end, int64_t count)
{
    return WalkKnown(start, end, count, true);
}

const char* Utf8_Previous(const char* start, const char* at)
{
    if (at <= start) return start;
    --at;
    while (at > start && IsContinuation(uint8_t(*at))) --at;
    return at;
}

int utf8_strncmp(const char* a, const char* b, int32_t n)
{
    while (*a && *b) {
        if (n <= 0) return 0;
        const uint32_t ca = utf8_extract_char(&a);
        const uint32_t cb = utf8_extract_char(&b);
        if (ca != cb) return int(ca - cb);
        --n;
    }
    if (n <= 0) return 0;
    const char* restA = a;
    const char* restB = b;
    return int(utf8_extract_char(&restA) - utf8_extract_char(&restB));
}

int utf8_stricmp(const char* a, const char* b)
{
    while (*a && *b) {
        const uint32_t ca = utf8_extract_char(&a);
        const uint32_t cb = utf8_extract_char(&b);
        if (FoldAscii(ca) != FoldAscii(cb)) return int(ca - cb);
    }
    const char* restA = a;
    const char* restB = b;
    return int(utf8_extract_char(&restA) - utf8_extract_char(&restB));
}

const char* utf8_FindLastOf(const char* text, char c1, char c2)
{
    const char* at = text + std::strlen(text);
    while (at > text) {
        at = Utf8_Previous(text, at);
        const char* cursor = at;
        const uint32_t c = utf8_extract_char(&cursor);
        if (c == uint8_t(c1) || c == uint8_t(c2)) return at;
    }
    return nullptr;
}

std::string utf8_replace(const char* str, const char* substr, const char* newstr, bool all)
{
    const size_t patternBytes = std::strlen(substr);
    if (patternBytes == 0) return str;
    std::string out;
    const char* p = str;
    bool replaced = false;
    while (*p) {
        if ((all || !replaced) && std::strncmp(p, substr, patternBytes) == 0) {
            out += newstr;
            p += patternBytes;
            replaced = true;
            if (!all) {
                out += p;
                break;
            }
            continue;
        }
        Utf8_Append(out, utf8_extract_char(&p));
    }
    return out;
}

void utf8_delete(std::string& text, int32_t pos, int32_t count)
{
    if (count < 1) return;
    const int32_t n = utf8_strlen(text.c_str());
    const int64_t first = int64_t(pos) - 1;
    if (first < 0 || first >= n) return;
    const int64_t last = std::min<int64_t>(first + count, n); // one past the run, 0-based
    const char* start = text.c_str();
    const char* runStart = Utf8_Skip(start, first);
    const char* runEnd = Utf8_Skip(runStart, last - first);
    std::string out(start, size_t(runStart - start));
    // The characters after the run are written again in their standard encoding.
    for (const char* p = runEnd; *p;) Utf8_Append(out, utf8_extract_char(&p));
    text.swap(out);
}
