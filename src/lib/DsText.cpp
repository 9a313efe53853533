/*
 * Turns runner values into hexadecimal text and back. The writer appends bytes to m_bytes, low
 * byte first, and renders them as two digits each at the end; the reader decodes its text into
 * m_bytes at once and then consumes it through m_position. ReadVersion has to come first, because
 * the m_rules and m_legacy it sets decide how values are laid out and how many bytes a count must
 * be backed by. Failures travel up as false, and whoever holds a half-built value releases it. The
 * map's character form bypasses both classes and is parsed straight from the text.
 */
#include "lib/DsText.h"

// The original reader trusted the text: a count sized an array before anything was read, a
// string length of 0xFFFFFFFF wrapped the bounds arithmetic, and a short text was padded with
// zeros. Here every count is checked against the bytes left (each value takes at least its
// kind's four bytes, sixteen in the legacy form) before memory is asked for, and a short text
// is refused whole: padding would let a small text demand gigabytes of zeros.

#include <cstring>

#include "core/Array.h"
#include "core/CompiledServices.h"
#include "core/Convert.h"
#include "core/GC.h"
#include "core/RValue.h"
#include "lib/DsTableInternal.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void ReportUnsupported(const char* direction, int32_t type)
{
    DebugConsole_Printf("Attempting to %s for unsupported type %d\n", direction, type);
}

// The terminator counts as an end, which is what stops the unbounded scan in ReadCharacterField.
bool IsFieldEnd(char c)
{
    return c == '\0' || c == ',' || c == ':';
}

// A string field of the character form: one byte per digit pair (a lone last digit is ignored).
bool DecodeTextField(const char* field, size_t length, RValue* value)
{
    std::string text;
    // "4142" gives "AB", and so does "41424", whose last digit has no partner.
    for (size_t i = 0; i + 1 < length; i += 2) {
        const int high = HexValue(field[i]);
        const int low = HexValue(field[i + 1]);
        if (high < 0 || low < 0) return false;
        text.push_back(char(high * 16 + low));
    }
    // The ignored last digit must still be hexadecimal: "414" reads as "A", while "41G" is
    // refused.
    if (length % 2 != 0 && HexValue(field[length - 1]) < 0) return false;
    // Just the pointer is passed, so a decoded 00 byte ends the string: "410042" gives "A".
    RValue_MakeString(value, text.c_str());
    return true;
}

// A real field: the double's bit pattern from the most significant byte down; missing low bytes
// are 0 and digit pairs beyond the eighth are ignored.
bool DecodeRealField(const char* field, size_t length, RValue* value)
{
    uint64_t bits = 0;
    int bytes = 0;
    // Checks the whole field first, so a bad character is refused even among the digits that the
    // loop below never uses.
    for (size_t i = 0; i < length; ++i)
        if (HexValue(field[i]) < 0) return false;
    for (size_t i = 0; i + 1 < length && bytes < 8; i += 2, ++bytes)
        bits = (bits << 8) | uint64_t(HexValue(field[i]) * 16 + HexValue(field[i + 1]));
    // "3FF0" leaves bits at 0x3FF0 after two bytes; shifting by 48 gives 0x3FF0000000000000, which
    // is 1.0. An empty field skips the shift, which would be by 64 and undefined, and reads as
    // 0.0.
    if (bytes > 0 && bytes < 8) bits <<= 8 * (8 - bytes);
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    RValue_MakeReal(value, d);
    return true;
}

// Reads one field from text + *at up to its end and decodes it.
bool ReadCharacterField(const char* text, size_t* at, bool isString, RValue* value)
{
    // On return *at rests on the character that ended the field, so the caller can tell the end of
    // the text from a separator and must step over the latter itself.
    const size_t begin = *at;
    while (!IsFieldEnd(text[*at])) ++*at;
    return isString ? DecodeTextField(text + begin, *at - begin, value)
                    : DecodeRealField(text + begin, *at - begin, value);
}

