#include "lib/StringBuiltins.h"

// Every result is built in a std::string and handed to RValue_SetString, which keeps its own
// copy; no built-in here writes into a buffer of a size fixed in advance. That matters because
// re-encoding is not length-preserving for malformed text (a cut sequence can grow to its full
// width) and because string_format's field width comes from the script.
//
// Case mapping needs the C library's wide-character tables for a UTF-8 locale. The process
// locale stays "C" for the whole run (setlocale is process-wide and would race with every other
// thread that formats or parses numbers), so the mapping asks a locale object of its own,
// made once, through the *_l functions.

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <wctype.h>

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "lib/MathInternal.h"
#include "lib/Utf8.h"

namespace {

constexpr size_t kStringInitialSize = 256;
constexpr size_t kHashToNewlineInitialSize = 1024;
// The widest field string_format builds; wider requests are refused rather than formatted.
constexpr int64_t kMaxFormatField = 1 << 20;
// Texts are measured in signed 32-bit lengths everywhere in the runtime.
constexpr int64_t kMaxTextBytes = INT32_MAX - 1;
constexpr uint32_t kLastMappedCodePoint = 0xFFFF;

// The locale the case built-ins map with; null when the system lacks it, and then only ASCII
// letters change case.
locale_t CaseLocale()
{
    static const locale_t s_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return s_locale;
}

// The bytes of the text PTGetString gave for value, without measuring a string's own text again.
size_t TextLength(const RValue* value, const char* text)
{
    if (value->Kind() == VALUE_STRING && value->AsRefString() && value->AsRefString()->m_text == text)
        return RefString_TextLength(value->AsRefString());
    return std::strlen(text);
}

enum class CaseDirection { Lower, Upper };

uint32_t MapCase(uint32_t c, CaseDirection direction)
{
    if (c > kLastMappedCodePoint) return c;
    const locale_t locale = CaseLocale();
    if (!locale) {
        if (direction == CaseDirection::Lower && c >= 'A' && c <= 'Z') return c + ('a' - 'A');
        if (direction == CaseDirection::Upper && c >= 'a' && c <= 'z') return c - ('a' - 'A');
        return c;
    }
    const auto wide = wint_t(c);
    if (direction == CaseDirection::Lower)
        return iswupper_l(wide, locale) ? uint32_t(towlower_l(wide, locale)) & 0xFFFF : c;
    return iswlower_l(wide, locale) ? uint32_t(towupper_l(wide, locale)) & 0xFFFF : c;
}

// Frees a memory-manager block unless it was handed on.
class BlockGuard {
public:
    explicit BlockGuard(char** block) : m_block(block) {}
    ~BlockGuard()
    {
        if (m_block) MemoryManager::Free(*m_block);
    }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;
    void Release() { m_block = nullptr; }

private:
    char** m_block;
};

// The code point at the start of p, without moving.
uint32_t PeekChar(const char* p)
{
    return utf8_extract_char(&p);
}

// Each character of text, decoded, passed to keep; the kept ones re-encoded.
template <class Keep>
std::string FilterChars(const char* text, Keep keep)
{
    std::string out;
    while (*text) {
        const uint32_t c = utf8_extract_char(&text);
        if (keep(c)) Utf8_Append(out, c);
    }
    return out;
}

bool IsAsciiLetter(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}

std::string ChangeCase(const char* text, CaseDirection direction)
{
    std::string out;
    while (*text) Utf8_Append(out, MapCase(utf8_extract_char(&text), direction));
    return out;
}

// The 1-based position of the first character at or after p (which is character `position`)
// where a pattern of n characters matches; 0 when none does.
int64_t FindForward(const char* p, int64_t position, const char* pattern, int32_t n)
{
    for (; *p; utf8_extract_char(&p), ++position)
        if (utf8_strncmp(p, pattern, n) == 0) return position;
    return 0;
}

// The same walking backwards from p (character `position`) to the start of text.
int64_t FindBackward(const char* text, const char* p, int64_t position, const char* pattern, int32_t n)
{
    for (;; --position) {
        if (utf8_strncmp(p, pattern, n) == 0) return position;
        if (p == text) return 0;
        p = Utf8_Previous(text, p);
    }
}

// The character at 1-based pos (below 1: the first), or null past the end.
const char* CharAt(const char* text, int32_t pos)
{
    const char* p = Utf8_Skip(text, std::max<int64_t>(int64_t(pos) - 1, 0));
    return *p ? p : nullptr;
}

std::string EncodeChar(uint32_t c)
{
    std::string out;
    Utf8_Append(out, c);
    return out;
}

} // namespace

