// The controller type table's loader (__input_load_type_csv): raw type names by vendor-product key.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_load_type_csv(_filename) {
//  2     var _t = get_timer();
//  3     __input_trace("Loading controller type CSV from \"", _filename, "\"");
//  4     var _string = <the text of buffer_load(_filename) as buffer_text, the buffer deleted>;
//  5     var _type_csv_array = __input_csv_to_array(_string, ",", "\"");
//  6     var _count = 0;
//  7     var _y = 0;
//  8     repeat(array_length(_type_csv_array)) {
//  9         var _row_array = _type_csv_array[_y++];
// 10         var _raw_type = _row_array[0];
// 11         var _x = 1;
// 12         repeat(array_length(_row_array) - 1) {
// 13             var _key = _row_array[_x++];
// 14             if (string_copy(_key, 1, 2) == "@@") { __input_trace("Warning! Skipping controller type key ", _key); continue; }
// 15             variable_struct_set(global.__input_raw_type_dictionary, _key, _raw_type);
// 16             ++_count;
// 17         }
// 18     }
// 19     __input_trace(_count, " controller type definitions found");
// 20     __input_trace("Loaded in ", (get_timer() - _t) / 1000, "ms");
// 21     return true;
// 22 }
TWL_SCRIPT(__input_load_type_csv)
{
    const Value filename = frame.Arg(0);
    frame.Line(2);
    const Value t = Call(f_get_timer, self, other);
    frame.Line(3);
    ReportTrace(self, other, kLoadingTypeCsvFrom, filename, kQuote);
    frame.Line(4);
    const Value text = IncludedFileText(self, other, filename);
    frame.Line(5);
    const Value rows = Call(twl_Script___input_csv_to_array, self, other, text, ","_s, kQuote);
    frame.Line(6);
    Value count = Real(0);
    const Value dictionary = GetGlobal(n___input_raw_type_dictionary);
    frame.Line(8);
    const int32_t rowCount = Call(f_array_length, self, other, rows).ToInt32();
    for (int32_t y = 0; y < rowCount; ++y) {
        frame.Line(9);
        const Value row = rows.At(y);
        frame.Line(10);
        const Value rawType = row.At(0);
        frame.Line(12);
        const int32_t cellCount = Call(f_array_length, self, other, row).ToInt32();
        for (int32_t x = 1; x < cellCount; ++x) {
            frame.Line(13);
            const Value key = row.At(x);
            frame.Line(14);
            if (RefusedName(self, other, key)) {
                ReportTrace(self, other, kSkippingTypeKey, key);
                continue;
            }
            frame.Line(15);
            Call(f_variable_struct_set, self, other, dictionary, key, rawType);
            frame.Line(16);
            count += Real(1);
        }
    }
    frame.Line(19);
    ReportTrace(self, other, count, kTypeDefinitionsFound);
    frame.Line(20);
    ReportTrace(self, other, kLoadedIn, (Call(f_get_timer, self, other) - t) / Real(1000), kMs);
    frame.Line(21);
    return Bool(true);
}