void ReleaseAll(std::vector<RValue>* values)
{
    // Each value is freed before the elements are dropped, so a refused text does not leak the
    // strings already decoded.
    for (RValue& value : *values) RValue_Free(&value);
    values->clear();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void CDsTextWriter::WriteInteger(int32_t value)
{
    // Going through unsigned keeps the shifts well defined for negatives. 258 becomes the bytes 02
    // 01 00 00, and -1 becomes four FF bytes.
    const auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(bits >> (8 * i)));
}

void CDsTextWriter::WriteLong(int64_t value)
{
    const auto bits = uint64_t(value);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(uint8_t(bits >> (8 * i)));
}

void CDsTextWriter::WriteReal(double value)
{
    // The bit pattern goes out low byte first, so 1.0 ends up as "000000000000F03F", the reverse
    // of the byte order in the map's character form.
    int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLong(bits);
}

void CDsTextWriter::WriteString(const char* text)
{
    // A null text is written as an empty string: length 0 and no bytes. The length counts bytes,
    // and no terminator is written.
    const size_t length = text ? std::strlen(text) : 0;
    WriteInteger(int32_t(length));
    m_bytes.insert(m_bytes.end(), text, text + length);
}

void CDsTextWriter::WriteValue(const RValue* value)
{
    WriteValueAt(value, 0);
}

void CDsTextWriter::WriteValueAt(const RValue* value, int32_t depth)
{
    const RValueKind kind = value->Kind();
    if (kind == VALUE_ARRAY && value->AsArray()) {
        const RefDynamicArrayOfRValue* array = value->AsArray();
        // The same limit as in ReadValueAt, with the outermost value at depth 0, so nesting that
        // is written here is also accepted on reading.
        bool open = depth >= DS_TEXT_MAX_DEPTH;
        // m_arrays holds just the arrays that enclose this value. An array that appears twice side
        // by side is therefore not recursive and is written out in full both times.
        for (const void* outer : m_arrays) open = open || outer == array;
        if (open) {
            // An array inside itself would be written for ever; the reader would refuse what is
            // too deep anyway.
            DebugConsole_Printf("Attempting to WriteValue for a recursive or too deeply nested array\n");
            // Undefined has no payload, so this one word is a complete value and the enclosing
            // array's count still matches its elements.
            WriteInteger(VALUE_UNDEFINED);
            return;
        }
        WriteInteger(VALUE_ARRAY);
        WriteInteger(array->m_length);
        // Must be pushed before the elements are written and popped after them, or an array that
        // contains itself would go unnoticed.
        m_arrays.push_back(array);
        for (int32_t i = 0; i < array->m_length; ++i) WriteValueAt(&array->m_items[i], depth + 1);
        m_arrays.pop_back();
        return;
    }
    WriteInteger(int32_t(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        WriteReal(value->AsReal());
        break;
    case VALUE_STRING:
        WriteString(Convert_StringText(value));
        break;
    case VALUE_ARRAY: // a null array
        // With a count of 0 it reads back as an empty array, not as a null one.
        WriteInteger(0);
        break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        WriteLong(value->RawPayload()); // the eight payload bytes of any of the three
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        WriteInteger(value->AsInt32());
        break;
    default:
        // The kind word is already out and no payload follows. ReadValueAt likewise consumes
        // nothing more for such a kind, so the values after it stay aligned.
        ReportUnsupported("WriteValue", int32_t(kind));
        break;
    }
}

std::string CDsTextWriter::ToHexString() const
{
    std::string text;
    text.reserve(m_bytes.size() * 2);
    for (uint8_t byte : m_bytes) {
        // High digit first, as the reader's constructor expects: the byte 0x4B becomes "4B".
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 15]);
    }
    return text;
}

void CDsTextWriter::ToResult(RValue* result) const
{
    RValue_MakeString(result, ToHexString().c_str());
}

