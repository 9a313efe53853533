// The SDL2 mapping database's three loaders (__input_sdl2_database_funcs): from an included file,
// from a text, and the parser of a buffer that both hand on, which files every line of this
// platform by GUID and by the vendor-product or description key of its GUID.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

struct PlatformToken {
    const Value& token;
    double osType;
};
// A line's platform cell, lower-cased, and the os_type it names.
const PlatformToken kPlatformTokens[] = {
    {"platform:windows"_s, kOsWindows}, {"platform:mac"_s, kOsMacOs},       {"platform:macos"_s, kOsMacOs},
    {"platform:macosx"_s, kOsMacOs},    {"platform:mac os"_s, kOsMacOs},    {"platform:mac os x"_s, kOsMacOs},
    {"platform:linux"_s, kOsLinux},     {"platform:android"_s, kOsAndroid}, {"platform:ios"_s, 3},
};

// The os_type of the row's last platform cell; undefined when it has none.
Value PlatformOf(PTObjectBase* self, PTObjectBase* other, const Value& row)
{
    for (int32_t c = Call(f_array_length, self, other, row).ToInt32() - 1; c >= 0; --c) {
        const Value cell = Call(f_string_lower, self, other, row.At(c));
        for (const PlatformToken& platform : kPlatformTokens)
            if (cell == platform.token) return Real(platform.osType);
    }
    return Undefined();
}

// Appends the row to the array the index holds under the key, made when there is none.
void File(PTObjectBase* self, PTObjectBase* other, const Value& index, const Value& key, const Value& row)
{
    Value rows = Call(f_variable_struct_get, self, other, index, key);
    if (!Call(f_is_array, self, other, rows)) {
        rows = Call(f_array_create, self, other, Real(0));
        Call(f_variable_struct_set, self, other, index, key, rows);
    }
    Call(f_array_push, self, other, rows, row);
}

} // namespace

//  1 function __input_load_sdl2_from_file(_filename) {
//  2     __input_trace("Loading SDL2 database from \"", _filename, "\"");
//  3     var _buffer = buffer_load(_filename);
//  4     if (_buffer < 0) {
//  5         show_message("Could not load external SDL2 database \"" + string(_filename) + "\"");
//  6         return false;
//  7     }
//  8     buffer_resize(_buffer, buffer_get_size(_buffer) + 1);
//  9     var _result = __input_load_sdl2_from_buffer(_buffer);
// 10     buffer_delete(_buffer);
// 11     return _result;
// 12 }
TWL_SCRIPT(__input_load_sdl2_from_file)
{
    const Value filename = frame.Arg(0);
    frame.Line(2);
    ReportTrace(self, other, kLoadingSdl2From, filename, kQuote);
    frame.Line(3);
    const Value buffer = Call(f_buffer_load, self, other, filename);
    frame.Line(4);
    if (buffer < Real(0)) {
        frame.Line(5);
        Call(f_show_message, self, other, kCouldNotLoadSdl2 + Call(f_string, self, other, filename) + kQuote);
        frame.Line(6);
        return Bool(false);
    }
    frame.Line(8);
    Call(f_buffer_resize, self, other, buffer, Call(f_buffer_get_size, self, other, buffer) + Real(1));
    frame.Line(9);
    const Value result = Call(twl_Script___input_load_sdl2_from_buffer, self, other, buffer);
    frame.Line(10);
    Call(f_buffer_delete, self, other, buffer);
    frame.Line(11);
    return result;
}

//  1 function __input_load_sdl2_from_string(_mapping_text) {
//  2     __input_trace("Loading SDL2 database from string \"", _mapping_text, "\"");
//  3     var _buffer = buffer_create(string_byte_length(_mapping_text) + 1, buffer_fixed, 1);
//  4     buffer_write(_buffer, buffer_string, _mapping_text);
//  5     buffer_seek(_buffer, buffer_seek_start, 0);
//  6     var _result = __input_load_sdl2_from_buffer(_buffer);
//  7     buffer_delete(_buffer);
//  8     return _result;
//  9 }
TWL_SCRIPT(__input_load_sdl2_from_string)
{
    const Value mappingText = frame.Arg(0);
    frame.Line(2);
    ReportTrace(self, other, kLoadingSdl2FromString, mappingText, kQuote);
    frame.Line(3);
    const Value buffer = Call(f_buffer_create, self, other,
                              Call(f_string_byte_length, self, other, mappingText) + Real(1), Real(buffer_fixed),
                              Real(1));
    frame.Line(4);
    Call(f_buffer_write, self, other, buffer, Real(buffer_string), mappingText);
    frame.Line(5);
    Call(f_buffer_seek, self, other, buffer, Real(buffer_seek_start), Real(0));
    frame.Line(6);
    const Value result = Call(twl_Script___input_load_sdl2_from_buffer, self, other, buffer);
    frame.Line(7);
    Call(f_buffer_delete, self, other, buffer);
    frame.Line(8);
    return result;
}

