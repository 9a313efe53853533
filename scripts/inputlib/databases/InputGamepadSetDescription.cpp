// A new gamepad's description, by platform (__input_gamepad_set_description): "XInput" for the
// XInput slots and the Xbox consoles, the GUID's hexadecimal text decoded on platform 24, the
// runner's text again where SDL2 remapping is unsupported.

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// A hexadecimal digit's value as the source computes it: lower-case letters only, anything else
// taken for a decimal digit.
Value DigitValue(const Value& code)
{
    return code >= Real(kLowerACode) ? code - Real(87) : code - Real(48);
}

} // namespace

//  1 function __input_gamepad_set_description() {
//  2     if (xinput || (os_type == os_xboxone) || (os_type == os_xboxseriesxs)) {
//  3         description = "XInput";
//  4     } else if (os_type == 24) {
//  5         description = "";
//  6         var _i = 1;
//  7         repeat(string_length(guid) div 2) {
//  8             var _hi = string_byte_at(guid, _i); var _lo = string_byte_at(guid, _i + 1);
//  9             _hi = (_hi >= 97) ? (_hi - 87) : (_hi - 48); _lo = (_lo >= 97) ? (_lo - 87) : (_lo - 48);
// 10             description += chr((_hi << 4) | _lo);
// 11             _i += 2;
// 12         }
// 13     } else if ((os_type != os_windows) && (os_type != os_macosx) && (os_type != os_android) && (os_type != os_linux)) {
// 14         __input_trace("SDL2 remapping unsupported for this platform");
// 15         description = gamepad_get_description(index);
// 16     }
// 17 }
TWL_SCRIPT(__input_gamepad_set_description)
{
    frame.Line(2);
    if (Get(self, n_xinput) || OsTypeIs(kOsXboxOne, kOsXboxSeries)) {
        frame.Line(3);
        Set(self, n_description, kXInputDescription);
    } else if (frame.Line(4), OsTypeIs(kOsNoIdentifiers)) {
        frame.Line(5);
        Value description = ""_s;
        frame.Line(6);
        Value i = Real(1);
        const Value guid = Get(self, n_guid);
        frame.Line(7);
        const int64_t pairs = Div(Call(f_string_length, self, other, guid), 2).ToInt64();
        for (int64_t pair = 0; pair < pairs; ++pair) {
            frame.Line(8);
            const Value hi = Call(f_string_byte_at, self, other, guid, i);
            const Value lo = Call(f_string_byte_at, self, other, guid, i + Real(1));
            frame.Line(10);
            description += Call(f_chr, self, other, (DigitValue(hi) << Real(4)) | DigitValue(lo));
            frame.Line(11);
            i += Real(2);
        }
        Set(self, n_description, description);
    } else if (frame.Line(13), !OsTypeIs(kOsWindows, kOsMacOs, kOsAndroid, kOsLinux)) {
        frame.Line(14);
        ReportTrace(self, other, kRemappingUnsupported);
        frame.Line(15);
        Set(self, n_description, Call(f_gamepad_get_description, self, other, Get(self, n_index)));
    }
    return Undefined();
}