// ---------------------------------------------------------------------------------------------
// Reading

CDsTextReader::CDsTextReader(const char* hexText)
{
    // A null text leaves no bytes, so ReadVersion then fails like any other short read.
    if (!hexText) return;
    m_bytes.reserve(std::strlen(hexText) / 2);
    for (const char* p = hexText; p[0] != '\0' && p[1] != '\0'; p += 2) {
        const int high = HexValue(p[0]);
        const int low = HexValue(p[1]);
        // The bytes decoded before a bad character are kept; the cut shows up later, when a read
        // asks for more than remains.
        if (high < 0 || low < 0) break;
        m_bytes.push_back(uint8_t(high * 16 + low));
    }
}

bool CDsTextReader::ReadVersion(DsTextKind kind, bool legacy)
{
    int32_t version = 0;
    if (!ReadInteger(&version)) return false;
    // A kind of value 4 accepts 401 to 403, and 403 sets m_rules to 3. The ranges of different
    // kinds do not overlap, so a text written for another kind is refused here.
    if (version < kind * 100 + 1 || version > kind * 100 + 3) return false;
    m_rules = version % 100;
    m_legacy = legacy;
    return true;
}

bool CDsTextReader::ReadBytes(void* out, size_t n)
{
    // Comparing with what remains, instead of adding n to the position, cannot wrap for a huge n.
    // A refused read leaves the position where it was.
    if (n > Remaining()) return false;
    std::memcpy(out, m_bytes.data() + m_position, n);
    m_position += n;
    return true;
}

bool CDsTextReader::ReadInteger(int32_t* value)
{
    uint8_t b[4];
    if (!ReadBytes(b, sizeof b)) return false;
    *value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool CDsTextReader::ReadLong(int64_t* value)
{
    uint8_t b[8];
    if (!ReadBytes(b, sizeof b)) return false;
    uint64_t bits = 0;
    // Starts at the last byte because every step shifts the earlier ones up, which undoes
    // WriteLong's low-byte-first order.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    *value = int64_t(bits);
    return true;
}

bool CDsTextReader::ReadReal(double* value)
{
    int64_t bits = 0;
    if (!ReadLong(&bits)) return false;
    std::memcpy(value, &bits, sizeof *value);
    return true;
}

bool CDsTextReader::ReadCount(int32_t* count, size_t itemBytes)
{
    if (!ReadInteger(count)) return false;
    // The sign is tested before the cast, which would turn a negative count into a huge one. With
    // 20 bytes left and 4 per item, a count of 5 passes and 6 (24 bytes) is refused.
    return *count >= 0 && uint64_t(*count) * itemBytes <= Remaining();
}

bool CDsTextReader::ReadValueCount(int32_t* count)
{
    return ReadCount(count, MinValueBytes());
}

bool CDsTextReader::ReadString(std::string* text)
{
    int32_t length = 0;
    // At one byte per item the length is known to fit, so the copy and the advance below stay
    // inside m_bytes.
    if (!ReadCount(&length, 1)) return false;
    text->assign(reinterpret_cast<const char*>(m_bytes.data() + m_position), size_t(length));
    m_position += size_t(length);
    return true;
}

size_t CDsTextReader::MinValueBytes() const
{
    // The kind; in the legacy form also the real and the string's length.
    return m_legacy ? 16 : 4;
}

bool CDsTextReader::ReadValue(RValue* value)
{
    return ReadValueAt(value, 0);
}

// On success the caller owns the block. A count of 0 succeeds with a null block, so the return
// value, not the pointer, tells success from failure.
bool CDsTextReader::ReadValues(int32_t count, RValue** values)
{
    *values = nullptr;
    if (count == 0) return true;
    auto* block = static_cast<RValue*>(DsMemory_Alloc(sizeof(RValue) * size_t(count)));
    if (!block) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadValue(&block[i])) continue;
        // Slot i is included because a failed ReadValue can leave a partly filled array in it; the
        // slots after it were never read.
        DsValues_Release(block, 0, i + 1);
        MemoryManager::Free(block);
        return false;
    }
    *values = block;
    return true;
}

