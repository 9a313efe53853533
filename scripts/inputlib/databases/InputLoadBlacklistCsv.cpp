// The controller blacklist's loader (__input_load_blacklist_csv): per system, the GUIDs and
// vendor-product keys to ignore and the description substrings.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_load_blacklist_csv(_filename) {
//  2     var _t = get_timer();
//  3     __input_trace("Loading controller blacklist CSV from \"", _filename, "\"");
//  4     var _string = <the text of buffer_load(_filename) as buffer_text, the buffer deleted>;
//  5     var _blacklist_csv_array = __input_csv_to_array(_string, ",", "\"");
//  6     var _count = 0;
//  7     var _y = 0;
//  8     repeat(array_length(_blacklist_csv_array)) {
//  9         var _row_array = _blacklist_csv_array[_y++];
// 10         if (array_length(_row_array) < 2) { __input_trace("Warning! Blacklist row ", _row_array, " has fewer than two cells"); continue; }
// 11         var _os   = string_lower(_row_array[0]);
// 12         var _type = string_lower(_row_array[1]);
// 13         if ((string_copy(_os, 1, 2) == "@@") || (string_copy(_type, 1, 2) == "@@")) { __input_trace("Warning! Skipping controller blacklist row ", _row_array); continue; }
// 14         var _os_struct = variable_struct_get(global.__input_blacklist_dictionary, _os);
// 15         if (!is_struct(_os_struct)) { _os_struct = {}; variable_struct_set(global.__input_blacklist_dictionary, _os, _os_struct); }
// 16         var _x = 2;
// 17         if (_type == "description contains") {
// 18             var _list = variable_struct_get(_os_struct, _type);
// 19             if (!is_array(_list)) { _list = []; variable_struct_set(_os_struct, _type, _list); }
// 20             repeat(array_length(_row_array) - 2) { array_push(_list, _row_array[_x++]); ++_count; }
// 21         } else {
// 22             var _set = variable_struct_get(_os_struct, _type);
// 23             if (!is_struct(_set)) { _set = {}; variable_struct_set(_os_struct, _type, _set); }
// 24             repeat(array_length(_row_array) - 2) {
// 25                 var _entry = _row_array[_x++];
// 26                 if (string_copy(_entry, 1, 2) == "@@") { __input_trace("Warning! Skipping controller blacklist row ", _row_array); continue; }
// 27                 variable_struct_set(_set, _entry, true);
// 28                 ++_count;
// 29             }
// 30         }
// 31     }
// 32     __input_trace(_count, " controller blacklist definitions found");
// 33     __input_trace("Loaded in ", (get_timer() - _t) / 1000, "ms");
// 34     return true;
// 35 }
TWL_SCRIPT(__input_load_blacklist_csv)
{
    const Value filename = frame.Arg(0);
    frame.Line(2);
    const Value t = Call(f_get_timer, self, other);
    frame.Line(3);
    ReportTrace(self, other, kLoadingBlacklistCsvFrom, filename, kQuote);
    frame.Line(4);
    const Value text = IncludedFileText(self, other, filename);
    frame.Line(5);
    const Value rows = Call(twl_Script___input_csv_to_array, self, other, text, ","_s, kQuote);
    frame.Line(6);
    Value count = Real(0);
    const Value dictionary = GetGlobal(n___input_blacklist_dictionary);
    frame.Line(8);
    const int32_t rowCount = Call(f_array_length, self, other, rows).ToInt32();
    for (int32_t y = 0; y < rowCount; ++y) {
        frame.Line(9);
        const Value row = rows.At(y);
        frame.Line(10);
        const int32_t cellCount = Call(f_array_length, self, other, row).ToInt32();
        if (cellCount < 2) {
            ReportTrace(self, other, kBlacklistRow, row, kFewerThanTwoCells);
            continue;
        }
        frame.Line(11);
        const Value os = Call(f_string_lower, self, other, row.At(0));
        frame.Line(12);
        const Value type = Call(f_string_lower, self, other, row.At(1));
        frame.Line(13);
        if (RefusedName(self, other, os) || RefusedName(self, other, type)) {
            ReportTrace(self, other, kSkippingBlacklistRow, row);
            continue;
        }
        frame.Line(14);
        Value osStruct = Call(f_variable_struct_get, self, other, dictionary, os);
        frame.Line(15);
        if (!Call(f_is_struct, self, other, osStruct)) {
            osStruct = Struct({});
            Call(f_variable_struct_set, self, other, dictionary, os, osStruct);
        }
        frame.Line(17);
        if (type == kDescriptionContains) {
            frame.Line(18);
            Value list = Call(f_variable_struct_get, self, other, osStruct, type);
            frame.Line(19);
            if (!Call(f_is_array, self, other, list)) {
                list = Call(f_array_create, self, other, Real(0));
                Call(f_variable_struct_set, self, other, osStruct, type, list);
            }
            frame.Line(20);
            for (int32_t x = 2; x < cellCount; ++x) {
                Call(f_array_push, self, other, list, row.At(x));
                count += Real(1);
            }
        } else {
            frame.Line(22);
            Value set = Call(f_variable_struct_get, self, other, osStruct, type);
            frame.Line(23);
            if (!Call(f_is_struct, self, other, set)) {
                set = Struct({});
                Call(f_variable_struct_set, self, other, osStruct, type, set);
            }
            for (int32_t x = 2; x < cellCount; ++x) {
                frame.Line(25);
                const Value entry = row.At(x);
                frame.Line(26);
                if (RefusedName(self, other, entry)) {
                    ReportTrace(self, other, kSkippingBlacklistRow, row);
                    continue;
                }
                frame.Line(27);
                Call(f_variable_struct_set, self, other, set, entry, Bool(true));
                frame.Line(28);
                count += Real(1);
            }
        }
    }
    frame.Line(32);
    ReportTrace(self, other, count, kBlacklistDefinitionsFound);
    frame.Line(33);
    ReportTrace(self, other, kLoadedIn, (Call(f_get_timer, self, other) - t) / Real(1000), kMs);
    frame.Line(34);
    return Bool(true);
}