char* Value_ToNewString(const RValue* value, size_t initialSize)
{
    size_t capacity = std::max<size_t>(initialSize, 1);
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
    BlockGuard guard(&start);
    char* cursor = start;
    RValue_ToString(&cursor, &start, &capacity, value);
    const size_t length = std::strlen(start);
    char* shrunk = static_cast<char*>(MemoryManager::ReAlloc(start, length + 1, __FILE__, __LINE__, false));
    if (shrunk) start = shrunk;
    guard.Release();
    return start;
}

double Math_StringByteAt_Fast(const char* text, int32_t pos)
{
    const int64_t length = int64_t(std::strlen(text));
    if (length == 0) return 0.0;
    const int64_t index = std::clamp<int64_t>(int64_t(pos) - 1, 0, length - 1);
    return double(uint8_t(text[index]));
}

// ---- Conversion and measures ----

TWL_BUILTIN(F_String)
{
    // A number's text straight into the string, with no buffer to grow and copy.
    switch (args[0].Kind()) {
    case VALUE_REAL: {
        char text[VALUE_TEXT_REAL_SIZE];
        RValue_SetStringBytes(result, text, ValueText_Real(args[0].AsReal(), text));
        return;
    }
    case VALUE_INT32:
    case VALUE_INT64: {
        char text[24]; // the longest int64, "-9223372036854775808", and room to spare
        const int64_t whole = args[0].Kind() == VALUE_INT32 ? args[0].AsInt32() : args[0].AsInt64();
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, whole);
        RValue_SetStringBytes(result, text, size_t(written.ptr - text));
        return;
    }
    default:
        break;
    }
    char* text = Value_ToNewString(&args[0], kStringInitialSize);
    RValue_SetString(result, text);
    MemoryManager::Free(text);
}

TWL_BUILTIN(F_StringLength)
{
    Math_SetReal(result, double(utf8_strlen(PTGetString(args, 0))));
}

TWL_BUILTIN(F_StringByteLength)
{
    Math_SetReal(result, double(std::strlen(PTGetString(args, 0))));
}

TWL_BUILTIN(F_Chr)
{
    const int32_t n = PTGetInt32(args, 0);
    if (n > 127) return Math_SetString(result, EncodeChar(uint32_t(n)));
    const char bytes[2] = {char(n & 0x7F), 0};
    RValue_SetString(result, bytes);
}

TWL_BUILTIN(F_AnsiChar)
{
    const char bytes[2] = {char(PTGetInt32(args, 0) & 0xFF), 0};
    RValue_SetString(result, bytes);
}

TWL_BUILTIN(F_Ord)
{
    Math_SetReal(result, double(PeekChar(PTGetString(args, 0))));
}

// ---- Characters and bytes ----

TWL_BUILTIN(F_StringCharAt)
{
    const char* text = PTGetString(args, 0);
    const char* at = CharAt(text, PTGetInt32(args, 1));
    Math_SetString(result, at ? EncodeChar(PeekChar(at)) : std::string());
}

TWL_BUILTIN(F_StringOrdAt)
{
    const char* text = PTGetString(args, 0);
    const char* at = CharAt(text, PTGetInt32(args, 1));
    Math_SetReal(result, at ? double(PeekChar(at)) : -1.0);
}