bool CDsTextReader::ReadValueAt(RValue* value, int32_t depth)
{
    // The value is undefined before anything is read, so every early return leaves something that
    // can be freed.
    RValue_Free(value);
    RValue_MakeUndefined(value);
    int32_t type = 0;
    if (!ReadInteger(&type)) return false;
    if (m_legacy) {
        // Every value is a kind, a real and a text; only the text counts.
        double ignored = 0.0;
        std::string text;
        if (!ReadReal(&ignored) || !ReadString(&text)) return false;
        RValue_MakeString(value, text.c_str());
        return true;
    }
    // The oldest version gives every kind but real, string and array no payload.
    if (m_rules == 1 && type != VALUE_REAL && type != VALUE_STRING && type != VALUE_ARRAY) return true;
    switch (type) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = 0.0;
        if (!ReadReal(&d)) return false;
        RValue_MakeReal(value, d);
        // A bool carries its number as a real, so only the kind word has to change.
        value->kind = uint32_t(type);
        return true;
    }
    case VALUE_STRING: {
        std::string text;
        if (!ReadString(&text)) return false;
        RValue_MakeString(value, text.c_str());
        return true;
    }
    case VALUE_ARRAY: {
        // Tested before recursing, so a text of endlessly nested arrays cannot exhaust the stack.
        if (depth >= DS_TEXT_MAX_DEPTH) return false;
        int32_t n = 0;
        // Version 3 stores one count and then the elements, and rows are simply arrays within an
        // array. The older versions store a row count, then each row as its own count and values.
        if (m_rules == 3) return ReadValueCount(&n) && ReadArray(value, n, depth);
        // Four bytes per row, since even an empty row has its count word.
        if (!ReadCount(&n, 4)) return false;
        // Version 2 reads a single row as a flat array: the counts 1, 3 and three values give [a,
        // b, c]. Version 1 makes [[a, b, c]] of the same words.
        if (m_rules == 2 && n == 1) {
            int32_t m = 0;
            return ReadValueCount(&m) && ReadArray(value, m, depth);
        }
        return ReadRows(value, n, depth);
    }
    default:
        break;
    }
    switch (type) {
    case VALUE_PTR: {
        int64_t bits = 0;
        if (!ReadLong(&bits)) return false;
        RValue_MakePtr(value, reinterpret_cast<void*>(bits));
        return true;
    }
    case VALUE_INT64:
    case VALUE_REF: {
        int64_t bits = 0;
        if (!ReadLong(&bits)) return false;
        RValue_MakeInt64(value, bits);
        // The eight bytes are stored as an int64 first; the kind word then turns them into a
        // reference where the text says so.
        value->kind = uint32_t(type);
        return true;
    }
    case VALUE_UNDEFINED:
        return true;
    case VALUE_INT32: {
        int32_t n = 0;
        if (!ReadInteger(&n)) return false;
        RValue_MakeInt32(value, n);
        return true;
    }
    default:
        // The value stays undefined and reading goes on right after the kind word.
        ReportUnsupported("ReadValue", type);
        return true;
    }
}

bool CDsTextReader::ReadArray(RValue* value, int32_t count, int32_t depth)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    // The value holds the array before any element is read, so after a failure the caller's free
    // releases whatever was filled in.
    RValue_MakeArray(value, array);
    if (count == 0) return true;
    if (!Array_Grow(array, count)) return false;
    RValue element;
    RValue_MakeUndefined(&element);
    for (int32_t i = 0; i < count; ++i) {
        const bool read = ReadValueAt(&element, depth + 1);
        {
            // The scope makes this array the collector's parent for the store alone; the read
            // above may recurse and open scopes for inner arrays.
            GCParentScope parent(array);
            RValue_Assign(&array->m_items[i], &element);
        }
        // The array has its own copy by now, so the temporary is released each round, the failing
        // one included.
        RValue_Free(&element);
        RValue_MakeUndefined(&element);
        if (!read) return false;
    }
    return true;
}

