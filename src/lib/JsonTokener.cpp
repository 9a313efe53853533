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
#include "lib/JsonChars.h"
#include "lib/JsonObject.h"
#include "lib/JsonPlainReader.h"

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
// json_tokener_error_desc indexes the table with the code itself, so a code added to the enum
// without its text has to stop the build here.
static_assert(std::size(kErrorTexts) == json_tokener_error_parse_comment + 1);

// White space and comments always lead back to the level's saved state, so a state that wants them
// skipped sets saved to its successor and state to EatWhitespace. The states ending in Add run
// without reading a character: they pass a finished child to its container.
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

// The handle 0 is a valid value (TreeBuilder uses it for JSON null), so hasCurrent, not current,
// tells whether the level owns something. The name is a MemoryManager allocation owned by the
// level until the member is added or the level is reset.
struct Level {
    State state;
    // Serves two purposes that never overlap: the state to enter after white space, and, while an
    // escape is read, whether to go back to String or MemberName.
    State saved;
    bool hasCurrent;
    JsonBuilder::Value current;
    char* name;
};

// The first n characters of the scratch text equal the word, ignoring ASCII letter case.
bool MatchesWord(const char* scratch, const char* word, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char c = scratch[i];
        // Just the scratch side is folded to lower case, so the word passed in must be lower case
        // already.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The double of a number run that from_chars finds out of range: infinity when its decimal
// exponent is positive, zero otherwise, with the sign of the run.
double OutOfRangeValue(const char* begin, const char* end)
{
    // The run is treated as 0.ddd times ten to the power of magnitude plus exponent, where the
    // first d is not zero. For "123e400" magnitude is 3 and the sum 403, giving infinity; for
    // "0.001e-400" magnitude is -2 and the sum -402, giving zero.
    const bool negative = begin < end && *begin == '-';
    const char* p = begin + (negative ? 1 : 0);
    int64_t magnitude = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenDigit && *p == '0') {
            // Leading zeros before the point say nothing about size, while each one after the
            // point makes the number ten times smaller.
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
        // The cap is applied at every digit, so an exponent of any length stays far from
        // overflowing 64 bits and still outweighs any realistic digit count.
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1 << 30);
        if (negativeExponent) exponent = -exponent;
    }
    // The sign of the sum is enough to decide because the caller comes here only for values
    // outside the range of a double, whose sums lie hundreds away from zero. A negative run keeps
    // its sign in both cases, so "-1e-400" becomes minus zero.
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
    // Fifteen digits stay below 10^15 and so below 2^53, which keeps the conversion of the digits
    // to double exact; a larger limit would break the single-rounding argument above.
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
    // A very long run can wrap this unsigned sum, which does no harm: the digit count is checked
    // before the sum is used.
    for (; p < end && isDigit(*p); ++p) digits = digits * 10 + uint64_t(*p - '0');
    size_t count = size_t(p - whole);
    size_t fraction = 0;
    // A point needs a digit on both sides here. ".5" leaves p short of the end and "1." has no
    // fraction, so both are left to the general reading.
    if (p < end && *p == '.' && count > 0) {
        const char* first = ++p;
        for (; p < end && isDigit(*p); ++p) digits = digits * 10 + uint64_t(*p - '0');
        fraction = size_t(p - first);
        if (fraction == 0) return false;
        count += fraction;
    }
    // An exponent or a second point also leaves p before the end. The last test keeps the result
    // in step with the caller's isDouble, on which the choice between int and double rests.
    if (p != end || count == 0 || count > kMostDigits || (fraction > 0) != isDouble) return false;
    if (fraction == 0) {
        // As the integer reading gives it: a minus zero is the integer 0.
        *value = double(negative ? -int64_t(digits) : int64_t(digits));
        return true;
    }
    // At least one of the 15 digits stands before the point, so fraction is at most 14 and the
    // index stays inside the table. "-12.50" gives digits 1250 and fraction 2, hence 1250 / 100 =
    // 12.5, then -12.5.
    const double magnitude = double(digits) / kPowersOfTen[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

// Tries three readings, from cheapest to most general: the short decimal, a 64-bit integer, then a
// double. isInt32 becomes true just for runs without a point or exponent whose value fits 32 bits,
// so "2147483647" sets it while "2147483648" and "1.0" do not. The value is delivered as a double
// in every case. False means the run is no number, and value is then not to be used.
bool Json_ReadNumber(const char* text, size_t length, bool isDouble, double* value, bool* isInt32)
{
    const char* end = text + length;
    *isInt32 = false;
    if (ReadShortDecimal(text, length, isDouble, value)) {
        *isInt32 = !isDouble && *value >= INT32_MIN && *value <= INT32_MAX;
        return true;
    }
    // Integers of more than 15 digits come here. One that fits 64 bits is converted to the nearest
    // double.
    if (!isDouble) {
        int64_t integer;
        auto r = std::from_chars(text, end, integer);
        if (r.ec == std::errc()) {
            *isInt32 = integer >= INT32_MIN && integer <= INT32_MAX;
            *value = double(integer);
            return true;
        }
        // Too large for 64 bits is no error: such an integer falls through and is read as a
        // double. Any other failure means that the run does not begin with a number, as with a
        // lone "-".
        if (r.ec != std::errc::result_out_of_range) return false;
    }
    double d;
    auto r = std::from_chars(text, end, d, std::chars_format::general);
    // On a range error from_chars leaves d unset but still points past the text it matched, so the
    // helper sees exactly the number.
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

    // Uses the null-pointer form of JSON null, so no object is allocated for it.
    Value Null() override { return 0; }
    Value Boolean(bool flag) override { return Handle(json_object_new_boolean(flag)); }
    Value Number(const char* text, size_t length, bool isDouble, bool* ok) override
    {
        double value;
        bool isInt32;
        *ok = Json_ReadNumber(text, length, isDouble, &value, &isInt32);
        if (!*ok) return 0;
        // The cast loses nothing, because isInt32 guarantees a whole value within 32 bits.
        return Handle(isInt32 ? json_object_new_int(int32_t(value)) : json_object_new_double(value));
    }
    Value String(const char* text, size_t length) override
    {
        // The library wants zero-terminated text, but the plain reader passes views that may point
        // into the source, where a quote follows instead of a zero. The temporary string supplies
        // the terminator and the library makes its own copy.
        return Handle(json_object_new_string(std::string(text, length).c_str()));
    }
    Value Object() override { return Handle(json_object_new_object()); }
    Value Array() override { return Handle(json_object_new_array()); }
    void AddMember(Value object, const char* name, size_t length, Value value) override
    {
        // The object takes over the value's reference and copies the name. A repeated name
        // replaces the earlier member, so the last one in the text wins.
        json_object_object_add(Tree(object), std::string(name, length).c_str(), Tree(value));
    }
    void AddElement(Value array, Value value) override { json_object_array_add(Tree(array), Tree(value)); }
    // Tree containers are complete as soon as their members are in, so closing has nothing to do
    // and the handle stays the same.
    Value Close(Value value) override { return value; }
    // Releasing a container's reference also puts every member already added, so dropping the open
    // containers is enough to free a half-built tree.
    void Drop(Value value) override { json_object_put(Tree(value)); }
};

// Serves one parse: the levels get their starting state in the constructor and Parse does not set
// them up again. Until success hands the top value to the caller, the tokener owns the values
// under construction, and its destructor drops whatever a failure leaves behind.
class Tokener {
public:
    explicit Tokener(JsonBuilder* builder) : m_builder(builder), m_scratch(printbuf_new())
    {
        for (Level& level : m_levels) level = {State::EatWhitespace, State::Start, false, 0, nullptr};
    }
    ~Tokener()
    {
        // Levels deeper than m_depth were reset when their value finished, so only those up to the
        // current one can still own a value or a name.
        for (int32_t d = m_depth; d >= 0; --d) ResetLevel(d);
        // Covers a value that has left its own level but has not yet been added to its parent.
        if (m_hasFinished) m_builder->Drop(m_finished);
        printbuf_free(m_scratch);
    }
    Tokener(const Tokener&) = delete;
    Tokener& operator=(const Tokener&) = delete;

    bool Parse(const char* text, JsonBuilder::Value* result, json_tokener_error* error, int32_t* offset);

private:
    // Used both to prepare a level before descending into it and to release what it holds. A value
    // that must survive has to be taken out with TakeClosed first, or it is dropped here.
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
        // Ownership leaves the level here, so a later reset does not drop the value. The handle to
        // use from now on is the one Close returns, which a builder may make different from the
        // open one.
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
    // One buffer serves all levels, because a token is finished before the next begins. A member's
    // name has to be copied out before its value is read, since the value overwrites it.
    printbuf* m_scratch;
    int32_t m_depth = 0;
    bool m_isDouble = false;
    int32_t m_wordPosition = 0;
    uint32_t m_escape = 0;
    // The quote that opened the string or name, so the other kind can stand inside it as plain
    // text.
    uint32_t m_quote = 0;
    uint32_t m_pendingHigh = 0; // a high surrogate escape waiting for its low half
    bool m_hasFinished = false;
    // Hands a child's value to its parent: Finish fills it and the parent's ArrayAdd or MemberAdd
    // empties it before another value can finish.
    JsonBuilder::Value m_finished = 0;
    Level m_levels[JSON_MAX_DEPTH];
};

// Writes the UTF-8 form, for example U+20AC as E2 82 AC. An unpaired surrogate is not refused but
// takes the three-byte form, so D83D becomes ED A0 BD.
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
    // Zero can stand for "none" because a pending high surrogate is at least 0xD800.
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
    // The new escape does not complete the pending one, so the old half is written first to keep
    // the text in order. Of two high halves in a row, the first is written alone and the second
    // waits in its place.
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
        if (b >= 0x80) c = JsonChar_DecodeAt(text, pos, length, &step);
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

// Runs the machine until a top-level value finishes or an error is set. The result is written on
// success only; error and offset may be null.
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

    // The limit includes the terminator, which the states see as character 0. Passing it, with pos
    // at length + 1, ends the loop without an error and leaves the verdict to the code below.
    while (error == json_tokener_success && pos <= length) {
        const bool atEnd = pos == length;
        size_t step = 1;
        const auto byte = atEnd ? 0u : uint32_t(static_cast<unsigned char>(text[pos]));
        const uint32_t c = byte < 0x80 ? byte : JsonChar_DecodeAt(text, pos, length, &step);
        // The reference stays bound to this level for the whole step, even where a case changes
        // m_depth; the container cases rely on that when they set the parent's state.
        Level& level = m_levels[m_depth];
        bool consume = true;

        switch (level.state) {
        case State::EatWhitespace:
            if (JsonChar_IsWhitespace(c)) {
                // The rest of the run at once: white space is one byte a character.
                size_t p = pos + 1;
                while (p < length && JsonChar_IsWhitespace(static_cast<unsigned char>(text[p]))) ++p;
                pos = p;
                consume = false;
                break;
            }
            // The saved state is left alone, so after the comment the machine resumes what it was
            // about to do. That is what lets a comment stand wherever white space can.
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
            // The first letter is not consumed here, because the word states collect and compare
            // the word from its first letter on.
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
            // The character after the value is neither consumed nor judged, so text may follow: "1
            // x" succeeds with offset 2.
            if (m_depth == 0) {
                if (errorOut) *errorOut = json_tokener_success;
                if (offsetOut) *offsetOut = int32_t(std::min<size_t>(pos, INT32_MAX));
                *result = TakeClosed(level);
                return true;
            }
            // The value must be taken out before ResetLevel, which would otherwise drop it. The
            // parent then sees the same character, usually a comma or a closing bracket.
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
            // The comparison is capped at the word's four letters, so a fifth pass merely ends the
            // word: the character after it is neither compared nor consumed. For "nul" the
            // appended zero fails against the last letter, and the error becomes an unexpected end
            // of data.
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
            // Both words are tried on each pass, and the first letter already rules one out. As
            // with null, the pass after the last letter makes the value and leaves its character
            // for the next state.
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
            // Starts from the character already decoded by the main loop. On reaching the closing
            // character, a block comment still has to see a slash, while a line comment is over at
            // its newline.
            while (p < length && ch != closing) {
                p += chStep;
                if (p < length) ch = JsonChar_DecodeAt(text, p, length, &chStep);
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
            // Each pass handles one run up to an escape or the closing quote. The scratch text
            // grows across passes, so a\nb arrives as "a", the escaped byte and "b".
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
                // Strings and names share the escape states, so the way back has to be remembered.
                level.saved = level.state;
                level.state = State::Escape;
            } else if (level.state == State::String) {
                // The text ends at its first zero byte (an escaped \u0000), as every copy of it does.
                SetCurrent(level, m_builder->String(m_scratch->buf, std::strlen(m_scratch->buf)));
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else {
                // The value read next reuses the scratch buffer, so the level keeps its own copy,
                // which ends at the first zero byte as a string's text does.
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
            const char plain = JsonChar_EscapedByte(c);
            if (plain == 0) {
                fail(json_tokener_error_parse_string, atEnd);
                break;
            }
            // A plain escape cannot complete a surrogate pair, so a waiting high half has to go
            // out before this byte.
            FlushPendingSurrogate();
            AppendByte(plain);
            level.state = level.saved;
            break;
        }

        case State::UnicodeEscape: {
            const int digit = JsonChar_HexValue(c);
            if (digit < 0) {
                fail(json_tokener_error_parse_string, atEnd);
                break;
            }
            // The most significant digit comes first: the shifts are 12, 8, 4 and 0, so 00e9 gives
            // 0xE0 | 0x9 = 0xE9.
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
            while (p < length && JsonChar_IsNumberChar(ch)) {
                // A point or exponent makes the value a double even when it is whole, so 1.0 and
                // 1e2 do not become ints.
                if (ch == '.' || ch == 'e' || ch == 'E') m_isDouble = true;
                p += chStep;
                if (p < length) ch = JsonChar_DecodeAt(text, p, length, &chStep);
            }
            Append(text + pos, p - pos);
            bool ok;
            const JsonBuilder::Value number = m_builder->Number(m_scratch->buf, size_t(m_scratch->bpos), m_isDouble,
                                                                &ok);
            // Moved before the check, so a bad number is reported at the offset just past its run
            // rather than at its start.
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

        // Reached after the opening bracket and again after each comma, so a closing bracket is
        // accepted in both places and "[1,]" holds one element.
        case State::Array:
            if (c == ']') {
                level.saved = State::Finish;
                level.state = State::EatWhitespace;
            } else if (m_depth >= JSON_MAX_DEPTH - 1) {
                fail(json_tokener_error_depth, atEnd);
            } else {
                // The parent's state is set before the child starts, so when the child finishes
                // and m_depth drops, the parent goes straight on to adding it.
                level.state = State::ArrayAdd;
                ResetLevel(++m_depth);
                consume = false;
            }
            break;

        case State::ArrayAdd:
            m_builder->AddElement(level.current, m_finished);
            // The array has the value now; a flag left set would make the destructor drop it a
            // second time.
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

        // Also entered after a comma, which is why an object may end in a trailing comma.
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
            // As for arrays, the limit applies to the member's value, so an empty object may still
            // lie at the deepest level.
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
            // The builder has been given the name, so the level's copy can go. The pointer is
            // cleared because ResetLevel frees whatever it finds there.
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

        // An error leaves pos where it is, so the offset names the offending character: "[1 2]"
        // fails at offset 3.
        if (consume && error == json_tokener_success) pos += atEnd ? 1 : step;
    }

    // The terminator has been consumed inside a comment or a string: only a finished
    // top-level value followed by a comment counts as a success.
    if (error == json_tokener_success) {
        Level& top = m_levels[0];
        // The saved state counts as well, because a comment after the value interrupts the machine
        // before it enters Finish. An unclosed string has neither state at Finish and is reported
        // as an unexpected end.
        if (m_depth == 0 && (top.state == State::Finish || top.saved == State::Finish)) {
            if (errorOut) *errorOut = json_tokener_success;
            if (offsetOut) *offsetOut = int32_t(std::min<size_t>(pos, INT32_MAX));
            *result = TakeClosed(top);
            return true;
        }
        error = json_tokener_error_parse_eof;
    }
    // A failure on the terminator means the text stopped too early, whatever the state expected:
    // "[1" gives the end-of-data error, not the missing separator.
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
    // Guards the table against integers cast to the enum that lie outside it.
    if (error < 0 || size_t(error) >= std::size(kErrorTexts)) return "unknown error";
    return kErrorTexts[error];
}

// Tries the plain reader first if the builder's Reset returns true, and otherwise goes straight to
// the state machine. A refusal by the plain reader is not an error: the machine reads the text
// again from its start and alone decides on success, error code and offset.
bool Json_Parse(const char* text, JsonBuilder* builder, JsonBuilder::Value* result, json_tokener_error* error,
                int32_t* offset)
{
    if (!text) text = "";
    if (builder->Reset()) {
        const size_t length = std::strlen(text);
        JsonPlainReader<JsonBuilder> reader(text, length, builder);
        if (reader.Read(result)) {
            if (error) *error = json_tokener_success;
            if (offset) *offset = int32_t(std::min<size_t>(reader.Position(), INT32_MAX));
            return true;
        }
        // The plain reader drops nothing when it refuses, so the builder is reset before the
        // machine makes its calls from the beginning.
        builder->Reset();
    }
    return Json_ParseLenient(text, builder, result, error, offset);
}

bool Json_ParseLenient(const char* text, JsonBuilder* builder, JsonBuilder::Value* result, json_tokener_error* error,
                       int32_t* offset)
{
    Tokener tokener(builder);
    // Null text is read as empty text, which fails with an unexpected end of data at offset 0.
    return tokener.Parse(text ? text : "", result, error, offset);
}

// The caller owns the returned tree and releases it with json_object_put. Null comes back both on
// failure and for the text "null", so a caller that must tell them apart has to look at the error
// code.
json_object* json_tokener_parse(const char* text, json_tokener_error* error, int32_t* offset)
{
    TreeBuilder builder;
    JsonBuilder::Value tree = 0;
    if (!Json_Parse(text, &builder, &tree, error, offset)) return nullptr;
    return TreeBuilder::Tree(tree);
}
