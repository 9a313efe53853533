// input_binding_get_icon: the icon of a binding for a player (0 by default): keys, mouse buttons
// and the wheel from "keyboard and mouse", gamepad controls from the category of the player's
// gamepad type, then from "gamepad fallback", traced; the label itself when nothing has it. A
// value that is no binding answers from "not a binding", one without type or label from
// "unknown".

#include "inputlib/bindings/InputIconsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(pointer_null);

// The nullish test: undefined, or a null pointer.
bool IsMissing(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    if (value.IsUndefined()) return true;
    return Call(f_typeof, self, other, value) == "ptr"_s && value == GetGlobal(n_pointer_null);
}

// The entry under the key of -3 of a fixed category, or the category's own name when the category
// or the entry is missing.
Value MinusThreeEntry(PTObjectBase* self, PTObjectBase* other, const Value& icons, const Value& name)
{
    const Value category = GetByName(icons, name);
    if (!Call(f_is_struct, self, other, category)) return name;
    const Value icon = GetByName(Get(category, n___dictionary), kLabelMinusThree);
    return IsMissing(self, other, icon) ? name : icon;
}

Value Quoted(const Value& text)
{
    return kQuote + text + kQuote;
}

} // namespace

//  1 function input_binding_get_icon(_binding, _player_index = 0) {
//  2     var _icons = global.__input_icons;
//  3     if (!input_value_is_binding(_binding)) { var _c = _icons[$ "not a binding"]; if (!is_struct(_c)) return "not a binding"; return _c.__dictionary[$ string(-3)] ?? "not a binding"; }
//  4     var _fallback = _icons[$ "gamepad fallback"];
//  5     if (is_struct(_fallback)) _fallback = _fallback.__dictionary; else { __input_trace("Warning! \"gamepad fallback\" icon data not found"); _fallback = {}; }
//  6     var _type = _binding.type; var _label = _binding.__label;
//  7     if ((_type == undefined) || (_label == undefined)) { var _c = _icons[$ "unknown"]; if (!is_struct(_c)) return "unknown"; return _c.__dictionary[$ string(-3)] ?? "unknown"; }
//  8     var _category;
//  9     switch(_type) {
// 10         case "key": case "mouse button": case "mouse wheel up": case "mouse wheel down": _category = "keyboard and mouse"; break;
// 11         case "gamepad button": case "gamepad axis": _category = input_player_get_gamepad_type(_player_index, _binding); break;
// 12         default: __input_error("\"", _type, "\" unsupported"); break;
// 13     }
// 14     var _dictionary = _icons[$ _category];
// 15     if (is_struct(_dictionary)) _dictionary = _dictionary.__dictionary; else { __input_trace("Warning! ", "\"" + _category + "\"", " icon data not found"); _dictionary = _fallback; }
// 16     var _icon = is_struct(_dictionary) ? _dictionary[$ _label] : undefined;
// 17     if (_category == "keyboard and mouse") return _icon ?? _label;
// 18     if (_icon == undefined) {
// 19         __input_trace("Warning! Could not find valid icon for ", "\"" + _label + "\"", " using gamepad type ", "\"" + _category + ((_category == "unknown") ? ("\" (player " + string(_player_index) + " may not have a recognised gamepad assigned)") : "\""));
// 20         _icon = is_struct(_fallback) ? _fallback[$ _label] : undefined;
// 21         if (_icon == undefined) { __input_trace("Warning! Could not find valid icon for ", "\"" + _label + "\"", " using ", "\"gamepad fallback\""); _icon = _label; }
// 22     }
// 23     return _icon;
// 24 }
TWL_SCRIPT(input_binding_get_icon)
{
    const Value binding = frame.Arg(0);
    Value playerIndex = frame.Arg(1);
    frame.Line(2);
    const Value icons = GetGlobal(n___input_icons);
    if (playerIndex.IsUndefined()) playerIndex = Real(0);
    frame.Line(3);
    if (!Call(twl_Script_input_value_is_binding, self, other, binding))
        return MinusThreeEntry(self, other, icons, kCategoryNotABinding);
    frame.Line(4);
    Value fallback = GetByName(icons, kCategoryGamepadFallback);
    frame.Line(5);
    if (Call(f_is_struct, self, other, fallback)) {
        fallback = Get(fallback, n___dictionary);
    } else {
        ReportTrace(self, other, kFallbackNotFound);
        fallback = Struct({});
    }
    frame.Line(6);
    const Value type = Get(binding, n_type);
    const Value label = Get(binding, n___label);
    frame.Line(7);
    if (type.IsUndefined() || label.IsUndefined()) return MinusThreeEntry(self, other, icons, kCategoryUnknown);
    frame.Line(9);
    Value category;
    if (type == kTypeKey || type == kTypeMouseButton || type == kTypeMouseWheelUp || type == kTypeMouseWheelDown) {
        frame.Line(10);
        category = kCategoryKeyboardAndMouse;
    } else if (type == kTypeGamepadButton || type == kTypeGamepadAxis) {
        frame.Line(11);
        category = Call(twl_Script_input_player_get_gamepad_type, self, other, playerIndex, binding);
    } else {
        frame.Line(12);
        ReportError(self, other, kQuote, type, kUnsupported);
        return Undefined();
    }
    frame.Line(14);
    Value dictionary = GetByName(icons, category);
    frame.Line(15);
    if (Call(f_is_struct, self, other, dictionary)) {
        dictionary = Get(dictionary, n___dictionary);
    } else {
        ReportTrace(self, other, kWarning, Quoted(category), kIconDataNotFound);
        dictionary = fallback;
    }
    frame.Line(16);
    Value icon = Call(f_is_struct, self, other, dictionary) ? GetByName(dictionary, label) : Undefined();
    frame.Line(17);
    if (category == kCategoryKeyboardAndMouse) return IsMissing(self, other, icon) ? label : icon;
    frame.Line(18);
    if (icon.IsUndefined()) {
        frame.Line(19);
        const Value tail = category == kCategoryUnknown
                               ? kPlayerTail + Call(f_string, self, other, playerIndex) + kNoRecognisedGamepad
                               : kQuote;
        ReportTrace(self, other, kNoValidIconFor, Quoted(label), kUsingGamepadType, kQuote + category + tail);
        frame.Line(20);
        icon = Call(f_is_struct, self, other, fallback) ? GetByName(fallback, label) : Undefined();
        frame.Line(21);
        if (icon.IsUndefined()) {
            ReportTrace(self, other, kNoValidIconFor, Quoted(label), kUsing, kQuotedGamepadFallback);
            icon = label;
        }
    }
    frame.Line(23);
    return icon;
}
