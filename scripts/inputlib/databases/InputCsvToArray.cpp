// The library's CSV reader (__input_csv_to_array): a text's rows of cells, cut out of one
// temporary buffer.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_csv_to_array(_csv_string, _cell_delimiter = ",", _string_delimiter = "\"") {
//  2     var _cell_delimiter_ord = ord(_cell_delimiter);
//  3     var _string_delimiter_ord = ord(_string_delimiter);
//  4     var _size = string_byte_length(_csv_string) + 1;
//  5     var _buffer = buffer_create(_size, buffer_fixed, 1);
//  6     buffer_write(_buffer, buffer_text, _csv_string);
//  7     buffer_seek(_buffer, buffer_seek_start, 0);
//  8     var _root_array = <the buffer's _size bytes split into rows of cells at _cell_delimiter_ord and line breaks, _string_delimiter_ord quoting>;
//  9     buffer_delete(_buffer);
// 10     return _root_array;
// 11 }
TWL_SCRIPT(__input_csv_to_array)
{
    const Value csvString = frame.Arg(0);
    Value cellDelimiter = frame.Arg(1);
    if (cellDelimiter.IsUndefined()) cellDelimiter = ","_s;
    Value stringDelimiter = frame.Arg(2);
    if (stringDelimiter.IsUndefined()) stringDelimiter = kQuote;
    frame.Line(2);
    const int32_t cellDelimiterOrd = Call(f_ord, self, other, cellDelimiter).ToInt32();
    frame.Line(3);
    const int32_t stringDelimiterOrd = Call(f_ord, self, other, stringDelimiter).ToInt32();
    frame.Line(4);
    const Value size = Call(f_string_byte_length, self, other, csvString) + Real(1);
    frame.Line(5);
    const Value buffer = Call(f_buffer_create, self, other, size, Real(buffer_fixed), Real(1));
    frame.Line(6);
    Call(f_buffer_write, self, other, buffer, Real(buffer_text), csvString);
    frame.Line(7);
    Call(f_buffer_seek, self, other, buffer, Real(buffer_seek_start), Real(0));
    frame.Line(8);
    const Value rootArray = DelimitedRows(self, other, buffer, size.ToInt32(), cellDelimiterOrd, stringDelimiterOrd,
                                          stringDelimiter);
    frame.Line(9);
    Call(f_buffer_delete, self, other, buffer);
    frame.Line(10);
    return rootArray;
}