bool CDsTextReader::ReadRows(RValue* value, int32_t rows, int32_t depth)
{
    // A count of 0 just creates the outer array. From there the counts and values 2; 1, a; 2, b, c
    // give [[a], [b, c]].
    if (!ReadArray(value, 0, depth)) return false;
    if (rows == 0) return true;
    RefDynamicArrayOfRValue* outer = value->AsArray();
    if (!Array_Grow(outer, rows)) return false;
    RValue row;
    RValue_MakeUndefined(&row);
    for (int32_t r = 0; r < rows; ++r) {
        int32_t m = 0;
        // A row is itself an array one level down, so it meets the same depth limit as an array
        // read by ReadValueAt.
        bool read = depth + 1 < DS_TEXT_MAX_DEPTH && ReadValueCount(&m);
        if (read) read = ReadArray(&row, m, depth + 1);
        {
            GCParentScope parent(outer);
            RValue_Assign(&outer->m_items[r], &row);
        }
        RValue_Free(&row);
        RValue_MakeUndefined(&row);
        if (!read) return false;
    }
    return true;
}

void DsText_ReportMalformed()
{
    DebugConsole_Printf("Data structure text is truncated or malformed: nothing was read\n");
}

// ---------------------------------------------------------------------------------------------
// The map's character form

bool DsText_ReadMapCharacters(const char* text, std::vector<RValue>* entries)
{
    entries->clear();
    size_t at = 0;
    for (;;) {
        const char flag = text[at];
        // Bit 0 of the flag says that the key is a string, bit 1 that the value is. "1:61,3FF0"
        // yields the key "a" and the value 1.0. An empty text has no flag and is refused.
        if (flag < '0' || flag > '3') break;
        ++at;
        if (text[at] == '\0') break;
        ++at; // ':' in the first entry, anything in later ones
        RValue key;
        RValue value;
        RValue_MakeUndefined(&key);
        RValue_MakeUndefined(&value);
        if (!ReadCharacterField(text, &at, (flag - '0') & 1, &key)) break;
        // Entered before the value is read, so ReleaseAll also frees the key when its value turns
        // out to be bad.
        entries->push_back(key);
        if (text[at] == '\0') break; // a key without a value
        ++at;
        if (!ReadCharacterField(text, &at, (flag - '0') & 2, &value)) break;
        entries->push_back(value);
        // The text may end right after a value or after one more separator. The first test keeps
        // the second from looking past the terminator.
        if (text[at] == '\0' || text[at + 1] == '\0') return true;
        ++at;
    }
    // Every break above lands here: one bad entry discards all the earlier ones, and the caller
    // never sees half a map.
    ReleaseAll(entries);
    return false;
}

std::string DsText_WriteValueRun(DsTextKind kind, const RValue* values, int32_t count)
{
    CDsTextWriter writer;
    // ReadVersion and ReadValueCount consume these two words in the same order.
    writer.WriteInteger(DsText_CurrentVersion(kind));
    writer.WriteInteger(count);
    for (int32_t i = 0; i < count; ++i) writer.WriteValue(&values[i]);
    return writer.ToHexString();
}

bool DsText_ReadValueRun(const char* text, bool legacy, DsTextKind kind, RValue** values, int32_t* count)
{
    CDsTextReader reader(text);
    // A wrong version fails without a message and leaves both outputs untouched, whereas a later
    // failure is reported and may already have changed *count. The outputs mean something only
    // after true.
    if (!reader.ReadVersion(kind, legacy)) return false;
    if (!reader.ReadValueCount(count) || !reader.ReadValues(*count, values)) {
        DsText_ReportMalformed();
        return false;
    }
    return true;
}
