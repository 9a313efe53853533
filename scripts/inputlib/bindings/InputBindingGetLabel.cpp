// __input_binding_get_label: the label of a binding's control, from its type, value and axis
// direction. The labels are a closed vocabulary shared with the icon tables, so each is written
// here exactly as an icon category stores it.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

struct Label {
    double value;
    const Value& label;
};

const Label kMouseButtonLabels[] = {
    {1, "mouse button left"_s}, {3, "mouse button middle"_s},  {2, "mouse button right"_s},
    {4, "mouse button back"_s}, {5, "mouse button forward"_s},
};

const Label kGamepadLabels[] = {
    {32769, "gamepad face south"_s},
    {32770, "gamepad face east"_s},
    {32771, "gamepad face west"_s},
    {32772, "gamepad face north"_s},
    {32773, "gamepad shoulder l"_s},
    {32774, "gamepad shoulder r"_s},
    {32775, "gamepad trigger l"_s},
    {32776, "gamepad trigger r"_s},
    {32777, "gamepad select"_s},
    {32778, "gamepad start"_s},
    {32779, "gamepad thumbstick l click"_s},
    {32780, "gamepad thumbstick r click"_s},
    {32781, "gamepad dpad up"_s},
    {32782, "gamepad dpad down"_s},
    {32783, "gamepad dpad left"_s},
    {32784, "gamepad dpad right"_s},
    {32889, "gamepad guide"_s},
    {32890, "gamepad misc 1"_s},
    {32891, "gamepad touchpad click"_s},
    {32892, "gamepad paddle 1"_s},
    {32893, "gamepad paddle 2"_s},
    {32894, "gamepad paddle 3"_s},
    {32895, "gamepad paddle 4"_s},
};

// A thumbstick axis: its label for the negative direction, then for the positive one.
struct AxisLabel {
    double value;
    const Value& negative;
    const Value& positive;
};

const AxisLabel kAxisLabels[] = {
    {gp_axislh, "gamepad thumbstick l left"_s, "gamepad thumbstick l right"_s},
    {gp_axislv, "gamepad thumbstick l up"_s, "gamepad thumbstick l down"_s},
    {gp_axisrh, "gamepad thumbstick r left"_s, "gamepad thumbstick r right"_s},
    {gp_axisrv, "gamepad thumbstick r up"_s, "gamepad thumbstick r down"_s},
};

const Value& kTouchpadClick = "gamepad touchpad click"_s;
const Value& kTouchscreenPress = "touchscreen press"_s;
const Value& kMouseButtonUnknown = "mouse button unknown"_s;
const Value& kGamepadInputUnknown = "gamepad input unknown"_s;
const Value& kBindingUnknown = "binding unknown"_s;

template <size_t N>
const Value* Find(const Label (&table)[N], const Value& value)
{
    for (const Label& row : table)
        if (QuietEqual(value, Real(row.value))) return &row.label;
    return nullptr;
}

} // namespace

//  1 function __input_binding_get_label(_type, _value, _axis_negative) {
//  2     if ((os_type == 14) || (os_type == 22)) {
//  3         if (((_type == "gamepad button") && (_value == gp_select)) || ((_type == "mouse button") && (_value == mb_left))) return "gamepad touchpad click";
//  4     } else if ((os_type == 3) || (os_type == os_android) || (os_type == 20) || (os_type == os_switch)) {
//  5         if ((_type == "mouse button") && (_value == mb_left)) return "touchscreen press";
//  6     }
//  7     switch (_type) {
//  8         case "key": return __input_key_get_name(_value);
//  9         case "mouse button": switch (_value) { case mb_left: return "mouse button left"; ... default: return "mouse button unknown"; }
// 10         case "mouse wheel up": return "mouse wheel up";
// 11         case "mouse wheel down": return "mouse wheel down";
// 12         case "gamepad button": case "gamepad axis": switch (_value) {
// 13             case gp_face1: return "gamepad face south"; ... case gp_paddle4: return "gamepad paddle 4";
// 14             case gp_axislh: return _axis_negative ? "gamepad thumbstick l left" : "gamepad thumbstick l right"; ...
// 15             default: return "gamepad input unknown";
// 16         }
// 17     }
// 18     return "binding unknown";
// 19 }
// Every comparison raises nothing: a type or value of any kind matches no case. Only the truth of
// _axis_negative, read for the four thumbstick axes alone, can raise.
TWL_SCRIPT(__input_binding_get_label)
{
    const Value type = frame.Arg(0);
    const Value value = frame.Arg(1);
    const Value axisNegative = frame.Arg(2);
    frame.Line(2);
    if (OsTypeIs(14, 22)) {
        frame.Line(3);
        if ((QuietEqual(type, kTypeGamepadButton) && QuietEqual(value, Real(gp_select))) ||
            (QuietEqual(type, kTypeMouseButton) && QuietEqual(value, Real(mb_left))))
            return kTouchpadClick;
    } else if (frame.Line(4), OsTypeIs(3, kOsAndroid, 20, kOsSwitch)) {
        frame.Line(5);
        if (QuietEqual(type, kTypeMouseButton) && QuietEqual(value, Real(mb_left))) return kTouchscreenPress;
    }
    frame.Line(7);
    if (QuietEqual(type, kTypeKey)) {
        frame.Line(8);
        return Call(twl_Script___input_key_get_name, self, other, value);
    }
    if (QuietEqual(type, kTypeMouseButton)) {
        frame.Line(9);
        const Value* label = Find(kMouseButtonLabels, value);
        return label ? *label : kMouseButtonUnknown;
    }
    if (QuietEqual(type, kTypeMouseWheelUp)) {
        frame.Line(10);
        return kTypeMouseWheelUp;
    }
    if (QuietEqual(type, kTypeMouseWheelDown)) {
        frame.Line(11);
        return kTypeMouseWheelDown;
    }
    if (QuietEqual(type, kTypeGamepadButton) || QuietEqual(type, kTypeGamepadAxis)) {
        frame.Line(13);
        if (const Value* label = Find(kGamepadLabels, value)) return *label;
        for (const AxisLabel& row : kAxisLabels) {
            if (QuietEqual(value, Real(row.value))) {
                frame.Line(14);
                return axisNegative ? row.negative : row.positive;
            }
        }
        frame.Line(15);
        return kGamepadInputUnknown;
    }
    frame.Line(18);
    return kBindingUnknown;
}