TWL_BUILTIN(F_StringByteAt)
{
    const char* text = PTGetString(args, 0);
    Math_SetReal(result, Math_StringByteAt_Fast(text, PTGetInt32(args, 1)));
}

TWL_BUILTIN(F_StringSetByteAt)
{
    std::string copy = PTGetString(args, 0);
    const int32_t pos = PTGetInt32(args, 1);
    const int32_t byte = PTGetInt32(args, 2);
    if (pos < 1 || int64_t(pos) > int64_t(copy.size())) {
        Math_SetString(result, copy);
        return Error_RaiseMessage("string_set_byte_at : index beyond end of string");
    }
    // A zero byte ends the text there, as it would in any text.
    copy[size_t(pos - 1)] = char(byte & 0xFF);
    RValue_SetString(result, copy.c_str());
}

// ---- Cutting and joining ----

TWL_BUILTIN(F_StringCopy)
{
    const char* text = PTGetString(args, 0);
    const int32_t pos = std::max(PTGetInt32(args, 1), 1);
    const int32_t count = std::max(PTGetInt32(args, 2), 0);
    const char* end = text + TextLength(&args[0], text);
    const char* start = Utf8_SkipKnown(text, end, int64_t(pos) - 1);
    // Bytes are copied as they stand; a sequence that decodes to 0 ends the run like the
    // terminator does.
    const char* stop = Utf8_RunKnown(start, end, count);
    RValue_SetStringBytes(result, start, size_t(stop - start));
}

TWL_BUILTIN(F_StringDelete)
{
    std::string text = PTGetString(args, 0);
    const int32_t pos = PTGetInt32(args, 1);
    const int32_t count = PTGetInt32(args, 2);
    utf8_delete(text, pos, count);
    RValue_SetString(result, text.c_str());
}

TWL_BUILTIN(F_StringInsert)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    const int32_t pos = PTGetInt32(args, 2);
    const int32_t n = utf8_strlen(text);
    const int64_t k = std::clamp<int64_t>(int64_t(pos) - 1, 0, n);
    std::string out;
    const char* p = text;
    for (int64_t i = 0; i < k; ++i) Utf8_Append(out, utf8_extract_char(&p));
    out += substr;
    while (*p) Utf8_Append(out, utf8_extract_char(&p));
    Math_SetString(result, out);
}

TWL_BUILTIN(F_StringRepeat)
{
    const char* text = PTGetString(args, 0);
    const int32_t count = PTGetInt32(args, 1);
    if (count <= 0) return RValue_SetString(result, "");
    const auto length = int64_t(std::strlen(text));
    if (length > 0 && length > kMaxTextBytes / count) {
        RValue_SetString(result, "");
        return Error_RaiseMessage("string_repeat :: result is too long");
    }
    std::string out;
    out.reserve(size_t(length * count));
    for (int32_t i = 0; i < count; ++i) out += text;
    Math_SetString(result, out);
}

// ---- Searching ----

TWL_BUILTIN(F_StringPos)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    if (!*substr || !*text) return Math_SetReal(result, 0.0);
    Math_SetReal(result, double(FindForward(text, 1, substr, utf8_strlen(substr))));
}

TWL_BUILTIN(F_StringPosExt)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    // A negative start reads as a huge count and skips the whole text.
    const auto skip = uint32_t(PTGetInt32(args, 2));
    const char* from = Utf8_Skip(text, skip);
    Math_SetReal(result, double(FindForward(from, int64_t(skip) + 1, substr, utf8_strlen(substr))));
}

TWL_BUILTIN(F_StringLastPos)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    if (!*text) return Math_SetReal(result, 0.0);
    const char* last = Utf8_Previous(text, text + std::strlen(text));
    Math_SetReal(result, double(FindBackward(text, last, utf8_strlen(text), substr, utf8_strlen(substr))));
}

