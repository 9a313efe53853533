#pragma once
// The plain reading of JSON text, for the parser and for builders that call it directly: a
// template over the builder, so that a builder of a final class has its calls made directly.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Assert.h"
#include "lib/JsonChars.h"
#include "lib/JsonTokener.h"

// The plain-JSON reading: recursive descent over the same characters, making the same builder
// calls in the same order as the state machine does for such text, and refusing (false) the
// moment the text leaves that ground. Every step below is the state machine's for the same
// character; where the machine would accept something more (or fail), this reader refuses.
// The text ends in its terminator, which no scan below passes, so scans need no bound of their
// own; the position never goes past the terminator before a refusal.
template <class Builder>
class JsonPlainReader {
public:
    JsonPlainReader(const char* text, size_t length, Builder* builder)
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
    uint8_t ClassAt(size_t pos) const { return kJsonByteClasses[static_cast<unsigned char>(m_text[pos])]; }
    void SkipSpace()
    {
        TWL_ASSERT(m_pos <= m_length, "the reading stays inside the text");
        while (ClassAt(m_pos) & kJsonSpace) ++m_pos;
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
        for (uint8_t bits; (bits = ClassAt(m_pos)) & kJsonNumberChar; ++m_pos) seen |= bits;
        const bool isDouble = (seen & kJsonDoubleMark) != 0;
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
                while (ClassAt(m_pos) & kJsonPlainTextByte) ++m_pos;
                const auto b = static_cast<unsigned char>(m_text[m_pos]);
                if (b == 0) break; // the terminator
                size_t step = 1;
                uint32_t c = b;
                if (b >= 0x80) c = JsonChar_DecodeAt(m_text, m_pos, m_length, &step);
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
            const char plain = JsonChar_EscapedByte(c);
            if (plain == 0) return false;
            FlushPendingSurrogate();
            m_scratch.push_back(plain);
            return true;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = JsonChar_HexValue(uint32_t(Peek()));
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
    Builder* m_builder;
    std::string m_scratch;
    // The scratch text's first zero byte: the source has none before its end, so only an
    // escaped one (\u0000) puts one there.
    size_t m_firstZero = std::string::npos;
    std::vector<std::string> m_names; // the member name being read, by depth
    uint32_t m_pendingHigh = 0;
};
