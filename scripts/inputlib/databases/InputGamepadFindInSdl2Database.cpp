// A new gamepad's SDL2 definition and the name it gives (__input_gamepad_find_in_sdl2_database):
// the exact GUID first, then the description key, then vendor and product.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The definition's name cell; a line that holds only its GUID has none, and the gamepad is named
// as one that no line describes.
Value NameOf(PTObjectBase* self, PTObjectBase* other, const Value& definition)
{
    return Call(f_array_length, self, other, definition) >= Real(2) ? definition.At(1) : kUnknownDescription;
}

// The first row of an index's array, or undefined when the value is no array or an empty one.
Value FirstRow(PTObjectBase* self, PTObjectBase* other, const Value& rows)
{
    if (!Call(f_is_array, self, other, rows) || !(Call(f_array_length, self, other, rows) > Real(0)))
        return Undefined();
    return rows.At(0);
}

} // namespace

//  1 function __input_gamepad_find_in_sdl2_database() {
//  2     if ((os_type == 24) || ((os_type != os_macosx) && (os_type != os_linux) && (os_type != os_windows) && (os_type != os_android))) return;
//  3     if (blacklisted) return;
//  4     if (xinput) return;
//  5     var _database = global.__input_sdl2_database;
//  6     if (variable_struct_exists(_database.by_guid, guid)) {
//  7         var _definition = variable_struct_get(_database.by_guid, guid);
//  8         sdl2_definition = _definition;
//  9         description = (array_length(_definition) >= 2) ? _definition[1] : "Unknown";
// 10         return;
// 11     }
// 12     var _definition = undefined;
// 13     var _by_description = variable_struct_get(_database.by_description, string_copy(guid, 1, 20));
// 14     if (is_array(_by_description)) {
// 15         if (array_length(_by_description) > 0) _definition = _by_description[0];
// 16     } else {
// 17         var _by_vendor_product = variable_struct_get(_database.by_vendor_product, vendor + product);
// 18         if (is_array(_by_vendor_product) && (array_length(_by_vendor_product) > 0)) _definition = _by_vendor_product[0];
// 19     }
// 20     if (is_array(_definition)) {
// 21         sdl2_definition = _definition;
// 22         description = (array_length(_definition) >= 2) ? _definition[1] : "Unknown";
// 23     } else {
// 24         __input_trace("Warning! No SDL definition found for ", guid, " (vendor=", vendor, ", product=", product, ")");
// 25         sdl2_definition = undefined;
// 26         description = "Unknown";
// 27     }
// 28 }
TWL_SCRIPT(__input_gamepad_find_in_sdl2_database)
{
    frame.Line(2);
    if (OsTypeIs(kOsNoIdentifiers) || !OsTypeIs(kOsMacOs, kOsLinux, kOsWindows, kOsAndroid)) return Undefined();
    frame.Line(3);
    if (Get(self, n_blacklisted)) return Undefined();
    frame.Line(4);
    if (Get(self, n_xinput)) return Undefined();
    frame.Line(5);
    const Value database = GetGlobal(n___input_sdl2_database);
    const Value guid = Get(self, n_guid);
    frame.Line(6);
    if (Call(f_variable_struct_exists, self, other, Get(database, n_by_guid), guid)) {
        frame.Line(7);
        const Value definition = Call(f_variable_struct_get, self, other, Get(database, n_by_guid), guid);
        frame.Line(8);
        Set(self, n_sdl2_definition, definition);
        frame.Line(9);
        Set(self, n_description, NameOf(self, other, definition));
        frame.Line(10);
        return Undefined();
    }
    frame.Line(12);
    Value definition = Undefined();
    frame.Line(13);
    const Value byDescription = Call(f_variable_struct_get, self, other, Get(database, n_by_description),
                                     Call(f_string_copy, self, other, guid, Real(1), Real(20)));
    frame.Line(14);
    if (Call(f_is_array, self, other, byDescription)) {
        frame.Line(15);
        definition = FirstRow(self, other, byDescription);
    } else {
        frame.Line(17);
        const Value byVendorProduct = Call(f_variable_struct_get, self, other, Get(database, n_by_vendor_product),
                                           Get(self, n_vendor) + Get(self, n_product));
        frame.Line(18);
        definition = FirstRow(self, other, byVendorProduct);
    }
    frame.Line(20);
    if (Call(f_is_array, self, other, definition)) {
        frame.Line(21);
        Set(self, n_sdl2_definition, definition);
        frame.Line(22);
        Set(self, n_description, NameOf(self, other, definition));
    } else {
        frame.Line(24);
        ReportTrace(self, other, kNoSdlDefinition, guid, kVendorIs, Get(self, n_vendor), kProductIs,
                    Get(self, n_product), kCloseBracket);
        frame.Line(25);
        Set(self, n_sdl2_definition, Undefined());
        frame.Line(26);
        Set(self, n_description, kUnknownDescription);
    }
    return Undefined();
}
