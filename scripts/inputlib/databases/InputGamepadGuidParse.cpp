// A gamepad GUID cut into vendor, product and the description key (__input_gamepad_guid_parse).

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Four characters of the GUID from position first (1-based); as much as exists of a short GUID.
Value Piece(PTObjectBase* self, PTObjectBase* other, const Value& guid, double first)
{
    return Call(f_string_copy, self, other, guid, Real(first), Real(4));
}

Value Result(const Value& vendor, const Value& product, const Value& description)
{
    return Struct({{n_vendor, vendor}, {n_product, product}, {n_description, description}});
}

} // namespace

//  1 function __input_gamepad_guid_parse(_guid, _legacy, _suppress) {
//  2     var _vendor = "";
//  3     var _product = "";
//  4     var _description = "";
//  5     if (_guid == "00000000000000000000000000000000") {
//  6         if (!_suppress) __input_trace("Warning! GUID was empty");
//  7         return { vendor: "", product: "", description: "" };
//  8     }
//  9     if (_legacy) {
// 10         _vendor  = string_copy(_guid, 1, 4);
// 11         _product = string_copy(_guid, 5, 4);
// 12     } else if ((string_copy(_guid, 13, 4) != "0000") && (os_type != os_android)) {
// 13         _description = string_copy(_guid, 1, 20);
// 14     } else if (string_copy(_guid, 21, 4) != "0000") {
// 15         if (!_suppress) __input_trace("Warning! GUID \"", _guid, "\" does not fit expected pattern. VID+PID cannot be extracted");
// 16         return { vendor: "", product: "", description: "" };
// 17     } else {
// 18         var _driver = string_copy(_guid, 1, 4);
// 19         if ((_driver != "0300") && (_driver != "0500") && !_suppress) __input_trace("Warning! GUID \"", _guid, "\" driver ID does not match expected (Found ", _driver, ", expect either 0300 or 0500)");
// 20         _vendor  = string_copy(_guid, 9, 4);
// 21         _product = string_copy(_guid, 17, 4);
// 22     }
// 23     if ((_vendor == "0000") && (_product == "0000")) { _vendor = ""; _product = ""; }
// 24     return { vendor: _vendor, product: _product, description: _description };
// 25 }
TWL_SCRIPT(__input_gamepad_guid_parse)
{
    const Value guid = frame.Arg(0);
    const Value legacy = frame.Arg(1);
    const Value suppress = frame.Arg(2);
    frame.Line(2);
    Value vendor = ""_s;
    frame.Line(3);
    Value product = ""_s;
    frame.Line(4);
    Value description = ""_s;
    frame.Line(5);
    if (guid == kEmptyGuid) {
        frame.Line(6);
        if (!suppress) ReportTrace(self, other, kGuidWasEmpty);
        frame.Line(7);
        return Result(""_s, ""_s, ""_s);
    }
    frame.Line(9);
    if (legacy) {
        frame.Line(10);
        vendor = Piece(self, other, guid, 1);
        frame.Line(11);
        product = Piece(self, other, guid, 5);
    } else if (frame.Line(12), Piece(self, other, guid, 13) != kNoId && !OsTypeIs(kOsAndroid)) {
        frame.Line(13);
        description = Call(f_string_copy, self, other, guid, Real(1), Real(20));
    } else if (frame.Line(14), Piece(self, other, guid, 21) != kNoId) {
        frame.Line(15);
        if (!suppress) ReportTrace(self, other, kWarningGuidQuote, guid, kDoesNotFitPattern);
        frame.Line(16);
        return Result(""_s, ""_s, ""_s);
    } else {
        frame.Line(18);
        const Value driver = Piece(self, other, guid, 1);
        frame.Line(19);
        if (driver != kDriverUsb && driver != kDriverBluetooth && !suppress)
            ReportTrace(self, other, kWarningGuidQuote, guid, kDriverIdMismatch, driver, kExpectEither);
        frame.Line(20);
        vendor = Piece(self, other, guid, 9);
        frame.Line(21);
        product = Piece(self, other, guid, 17);
    }
    // Zero ids are what the runner reports for a device SDL cannot identify: as a key they would
    // match every such device, so they stand for none.
    frame.Line(23);
    if (vendor == kNoId && product == kNoId) {
        vendor = ""_s;
        product = ""_s;
    }
    frame.Line(24);
    return Result(vendor, product, description);
}
