#pragma once
// The text form of the data structures: a little-endian byte stream shown as hexadecimal digits,
// the value coder of its three versions and of the legacy form, and the map's character form.
//
// Readers check every count and length against the bytes left before anything is allocated,
// and a container takes what was read only once the whole text has been read: a text that ends
// early or promises more than it holds changes nothing (a map has been emptied already, as
// every map read does first).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RValue;

// The first digit of each kind's versions; every kind writes its x03 version and reads x01 to x03.
enum DsTextKind : int32_t {
    DS_TEXT_STACK = 1,
    DS_TEXT_QUEUE = 2,
    DS_TEXT_LIST = 3,
    DS_TEXT_MAP = 4,
    DS_TEXT_PRIORITY = 5,
    DS_TEXT_GRID = 6,
};

constexpr int32_t DsText_CurrentVersion(DsTextKind kind)
{
    return kind * 100 + 3;
}

// Nested arrays deeper than this are not written (undefined stands in) and not read (the text
// is refused), so neither side can exhaust the stack.
constexpr int32_t DS_TEXT_MAX_DEPTH = 256;

class CDsTextWriter {
public:
    void WriteInteger(int32_t value);
    void WriteReal(double value);
    void WriteLong(int64_t value);
    // n = 0 for null text.
    void WriteString(const char* text);
    // The current version's coding: the kind, then its payload. An unsupported kind is written
    // without payload and reported on the debug console.
    void WriteValue(const RValue* value);

    // Two upper-case hexadecimal digits per byte, high nibble first.
    std::string ToHexString() const;
    // result (already released and free to overwrite) becomes the text as a string.
    void ToResult(RValue* result) const;

private:
    void WriteValueAt(const RValue* value, int32_t depth);

    std::vector<uint8_t> m_bytes;
    std::vector<const void*> m_arrays; // the arrays being written, outermost first
};

class CDsTextReader {
public:
    // Pairs of hexadecimal digits in either case, up to the first pair that is not one.
    explicit CDsTextReader(const char* hexText);

    // Reads the version and takes the value rules it names: true for kind * 100 + 1..3.
    bool ReadVersion(DsTextKind kind, bool legacy);

    bool ReadInteger(int32_t* value);
    bool ReadReal(double* value);
    bool ReadLong(int64_t* value);
    // A count of items that take at least itemBytes each: false unless the bytes left can hold
    // that many.
    bool ReadCount(int32_t* count, size_t itemBytes);
    // A count of values coded by the current rules.
    bool ReadValueCount(int32_t* count);
    // value (which must hold a valid value) is released, then receives the value read; false
    // (value undefined) when the text ends early or is malformed.
    bool ReadValue(RValue* value);
    // count new values in a new zero-filled block (null for 0); false, with nothing left
    // allocated, when any of them cannot be read.
    bool ReadValues(int32_t count, RValue** values);

    size_t Remaining() const { return m_bytes.size() - m_position; }

private:
    bool ReadBytes(void* out, size_t n);
    bool ReadString(std::string* text);
    bool ReadValueAt(RValue* value, int32_t depth);
    bool ReadArray(RValue* value, int32_t count, int32_t depth);
    bool ReadRows(RValue* value, int32_t rows, int32_t depth);
    size_t MinValueBytes() const;

    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
    int32_t m_rules = 3; // the version's last digit: 1, 2 or 3
    bool m_legacy = false;
};

// Prints the debug line of a text that was refused because it is truncated or malformed.
void DsText_ReportMalformed();

// The text of a plain run of values (lists and stacks): version, count, the values.
std::string DsText_WriteValueRun(DsTextKind kind, const RValue* values, int32_t count);
// Reads such a text into a new block of count values (null for 0). False, with nothing
// allocated, for another kind or version, or (reported) a malformed text.
bool DsText_ReadValueRun(const char* text, bool legacy, DsTextKind kind, RValue** values, int32_t* count);

// The map's character form (a text whose second character is ':'): each entry's key and value,
// alternating, in text order. False (and nothing in entries) when the text is malformed.
// The caller owns the values.
bool DsText_ReadMapCharacters(const char* text, std::vector<RValue>* entries);
