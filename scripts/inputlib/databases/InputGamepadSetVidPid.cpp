// A new gamepad's vendor, product and XInput flag, by platform (__input_gamepad_set_vid_pid).

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_gamepad_set_vid_pid() {
//  2     if (os_type == 24) {
//  3         vendor = ""; product = ""; xinput = undefined;
//  4         return;
//  5     }
//  6     if (os_type == os_windows) {
//  7         var _legacy = __input_string_contains(guid, "000000000000504944564944");
//  8         var _result = __input_gamepad_guid_parse(guid, _legacy, false);
//  9         vendor  = _result.vendor;
// 10         product = _result.product;
// 11         xinput  = (index < 4);
// 12     } else if ((os_type == os_macosx) || (os_type == os_linux) || (os_type == os_android)) {
// 13         var _result = __input_gamepad_guid_parse(guid, false, false);
// 14         vendor  = _result.vendor;
// 15         product = _result.product;
// 16         xinput  = undefined;
// 17     } else {
// 18         description = gamepad_get_description(index);
// 19         vendor = ""; product = ""; xinput = undefined;
// 20     }
// 21 }
TWL_SCRIPT(__input_gamepad_set_vid_pid)
{
    frame.Line(2);
    if (OsTypeIs(kOsNoIdentifiers)) {
        frame.Line(3);
        Set(self, n_vendor, ""_s);
        Set(self, n_product, ""_s);
        Set(self, n_xinput, Undefined());
        frame.Line(4);
        return Undefined();
    }
    frame.Line(6);
    if (OsTypeIs(kOsWindows)) {
        frame.Line(7);
        const Value legacy = Call(twl_Script___input_string_contains, self, other, Get(self, n_guid),
                                  kDirectInputGuidTail);
        frame.Line(8);
        const Value result = Call(twl_Script___input_gamepad_guid_parse, self, other, Get(self, n_guid), legacy,
                                  Bool(false));
        frame.Line(9);
        Set(self, n_vendor, Get(result, n_vendor));
        frame.Line(10);
        Set(self, n_product, Get(result, n_product));
        frame.Line(11);
        Set(self, n_xinput, Bool(Get(self, n_index) < Real(kXInputSlots)));
    } else if (frame.Line(12), OsTypeIs(kOsMacOs, kOsLinux, kOsAndroid)) {
        frame.Line(13);
        const Value result = Call(twl_Script___input_gamepad_guid_parse, self, other, Get(self, n_guid), Bool(false),
                                  Bool(false));
        frame.Line(14);
        Set(self, n_vendor, Get(result, n_vendor));
        frame.Line(15);
        Set(self, n_product, Get(result, n_product));
        frame.Line(16);
        Set(self, n_xinput, Undefined());
    } else {
        frame.Line(18);
        Set(self, n_description, Call(f_gamepad_get_description, self, other, Get(self, n_index)));
        frame.Line(19);
        Set(self, n_vendor, ""_s);
        Set(self, n_product, ""_s);
        Set(self, n_xinput, Undefined());
    }
    return Undefined();
}