TWL_BUILTIN(F_StringLastPosExt)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    const int32_t startpos = PTGetInt32(args, 2);
    const int32_t patternLength = utf8_strlen(substr);
    const int32_t textLength = utf8_strlen(text);
    if (startpos < 1 || patternLength > textLength) return Math_SetReal(result, 0.0);
    const int64_t position = std::min<int64_t>(startpos, int64_t(textLength) - patternLength + 1);
    const char* from = Utf8_Skip(text, position - 1);
    Math_SetReal(result, double(FindBackward(text, from, position, substr, patternLength)));
}

TWL_BUILTIN(F_StringCount)
{
    const char* substr = PTGetString(args, 0);
    const char* text = PTGetString(args, 1);
    const int32_t n = utf8_strlen(substr);
    // Every position where the pattern matches counts, so overlapping occurrences all do.
    int64_t count = 0;
    for (const char* p = text; *p; utf8_extract_char(&p))
        if (utf8_strncmp(p, substr, n) == 0) ++count;
    Math_SetReal(result, double(count));
}

TWL_BUILTIN(F_StringReplace)
{
    const char* newstr = PTGetString(args, 2);
    const char* substr = PTGetString(args, 1);
    const char* text = PTGetString(args, 0);
    Math_SetString(result, utf8_replace(text, substr, newstr, false));
}

TWL_BUILTIN(F_StringReplaceAll)
{
    const char* newstr = PTGetString(args, 2);
    const char* substr = PTGetString(args, 1);
    const char* text = PTGetString(args, 0);
    Math_SetString(result, utf8_replace(text, substr, newstr, true));
}

// ---- Case and character classes ----

TWL_BUILTIN(F_StringLower)
{
    Math_SetString(result, ChangeCase(PTGetString(args, 0), CaseDirection::Lower));
}

TWL_BUILTIN(F_StringUpper)
{
    Math_SetString(result, ChangeCase(PTGetString(args, 0), CaseDirection::Upper));
}

TWL_BUILTIN(F_StringLetters)
{
    Math_SetString(result, FilterChars(PTGetString(args, 0), IsAsciiLetter));
}

TWL_BUILTIN(F_StringDigits)
{
    Math_SetString(result, FilterChars(PTGetString(args, 0), IsAsciiDigit));
}

TWL_BUILTIN(F_StringLettersDigits)
{
    Math_SetString(result,
                   FilterChars(PTGetString(args, 0), [](uint32_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }));
}

// ---- Formatting ----

TWL_BUILTIN(F_StringFormat)
{
    if (args[0].Kind() == VALUE_STRING) return RValue_Copy(result, &args[0]);
    const double value = PTGetReal(args, 0);
    const int64_t places = std::max(PTGetInt32(args, 1), 0);
    const int64_t decimals = std::max(PTGetInt32(args, 2), 0);
    const int64_t width = places + decimals + (decimals > 0 ? 1 : 0);
    if (width > kMaxFormatField) {
        RValue_SetString(result, "");
        return Error_RaiseMessage("string_format :: field is too wide");
    }
    const int length = std::snprintf(nullptr, 0, "%*.*f", int(width), int(decimals), value);
    if (length < 0) return RValue_SetString(result, "");
    std::vector<char> text(size_t(length) + 1);
    std::snprintf(text.data(), text.size(), "%*.*f", int(width), int(decimals), value);
    RValue_SetString(result, text.data());
}

TWL_BUILTIN(F_StringHashToNewline)
{
    char* converted = nullptr;
    BlockGuard guard(&converted);
    const char* text = nullptr;
    if (args[0].Kind() == VALUE_STRING) {
        const char* own = Convert_StringText(&args[0]);
        text = own ? own : "";
    } else {
        converted = Value_ToNewString(&args[0], kHashToNewlineInitialSize);
        text = converted;
    }
    std::string out;
    bool escaped = false;
    while (*text) {
        const uint32_t c = utf8_extract_char(&text);
        if (c == '#' && !escaped) {
            out += "\r\n";
        } else {
            Utf8_Append(out, c);
            escaped = c == '\\';
        }
    }
    Math_SetString(result, out);
}
