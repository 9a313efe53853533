// The walk both database readers run over the bytes of a buffer (rows of cells, each cell cut out
// of the buffer by one string read), the included file's text the CSV loaders read, and the test
// of the member names the runtime refuses.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;

namespace inputlib {

bool RefusedName(PTObjectBase* self, PTObjectBase* other, const Value& name)
{
    return Call(f_string_copy, self, other, name, Real(1), Real(2)) == kRefusedPrefix;
}

Value IncludedFileText(PTObjectBase* self, PTObjectBase* other, const Value& filename)
{
    const Value buffer = Call(f_buffer_load, self, other, filename);
    // The runtime refuses any read of an empty buffer; an empty file holds the empty text.
    const Value text = Call(f_buffer_get_size, self, other, buffer) > Real(0)
                           ? Call(f_buffer_read, self, other, buffer, Real(buffer_text))
                           : ""_s;
    Call(f_buffer_delete, self, other, buffer);
    return text;
}

Value DelimitedRows(PTObjectBase* self, PTObjectBase* other, const Value& buffer, int32_t size, int32_t cellCode,
                    int32_t quoteCode, const Value& quote)
{
    const Value doubledQuote = quote + quote;
    const int32_t index = buffer.ToInt32();
    Value rows = Call(f_array_create, self, other, Real(0));
    Value row = Undefined();
    bool newline = false;
    bool read = false;
    bool inQuotes = false;
    bool quotedCell = false;
    int32_t cellStart = 0;
    // The byte before the current one; -1 stands for none, which equals no delimiter.
    int32_t previous = -1;
    for (int32_t p = 0; p < size; ++p) {
        const int32_t b = BufferReadByte_Fast(index).ToInt32();
        if (p > 0) previous = BufferPeekByte_Fast(index, p - 1).ToInt32();
        const bool previousBreaks = previous == kLineFeedCode || previous == kCarriageReturnCode;
        if (b == quoteCode) {
            inQuotes = !inQuotes;
            if (inQuotes) quotedCell = true;
            continue;
        }
        if (b == 0) {
            if (inQuotes) quotedCell = true;
            inQuotes = false;
            if (previous != cellCode && !previousBreaks) read = true;
        }
        if (inQuotes) continue;
        if (b == kLineFeedCode || b == kCarriageReturnCode) {
            if (!previousBreaks) {
                newline = true;
                if (previous != cellCode)
                    read = true;
                else
                    ++cellStart;
            } else {
                ++cellStart;
            }
        }
        if (read || b == cellCode) {
            read = false;
            const Value terminator = BufferPeekByte_Fast(index, p);
            BufferPokeByte_Fast(index, p, Real(0));
            Call(f_buffer_seek, self, other, buffer, Real(buffer_seek_start), Real(cellStart));
            Value text = Call(f_buffer_read, self, other, buffer, Real(buffer_string));
            BufferPokeByte_Fast(index, p, terminator);
            if (quotedCell) {
                const Value length = Call(f_string_byte_length, self, other, text);
                if (Call(f_string_byte_at, self, other, text, Real(1)) == Real(quoteCode) &&
                    Call(f_string_byte_at, self, other, text, length) == Real(quoteCode))
                    text = Call(f_string_copy, self, other, text, Real(2),
                                Call(f_string_length, self, other, text) - Real(2));
            }
            text = Call(f_string_replace_all, self, other, text, doubledQuote, quote);
            if (row.IsUndefined()) {
                row = Call(f_array_create, self, other, Real(0));
                Call(f_array_push, self, other, rows, row);
            }
            Call(f_array_push, self, other, row, text);
            quotedCell = false;
            cellStart = p + 1;
        }
        if (newline) {
            newline = false;
            row = Undefined();
        }
    }
    return rows;
}

} // namespace inputlib
