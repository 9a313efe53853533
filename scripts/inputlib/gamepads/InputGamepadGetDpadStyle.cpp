// input_gamepad_get_dpad_style (deprecated): the d-pad style of a slot's gamepad type, after the
// deprecation report.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

inline const Value& kDpadStyleDeprecated =
    "This function has been deprecated\nPlease use input_binding_get_icon() instead\n(Set INPUT_WARNING_DEPRECATED to "
    "<false> to ignore this warning)"_s;

struct Style {
    const Value& type;
    const Value& style;
};
const Style kStyles[] = {
    {"unknown"_s, "unknown"_s},
    {"xbox 360"_s, "disc"_s},
    {"saturn"_s, "disc"_s},
    {"psx"_s, "segments"_s},
    {"ps4"_s, "segments"_s},
    {"ps5"_s, "segments"_s},
    {"switch"_s, "arrows"_s},
    {"switch joycon left"_s, "none"_s},
    {"switch joycon right"_s, "none"_s},
};

} // namespace

//  1 function input_gamepad_get_dpad_style(_index) {
//  2     __input_error("This function has been deprecated\nPlease use input_binding_get_icon() instead\n(Set INPUT_WARNING_DEPRECATED to <false> to ignore this warning)");
//  3     switch (input_gamepad_get_type(_index)) {
//  4         case "unknown": return "unknown";
//  5         case "xbox 360": case "saturn": return "disc";
//  6         case "psx": case "ps4": case "ps5": return "segments";
//  7         case "switch": return "arrows";
//  8         case "switch joycon left": case "switch joycon right": return "none";
//  9     }
// 10     return "cross";
// 11 }
TWL_SCRIPT(input_gamepad_get_dpad_style)
{
    frame.Line(2);
    ReportError(self, other, kDpadStyleDeprecated);
    frame.Line(3);
    const Value type = Call(twl_Script_input_gamepad_get_type, self, other, frame.Arg(0));
    for (const Style& row : kStyles)
        if (QuietEqual(type, row.type)) return row.style;
    frame.Line(10);
    return "cross"_s;
}
