// The parser walks the text one code point at a time through a state machine with one level
// per nesting depth. Each level holds its state, the state to take once the white space that
// follows has been eaten, the value being built and the name of the member being read.
// Re-examining a character means handling it again in the new state without moving on; the
// terminating zero is handled like any character, so that a value ends cleanly at the end of
// the text. Strings, names, comments and numbers are scanned in a tight loop and copied into
// the scratch buffer one run at a time.
//
// A code point's length is decided by its first byte, as in the runner's other text readers,
// and the read advances by the length of the shortest UTF-8 form of the value decoded; a
// sequence that the terminator cuts short stands for its first byte alone, so the parser can
// never step past the end.
#include "lib/JsonTokener.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/Assert.h"
#include "core/MemoryManager.h"
#include "lib/JsonObject.h"

namespace {

// Indexed by json_tokener_error.
constexpr const char* kErrorTexts[] = {
    "success",
    "continue",
    "nesting to deep",
    "unexpected end of data",
    "unexpected character",
    "null expected",
    "boolean expected",
    "number expected",
    "array value separator ',' expected",
    "quoted object property name expected",
    "object property name separator ':' expected",
    "object value separator ',' expected",
    "invalid string sequence",
    "expected comment",
};
static_assert(std::size(kErrorTexts) == json_tokener_error_parse_comment + 1);

enum class State : uint8_t {
    EatWhitespace,
    Start,
    Finish,
    Null,
    CommentStart,
    Comment,
    LineComment,
    CommentEnd,
    String,
    Escape,
    UnicodeEscape,
    Boolean,
    Number,
    Array,
    ArrayAdd,
    ArraySeparator,
    MemberStart,
    MemberName,
    MemberNameEnd,
    MemberValue,
    MemberAdd,
    MemberSeparator,
};

struct Level {
    State state;
    State saved;
    bool hasCurrent;
    JsonBuilder::Value current;
    char* name;
};

size_t ShortestLength(uint32_t v)
{
    return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

// The code point at text[pos] (pos < length) and how far the read moves past it.
uint32_t DecodeAt(const char* text, size_t pos, size_t length, size_t* step)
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
    *step = ShortestLength(v);
    return v;
}

constexpr bool IsWhitespace(uint32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsNumberChar(uint32_t c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

int HexValue(uint32_t c)
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// The byte a one-letter escape stands for ('n' gives a line feed), or 0 for any other letter;
// 'u', which four hex digits follow, is left to the caller.
char EscapedByte(int c)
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

// The first n characters of the scratch text equal the word, ignoring ASCII letter case.
bool MatchesWord(const char* scratch, const char* word, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char c = scratch[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The double of a number run that from_chars finds out of range: infinity when its decimal
// exponent is positive, zero otherwise, with the sign of the run.
double OutOfRangeValue(const char* begin, const char* end)
{
    const bool negative = begin < end && *begin == '-';
    const char* p = begin + (negative ? 1 : 0);
    int64_t magnitude = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenDigit && *p == '0') {
            if (afterPoint) --magnitude;
        } else {
            seenDigit = true;
            if (!afterPoint) ++magnitude;
        }
    }
    int64_t exponent = 0;
    if (p < end) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1 << 30);
        if (negativeExponent) exponent = -exponent;
    }
    const double value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

// Decimal numbers in the form data files mostly hold (an optional minus, at most 15 digits, at
// most one point with digits after it, no exponent) read without a library call: the digits
// make an integer below 2^53 and the point a division by an exact power of ten of at most
// 10^15, and one division of exact doubles is rounded as correctly as from_chars rounds the
// whole text, so both give the same double. False, and nothing read, for any other run.
bool ReadShortDecimal(const char* text, size_t length, bool isDouble, double* value)
{
    constexpr size_t kMostDigits = 15;
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text;
    const char* end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    uint64_t digits = 0;
    const char* whole = p;
    for (; p < end && isDigit(*p); ++p) digits = digits * 10 + uint64_t(*p - '0');
    size_t count = size_t(p - whole);
    size_t fraction = 0;
    if (p < end && *p == '.' && count > 0) {
        const char* first = ++p;
        for (; p < end && isDigit(*p); ++p) digits = digits * 10 + uint64_t(*p - '0');
        fraction = size_t(p - first);
        if (fraction == 0) return false;
        count += fraction;
    }
    if (p != end || count == 0 || count > kMostDigits || (fraction > 0) != isDouble) return false;
    if (fraction == 0) {
        // As the integer reading gives it: a minus zero is the integer 0.
        *value = double(negative ? -int64_t(digits) : int64_t(digits));
        return true;
    }
    const double magnitude = double(digits) / kPowersOfTen[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool Json_ReadNumber(const char* text, size_t length, bool isDouble, double* value, bool* isInt32)
{
    const char* end = text + length;
    *isInt32 = false;
    if (ReadShortDecimal(text, length, isDouble, value)) {
        *isInt32 = !isDouble && *value >= INT32_MIN && *value <= INT32_MAX;
        return true;
    }
    if (!isDouble) {
        int64_t integer;
        auto r = std::from_chars(text, end, integer);
        if (r.ec == std::errc()) {
            *isInt32 = integer >= INT32_MIN && integer <= INT32_MAX;
            *value = double(integer);
            return true;
        }
        if (r.ec != std::errc::result_out_of_range) return false;
    }
    double d;
    auto r = std::from_chars(text, end, d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        *value = OutOfRangeValue(text, r.ptr);
        return true;
    }
    if (r.ec != std::errc()) return false;
    *value = d;
    return true;
}

namespace {

// The JSON library's tree: a handle is a json_object* (0 for JSON null).
class TreeBuilder final : public JsonBuilder {
public:
    static json_object* Tree(Value value) { return reinterpret_cast<json_object*>(value); }
    static Value Handle(json_object* tree) { return reinterpret_cast<Value>(tree); }

    Value Null() override { return 0; }
    Value Boolean(bool flag) override { return Handle(json_object_new_boolean(flag)); }
    Value Number(const char* text, size_t length, bool isDouble, bool* ok) override
    {
        double value;
        bool isInt32;
        *ok = Json_ReadNumber(text, length, isDouble, &value, &isInt32);
        if (!*ok) return 0;
        return Handle(isInt32 ? json_object_new_int(int32_t(value)) : json_object_new_double(value));
    }
    Value String(const char* text, size_t length) override
    {
        return Handle(json_object_new_string(std::string(text, length).c_str()));
    }
    Value Object() override { return Handle(json_object_new_object()); }
    Value Array() override { return Handle(json_object_new_array()); }
    void AddMember(Value object, const char* name, size_t length, Value value) override
    {
        json_object_object_add(Tree(object), std::string(name, length).c_str(), Tree(value));
    }
    void AddElement(Value array, Value value) override { json_object_array_add(Tree(array), Tree(value)); }
    Value Close(Value value) override { return value; }
    void Drop(Value value) override { json_object_put(Tree(value)); }
};

class Tokener {
public:
    explicit Tokener(JsonBuilder* builder) : m_builder(builder), m_scratch(printbuf_new())
    {
        for (Level& level : m_levels) level = {State::EatWhitespace, State::Start, false, 0, nullptr};
    }
    ~Tokener()
    {
        for (int32_t d = m_depth; d >= 0; --d) ResetLevel(d);
        if (m_hasFinished) m_builder->Drop(m_finished);
        printbuf_free(m_scratch);
    }
    Tokener(const Tokener&) = delete;
    Tokener& operator=(const Tokener&) = delete;

    bool Parse(const char* text, JsonBuilder::Value* result, json_tokener_error* error, int32_t* offset);

private:
    void ResetLevel(int32_t depth)
    {
        Level& level = m_levels[depth];
        level.state = State::EatWhitespace;
        level.saved = State::Start;
        if (level.hasCurrent) m_builder->Drop(level.current);
        level.hasCurrent = false;
        if (level.name) MemoryManager::Free(level.name);
        level.name = nullptr;
    }
    static void SetCurrent(Level& level, JsonBuilder::Value value)
    {
        level.current = value;
        level.hasCurrent = true;
    }
    // The level's value, closed and taken out of it.
    JsonBuilder::Value TakeClosed(Level& level)
    {
        level.hasCurrent = false;
        return m_builder->Close(level.current);
    }
    void Append(const char* bytes, size_t n) { printbuf_memappend(m_scratch, bytes, int64_t(n)); }
    void AppendByte(char c) { Append(&c, 1); }
    void AppendCodePoint(uint32_t v);
    void FlushPendingSurrogate();
    void AddUnicodeEscape(uint32_t v);
    // Scans a quoted run from pos for the closing quote or a backslash; returns where it stops.
    size_t ScanQuoted(const char* text, size_t pos, size_t length, uint32_t* stop, size_t* stopStep) const;

    JsonBuilder* m_builder;
    printbuf* m_scratch;
    int32_t m_depth = 0;
    bool m_isDouble = false;
    int32_t m_wordPosition = 0;
    uint32_t m_escape = 0;
    uint32_t m_quote = 0;
    uint32_t m_pendingHigh = 0; // a high surrogate escape waiting for its low half
    bool m_hasFinished = false;
    JsonBuilder::Value m_finished = 0;
    Level m_levels[JSON_MAX_DEPTH];
};

void Tokener::AppendCodePoint(uint32_t v)
{
    char bytes[4];
    size_t n;
    if (v < 0x80) {
        bytes[0] = char(v);
        n = 1;
    } else if (v < 0x800) {
        bytes[0] = char(0xC0 | v >> 6);
        bytes[1] = char(0x80 | (v & 0x3F));
        n = 2;
    } else if (v < 0x10000) {
        bytes[0] = char(0xE0 | v >> 12);
        bytes[1] = char(0x80 | (v >> 6 & 0x3F));
        bytes[2] = char(0x80 | (v & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | v >> 18);
        bytes[1] = char(0x80 | (v >> 12 & 0x3F));
        bytes[2] = char(0x80 | (v >> 6 & 0x3F));
        bytes[3] = char(0x80 | (v & 0x3F));
        n = 4;
    }
    Append(bytes, n);
}

void Tokener::FlushPendingSurrogate()
{
    if (m_pendingHigh == 0) return;
    AppendCodePoint(m_pendingHigh);
    m_pendingHigh = 0;
}

void Tokener::AddUnicodeEscape(uint32_t v)
{
    if (m_pendingHigh != 0 && v >= 0xDC00 && v <= 0xDFFF) {
        AppendCodePoint(0x10000 + ((m_pendingHigh - 0xD800) << 10) + (v - 0xDC00));
        m_pendingHigh = 0;
        return;
    }
    FlushPendingSurrogate();
    if (v >= 0xD800 && v <= 0xDBFF)
        m_pendingHigh = v;
    else
        AppendCodePoint(v);
}

size_t Tokener::ScanQuoted(const char* text, size_t pos, size_t length, uint32_t* stop, size_t* stopStep) const
{
    while (pos < length) {
        const auto b = static_cast<unsigned char>(text[pos]);
        uint32_t c = b;
        size_t step = 1;
        if (b >= 0x80) c = DecodeAt(text, pos, length, &step);
        if (c == m_quote || c == '\\') {
            *stop = c;
            *stopStep = step;
            return pos;
        }
        pos += step;
    }
    *stop = 0;
    *stopStep = 1;
    return pos;
}

bool Tokener::Parse(const char* text, JsonBuilder::Value* result, json_tokener_error* errorOut, int32_t* offsetOut)
{
    const size_t length = std::strlen(text);
    size_t pos = 0;
    json_tokener_error error = json_tokener_success;
    bool errorAtEnd = false;

    auto fail = [&](json_tokener_error code, bool atEnd) {
        error = code;
        errorAtEnd = atEnd;
    };

    while (error == json_tokener_success && pos <= length) {
        const bool atEnd = pos == length;
        size_t step = 1;
        const auto byte = atEnd ? 0u : uint32_t(static_cast<unsigned char>(text[pos]));
        const uint32_t c = byte < 0x80 ? byte : DecodeAt(text, pos, length, &step);
        Level& level = m_levels[m_depth];
        bool consume = true;

        switch (level.state) {
        case State::EatWhitespace:
            if (IsWhitespace(c)) {
                // The rest of the run at once: white space is one byte a character.
                size_t p = pos + 1;
                while (p < length && IsWhitespace(static_cast<unsigned char>(text[p]))) ++p;
                pos = p;
                consume = false;
                break;
            }
            if (c == '/') {
                printbuf_reset(m_scratch);
                AppendByte('/');
                level.state = State::CommentStart;
                break;
            }
            level.state = level.saved;
            consume = false;
            break;

        case State::Start:
            switch (c) {
            case '{':
                SetCurrent(level, m_builder->Object());
                level.state = State::EatWhitespace;
                level.saved = State::MemberStart;
                break;
            case '[':
                SetCurrent(level, m_builder->Array());
                level.state = State::EatWhitespace;
                level.saved = State::Array;
                break;
            case 'n':
            case 'N':
                printbuf_reset(m_scratch);
                m_wordPosition = 0;
                level.state = State::Null;
                consume = false;
                break;
            case '"':
            case '\'':
                printbuf_reset(m_scratch);
                m_quote = c;
                m_pendingHigh = 0;
                level.state = State::String;
                break;
            case 't':
            case 'T':
            case 'f':
            case 'F':
                printbuf_reset(m_scratch);
                m_wordPosition = 0;
                level.state = State::Boolean;
                consume = false;
                break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    printbuf_reset(m_scratch);
                    m_isDouble = false;
                    level.state = State::Number;
                    consume = false;
                } else {
                    fail(json_tokener_error_parse_unexpected, atEnd);
                }
                break;
            }
            break;

        case State::Finish:
            if (m_depth == 0) {
                if (errorOut) *errorOut = json_tokener_success;
                if (offsetOut) *offsetOut = int32_t(std::min<size_t>(pos, INT32_MAX));
                *result = TakeClosed(level);
                return true;
            }
            m_finished = TakeClosed(level);
            m_hasFinished = true;
            ResetLevel(m_depth);
            --m_depth;
            consume = false;
            break;

        case State::Null: {
            if (atEnd)
                AppendByte(0);
            else
                Append(text + pos, step);
            const size_t n = size_t(std::min(m_wordPosition + 1, 4));
            if (!MatchesWord(m_scratch->buf, "null", n)) {
                fail(json_tokener_error_parse_null, atEnd);
            } else if (m_wordPosition == 4) {
                SetCurrent(level, m_builder->Null());
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
                consume = false;
            } else {
                ++m_wordPosition;
            }
            break;
        }

        case State::Boolean: {
            if (atEnd)
                AppendByte(0);
            else
                Append(text + pos, step);
            if (MatchesWord(m_scratch->buf, "true", size_t(std::min(m_wordPosition + 1, 4)))) {
                if (m_wordPosition == 4) {
                    SetCurrent(level, m_builder->Boolean(true));
                    level.saved = State::Finish;
                    level.state = State::EatWhitespace;
                    consume = false;
                } else {
                    ++m_wordPosition;
                }
            } else if (MatchesWord(m_scratch->buf, "false", size_t(std::min(m_wordPosition + 1, 5)))) {
                if (m_wordPosition == 5) {
                    SetCurrent(level, m_builder->Boolean(false));
                    level.saved = State::Finish;
                    level.state = State::EatWhitespace;
                    consume = false;
                } else {
                    ++m_wordPosition;
                }
            } else {
                fail(json_tokener_error_parse_boolean, atEnd);
            }
            break;
        }

        case State::CommentStart:
            AppendByte(char(c));
            if (c == '*')
                level.state = State::Comment;
            else if (c == '/')
                level.state = State::LineComment;
            else
                fail(json_tokener_error_parse_comment, atEnd);
            break;

        case State::Comment:
        case State::LineComment: {
            // Everything up to and including the closing character goes into the scratch text.
            const uint32_t closing = level.state == State::Comment ? '*' : '\n';
            size_t p = pos;
            uint32_t ch = c;
            size_t chStep = step;
            while (p < length && ch != closing) {
                p += chStep;
                if (p < length) ch = DecodeAt(text, p, length, &chStep);
            }
            if (p >= length) {
                Append(text + pos, length - pos);
                pos = length + 1; // the terminator is consumed with the comment
                consume = false;
                break;
            }
            Append(text + pos, p + chStep - pos);
            level.state = level.state == State::Comment ? State::CommentEnd : State::EatWhitespace;
            pos = p + chStep;
            consume = false;
            break;
        }

        case State::CommentEnd:
            AppendByte(char(c));
            level.state = c == '/' ? State::EatWhitespace : State::Comment;
            break;

        case State::String:
        case State::MemberName: {
            uint32_t stop;
            size_t stopStep;
            const size_t end = ScanQuoted(text, pos, length, &stop, &stopStep);
            // A pending high surrogate is written out unless an escape follows at once.
            if (end > pos || stop != '\\') FlushPendingSurrogate();
            Append(text + pos, end - pos);
            if (end >= length) {
                pos = length + 1; // the terminator is consumed inside the string
                consume = false;
                break;
            }
            if (stop == '\\') {
                level.saved = level.state;
                level.state = State::Escape;
            } else if (level.state == State::String) {
                // The text ends at its first zero byte (an escaped \u0000), as every copy of it does.
                SetCurrent(level, m_builder->String(m_scratch->buf, std::strlen(m_scratch->buf)));
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else {
                level.name = MemoryManager_strdup(m_scratch->buf);
                level.saved = State::MemberNameEnd;
                level.state = State::EatWhitespace;
            }
            pos = end + stopStep;
            consume = false;
            break;
        }

        case State::Escape: {
            if (c == 'u') {
                m_escape = 0;
                m_wordPosition = 0;
                level.state = State::UnicodeEscape;
                break;
            }
            const char plain = EscapedByte(c);
            if (plain == 0) {
                fail(json_tokener_error_parse_string, atEnd);
                break;
            }
            FlushPendingSurrogate();
            AppendByte(plain);
            level.state = level.saved;
            break;
        }

        case State::UnicodeEscape: {
            const int digit = HexValue(c);
            if (digit < 0) {
                fail(json_tokener_error_parse_string, atEnd);
                break;
            }
            m_escape |= uint32_t(digit) << ((3 - m_wordPosition) * 4);
            if (++m_wordPosition == 4) {
                AddUnicodeEscape(m_escape);
                level.state = level.saved;
            }
            break;
        }

        case State::Number: {
            size_t p = pos;
            uint32_t ch = c;
            size_t chStep = step;
            while (p < length && IsNumberChar(ch)) {
                if (ch == '.' || ch == 'e' || ch == 'E') m_isDouble = true;
                p += chStep;
                if (p < length) ch = DecodeAt(text, p, length, &chStep);
            }
            Append(text + pos, p - pos);
            bool ok;
            const JsonBuilder::Value number = m_builder->Number(m_scratch->buf, size_t(m_scratch->bpos), m_isDouble,
                                                                &ok);
            pos = p;
            consume = false;
            if (!ok) {
                // Reported as it is even when the run ends the text: "-" is a bad number.
                fail(json_tokener_error_parse_number, false);
                break;
            }
            SetCurrent(level, number);
            level.saved = State::Finish;
            level.state = State::EatWhitespace;
            break;
        }

        case State::Array:
            if (c == ']') {
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else if (m_depth >= JSON_MAX_DEPTH - 1) {
                fail(json_tokener_error_depth, atEnd);
            } else {
                level.state = State::ArrayAdd;
                ResetLevel(++m_depth);
                consume = false;
            }
            break;

        case State::ArrayAdd:
            m_builder->AddElement(level.current, m_finished);
            m_hasFinished = false;
            level.saved = State::ArraySeparator;
            level.state = State::EatWhitespace;
            consume = false;
            break;

        case State::ArraySeparator:
            if (c == ']') {
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else if (c == ',') {
                level.saved = State::Array;
                level.state = State::EatWhitespace;
            } else {
                fail(json_tokener_error_parse_array, atEnd);
            }
            break;

        case State::MemberStart:
            if (c == '}') {
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
                m_pendingHigh = 0;
                printbuf_reset(m_scratch);
                level.state = State::MemberName;
            } else {
                fail(json_tokener_error_parse_object_key_name, atEnd);
            }
            break;

        case State::MemberNameEnd:
            if (c == ':') {
                level.saved = State::MemberValue;
                level.state = State::EatWhitespace;
            } else {
                fail(json_tokener_error_parse_object_key_sep, atEnd);
            }
            break;

        case State::MemberValue:
            if (m_depth >= JSON_MAX_DEPTH - 1) {
                fail(json_tokener_error_depth, atEnd);
            } else {
                level.state = State::MemberAdd;
                ResetLevel(++m_depth);
                consume = false;
            }
            break;

        case State::MemberAdd:
            m_builder->AddMember(level.current, level.name, std::strlen(level.name), m_finished);
            m_hasFinished = false;
            MemoryManager::Free(level.name);
            level.name = nullptr;
            level.saved = State::MemberSeparator;
            level.state = State::EatWhitespace;
            consume = false;
            break;

        case State::MemberSeparator:
            if (c == '}') {
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else if (c == ',') {
                level.saved = State::MemberStart;
                level.state = State::EatWhitespace;
            } else {
                fail(json_tokener_error_parse_object_value_sep, atEnd);
            }
            break;
        }

        if (consume && error == json_tokener_success) pos += atEnd ? 1 : step;
    }

    // The terminator has been consumed inside a comment or a string: only a finished
    // top-level value followed by a comment counts as a success.
    if (error == json_tokener_success) {
        Level& top = m_levels[0];
        if (m_depth == 0 && (top.state == State::Finish || top.saved == State::Finish)) {
            if (errorOut) *errorOut = json_tokener_success;
            if (offsetOut) *offsetOut = int32_t(std::min<size_t>(pos, INT32_MAX));
            *result = TakeClosed(top);
            return true;
        }
        error = json_tokener_error_parse_eof;
    }
    if (errorAtEnd) error = json_tokener_error_parse_eof;
    const auto offset = int32_t(std::min<size_t>(pos, INT32_MAX));
    std::printf("json_tokener_parse_ex: error %s at offset %d\n", json_tokener_error_desc(error), offset);
    if (errorOut) *errorOut = error;
    if (offsetOut) *offsetOut = offset;
    return false;
}

} // namespace

const char* json_tokener_error_desc(json_tokener_error error)
{
    if (error < 0 || size_t(error) >= std::size(kErrorTexts)) return "unknown error";
    return kErrorTexts[error];
}

namespace {

// What the plain reading asks of a byte, each question one lookup: white space, a character of
// a number run (and one that makes it a double), a byte a string's text passes over unread
// (ASCII other than the quote, the backslash and the terminator).
enum ByteClass : uint8_t { kSpace = 1, kNumberChar = 2, kDoubleMark = 4, kPlainTextByte = 8 };

constexpr std::array<uint8_t, 256> kByteClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (uint32_t c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        if (IsWhitespace(c)) bits |= kSpace;
        if (IsNumberChar(c)) bits |= kNumberChar;
        if (c == '.' || c == 'e' || c == 'E') bits |= kDoubleMark;
        if (c != 0 && c < 0x80 && c != '"' && c != '\\') bits |= kPlainTextByte;
        classes[c] = bits;
    }
    return classes;
}();

// The plain-JSON reading: recursive descent over the same characters, making the same builder
// calls in the same order as the state machine does for such text, and refusing (false) the
// moment the text leaves that ground. Every step below is the state machine's for the same
// character; where the machine would accept something more (or fail), this reader refuses.
// The text ends in its terminator, which no scan below passes, so scans need no bound of their
// own; the position never goes past the terminator before a refusal.
class PlainReader {
public:
    PlainReader(const char* text, size_t length, JsonBuilder* builder)
        : m_text(text), m_length(length), m_builder(builder)
    {}

    bool Read(JsonBuilder::Value* result)
    {
        SkipSpace();
        JsonBuilder::Value value;
        if (!Value(0, &value)) return false;
        SkipSpace();
        // A comment after the value, or a failure in it, is the state machine's to judge.
        if (m_pos < m_length && m_text[m_pos] == '/') return false;
        *result = value;
        return true;
    }
    // Where the state machine would have stopped: past the white space after the value.
    size_t Position() const { return m_pos; }

private:
    static constexpr int32_t kDeepest = 64;

    int Peek() const { return m_pos < m_length ? static_cast<unsigned char>(m_text[m_pos]) : 0; }
    uint8_t ClassAt(size_t pos) const { return kByteClasses[static_cast<unsigned char>(m_text[pos])]; }
    void SkipSpace()
    {
        TWL_ASSERT(m_pos <= m_length, "the reading stays inside the text");
        while (ClassAt(m_pos) & kSpace) ++m_pos;
    }
    bool Word(const char* word, size_t n)
    {
        if (m_length - m_pos < n || std::memcmp(m_text + m_pos, word, n) != 0) return false;
        m_pos += n;
        return true;
    }

    bool Value(int32_t depth, JsonBuilder::Value* out)
    {
        const int c = Peek();
        // A container is closed once its last member is in; a scalar is finished as it is made.
        switch (c) {
        case '{':
            if (depth >= kDeepest || !Object(depth, out)) return false;
            *out = m_builder->Close(*out);
            return true;
        case '[':
            if (depth >= kDeepest || !Array(depth, out)) return false;
            *out = m_builder->Close(*out);
            return true;
        case '"': {
            ++m_pos;
            std::string_view text;
            if (!Text(&text)) return false;
            *out = m_builder->String(text.data(), text.size());
            return true;
        }
        case 'n':
            if (!Word("null", 4)) return false;
            *out = m_builder->Null();
            return true;
        case 't':
            if (!Word("true", 4)) return false;
            *out = m_builder->Boolean(true);
            return true;
        case 'f':
            if (!Word("false", 5)) return false;
            *out = m_builder->Boolean(false);
            return true;
        default:
            if (c != '-' && !(c >= '0' && c <= '9')) return false;
            return Number(out);
        }
    }

    bool Number(JsonBuilder::Value* out)
    {
        const size_t start = m_pos;
        uint8_t seen = 0;
        for (uint8_t bits; (bits = ClassAt(m_pos)) & kNumberChar; ++m_pos) seen |= bits;
        const bool isDouble = (seen & kDoubleMark) != 0;
        bool ok;
        *out = m_builder->Number(m_text + start, m_pos - start, isDouble, &ok);
        return ok;
    }

    bool Object(int32_t depth, JsonBuilder::Value* out)
    {
        ++m_pos;
        *out = m_builder->Object();
        SkipSpace();
        if (Peek() == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            if (Peek() != '"') return false;
            ++m_pos;
            std::string_view name;
            if (!Text(&name)) return false;
            // The value read next reuses the scratch text, so a name with escapes moves to a
            // buffer of its depth's own, kept from one member to the next.
            const bool escaped = name.data() == m_scratch.data();
            if (escaped) {
                if (m_names.size() <= size_t(depth)) m_names.resize(size_t(depth) + 1);
                m_names[size_t(depth)].assign(name);
            }
            SkipSpace();
            if (Peek() != ':') return false;
            ++m_pos;
            SkipSpace();
            JsonBuilder::Value value;
            if (!Value(depth + 1, &value)) return false;
            // Deeper values may have grown the names, so the name is looked up again.
            if (escaped) name = m_names[size_t(depth)];
            m_builder->AddMember(*out, name.data(), name.size(), value);
            SkipSpace();
            const int c = Peek();
            ++m_pos;
            if (c == '}') return true;
            if (c != ',') return false;
            SkipSpace();
        }
    }

    bool Array(int32_t depth, JsonBuilder::Value* out)
    {
        ++m_pos;
        *out = m_builder->Array();
        SkipSpace();
        if (Peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            JsonBuilder::Value value;
            if (!Value(depth + 1, &value)) return false;
            m_builder->AddElement(*out, value);
            SkipSpace();
            const int c = Peek();
            ++m_pos;
            if (c == ']') return true;
            if (c != ',') return false;
            SkipSpace();
            if (Peek() == ']') return false; // a trailing comma
        }
    }

    void FlushPendingSurrogate()
    {
        if (m_pendingHigh == 0) return;
        AppendCodePoint(m_pendingHigh);
        m_pendingHigh = 0;
    }
    void AppendCodePoint(uint32_t v)
    {
        if (v == 0 && m_firstZero == std::string::npos) m_firstZero = m_scratch.size();
        char bytes[4];
        char* end = bytes;
        if (v < 0x80) {
            *end++ = char(v);
        } else if (v < 0x800) {
            *end++ = char(0xC0 | v >> 6);
            *end++ = char(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            *end++ = char(0xE0 | v >> 12);
            *end++ = char(0x80 | (v >> 6 & 0x3F));
            *end++ = char(0x80 | (v & 0x3F));
        } else {
            *end++ = char(0xF0 | v >> 18);
            *end++ = char(0x80 | (v >> 12 & 0x3F));
            *end++ = char(0x80 | (v >> 6 & 0x3F));
            *end++ = char(0x80 | (v & 0x3F));
        }
        m_scratch.append(bytes, size_t(end - bytes));
    }

    // The text of a double-quoted string (the opening quote read), with the machine's escapes,
    // up to its first zero byte as the machine's copy of it ends there. Text without escapes is
    // seen where it lies in the source; other text is built in the scratch buffer.
    bool Text(std::string_view* text)
    {
        m_scratch.clear();
        m_firstZero = std::string::npos;
        m_pendingHigh = 0;
        const size_t first = m_pos;
        for (;;) {
            const size_t start = m_pos;
            uint32_t stop = 0;
            while (m_pos < m_length) {
                while (ClassAt(m_pos) & kPlainTextByte) ++m_pos;
                const auto b = static_cast<unsigned char>(m_text[m_pos]);
                if (b == 0) break; // the terminator
                size_t step = 1;
                uint32_t c = b;
                if (b >= 0x80) c = DecodeAt(m_text, m_pos, m_length, &step);
                if (c == '"' || c == '\\') {
                    stop = c;
                    break;
                }
                m_pos += step;
            }
            if (m_pos >= m_length) return false; // unterminated: the machine reports it
            if (stop == '"' && start == first) {
                // The source has no zero byte before its end.
                *text = std::string_view(m_text + start, m_pos - start);
                ++m_pos;
                return true;
            }
            if (m_pos > start || stop != '\\') FlushPendingSurrogate();
            m_scratch.append(m_text + start, m_pos - start);
            ++m_pos;
            if (stop == '"') {
                *text = std::string_view(m_scratch.data(), std::min(m_firstZero, m_scratch.size()));
                return true;
            }
            if (!Escape()) return false;
        }
    }

    bool Escape()
    {
        const int c = Peek();
        ++m_pos;
        if (c != 'u') {
            const char plain = EscapedByte(c);
            if (plain == 0) return false;
            FlushPendingSurrogate();
            m_scratch.push_back(plain);
            return true;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(uint32_t(Peek()));
            if (digit < 0) return false;
            v |= uint32_t(digit) << ((3 - i) * 4);
            ++m_pos;
        }
        if (m_pendingHigh != 0 && v >= 0xDC00 && v <= 0xDFFF) {
            AppendCodePoint(0x10000 + ((m_pendingHigh - 0xD800) << 10) + (v - 0xDC00));
            m_pendingHigh = 0;
            return true;
        }
        FlushPendingSurrogate();
        if (v >= 0xD800 && v <= 0xDBFF)
            m_pendingHigh = v;
        else
            AppendCodePoint(v);
        return true;
    }

    const char* m_text;
    size_t m_length;
    size_t m_pos = 0;
    JsonBuilder* m_builder;
    std::string m_scratch;
    // The scratch text's first zero byte: the source has none before its end, so only an
    // escaped one (\u0000) puts one there.
    size_t m_firstZero = std::string::npos;
    std::vector<std::string> m_names; // the member name being read, by depth
    uint32_t m_pendingHigh = 0;
};

} // namespace

bool Json_Parse(const char* text, JsonBuilder* builder, JsonBuilder::Value* result, json_tokener_error* error,
                int32_t* offset)
{
    if (!text) text = "";
    if (builder->Reset()) {
        const size_t length = std::strlen(text);
        PlainReader reader(text, length, builder);
        if (reader.Read(result)) {
            if (error) *error = json_tokener_success;
            if (offset) *offset = int32_t(std::min<size_t>(reader.Position(), INT32_MAX));
            return true;
        }
        builder->Reset();
    }
    Tokener tokener(builder);
    return tokener.Parse(text, result, error, offset);
}

json_object* json_tokener_parse(const char* text, json_tokener_error* error, int32_t* offset)
{
    TreeBuilder builder;
    JsonBuilder::Value tree = 0;
    if (!Json_Parse(text, &builder, &tree, error, offset)) return nullptr;
    return TreeBuilder::Tree(tree);
}