//  1 function __input_load_sdl2_from_buffer(_buffer) {
//  2     var _t = get_timer();
//  3     __input_trace("Unpacking SDL2 buffer...");
//  4     var _rows = <the buffer's bytes split into rows at "," and line breaks, "\"" quoting>;
//  5     var _definition_count = 0;
//  6     var _active_count = 0;
//  7     var _by_guid = global.__input_sdl2_database.by_guid;
//  8     var _by_vendor_product = global.__input_sdl2_database.by_vendor_product;
//  9     var _by_description = global.__input_sdl2_database.by_description;
// 10     var _i = 0;
// 11     repeat(array_length(_rows)) {
// 12         var _row = _rows[_i++];
// 13         if (!is_array(_row) || (string_pos("#", _row[0]) > 0)) continue;
// 14         ++_definition_count;
// 15         var _guid = _row[0];
// 16         var _result = __input_gamepad_guid_parse(_guid, false, true);
// 17         var _vendor_product = _result.vendor + _result.product;
// 18         var _description = _result.description;
// 19         var _platform = <the os_type of the row's last platform cell, or undefined>;
// 20         if (_platform == undefined) __input_trace("Warning! Platform not found for ", _row);
// 21         else if (_platform != <the mapping platform: Linux on this runner>) continue;
// 22         if ((string_copy(_guid, 1, 2) == "@@") || (string_copy(_vendor_product, 1, 2) == "@@") || (string_copy(_description, 1, 2) == "@@")) {
// 23             __input_trace("Warning! Skipping SDL2 definition ", _row);
// 24             continue;
// 25         }
// 26         ++_active_count;
// 27         if (_description != "") <append _row to _by_description[$ _description]>;
// 28         else if (_vendor_product != "") <append _row to _by_vendor_product[$ _vendor_product]>;
// 29         if (variable_struct_exists(_by_guid, _guid)) __input_trace("Warning! Overwriting GUID \"", _guid, "\" with ", _row, " (old=", _by_guid[$ _guid], ")");
// 30         variable_struct_set(_by_guid, _guid, _row);
// 31     }
// 32     __input_trace(_definition_count, " controller definitions found, of which ", _active_count, " are active for this platform");
// 33     __input_trace("Loaded in ", (get_timer() - _t) / 1000, "ms");
// 34     return true;
// 35 }
TWL_SCRIPT(__input_load_sdl2_from_buffer)
{
    const Value buffer = frame.Arg(0);
    frame.Line(2);
    const Value t = Call(f_get_timer, self, other);
    frame.Line(3);
    ReportTrace(self, other, kUnpackingSdl2Buffer);
    frame.Line(4);
    const int32_t size = Call(f_buffer_get_size, self, other, buffer).ToInt32();
    const Value rows = DelimitedRows(self, other, buffer, size, kCommaCode, kQuoteCode, kQuote);
    frame.Line(5);
    Value definitionCount = Real(0);
    frame.Line(6);
    Value activeCount = Real(0);
    const Value database = GetGlobal(n___input_sdl2_database);
    frame.Line(7);
    const Value byGuid = Get(database, n_by_guid);
    frame.Line(8);
    const Value byVendorProduct = Get(database, n_by_vendor_product);
    frame.Line(9);
    const Value byDescription = Get(database, n_by_description);
    frame.Line(11);
    const int32_t count = Call(f_array_length, self, other, rows).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        frame.Line(12);
        const Value row = rows.At(i);
        frame.Line(13);
        if (!Call(f_is_array, self, other, row) || Call(f_string_pos, self, other, kHash, row.At(0)) > Real(0))
            continue;
        frame.Line(14);
        definitionCount += Real(1);
        frame.Line(15);
        const Value guid = row.At(0);
        frame.Line(16);
        const Value result = Call(twl_Script___input_gamepad_guid_parse, self, other, guid, Bool(false), Bool(true));
        frame.Line(17);
        const Value vendorProduct = Get(result, n_vendor) + Get(result, n_product);
        frame.Line(18);
        const Value description = Get(result, n_description);
        frame.Line(19);
        const Value platform = PlatformOf(self, other, row);
        frame.Line(20);
        if (platform.IsUndefined())
            ReportTrace(self, other, kPlatformNotFound, row);
        else if (frame.Line(21), platform != MappingPlatform())
            continue;
        frame.Line(22);
        if (RefusedName(self, other, guid) || RefusedName(self, other, vendorProduct) ||
            RefusedName(self, other, description)) {
            frame.Line(23);
            ReportTrace(self, other, kSkippingSdl2Definition, row);
            continue;
        }
        frame.Line(26);
        activeCount += Real(1);
        frame.Line(27);
        if (description != ""_s)
            File(self, other, byDescription, description, row);
        else if (frame.Line(28), vendorProduct != ""_s)
            File(self, other, byVendorProduct, vendorProduct, row);
        frame.Line(29);
        if (Call(f_variable_struct_exists, self, other, byGuid, guid))
            ReportTrace(self, other, kOverwritingGuid, guid, kQuoteWith, row, kOld,
                        Call(f_variable_struct_get, self, other, byGuid, guid), kCloseBracket);
        frame.Line(30);
        Call(f_variable_struct_set, self, other, byGuid, guid, row);
    }
    frame.Line(32);
    ReportTrace(self, other, definitionCount, kDefinitionsFound, activeCount, kActiveForPlatform);
    frame.Line(33);
    ReportTrace(self, other, kLoadedIn, (Call(f_get_timer, self, other) - t) / Real(1000), kMs);
    frame.Line(34);
    return Bool(true);
}

// The file's global script: the three loaders become the globals of their names, bound to the
// global object.
TWL_GLOBAL_SCRIPT(__input_sdl2_database_funcs)
{
    frame.Line(1);
    SetGlobal(n___input_load_sdl2_from_file, Method(twl_Script___input_load_sdl2_from_file, self));
    SetGlobal(n___input_load_sdl2_from_string, Method(twl_Script___input_load_sdl2_from_string, self));
    SetGlobal(n___input_load_sdl2_from_buffer, Method(twl_Script___input_load_sdl2_from_buffer, self));
    return Undefined();
}
