// The binding (__input_class_binding): one physical control that can drive a verb, a key, a mouse
// button, a wheel direction, a gamepad button or a gamepad axis direction. The constructor makes
// the nine members empty; the 19 methods are shared by every binding through the constructor's
// statics struct, attached on the first construction.
//
// Every comparison raises nothing (a value of any kind is merely unequal), so a binding's own
// methods fail only where they report.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 9;

// The punctuation keys whose key codes become the codes of their characters where the runner
// reports characters: comma, minus, full stop, slash, semicolon, equals, the brackets, backslash
// and the grave accent.
const double kPunctuationKeys[][2] = {{188, 44}, {189, 45}, {190, 46}, {191, 47}, {186, 59},
                                      {187, 61}, {219, 91}, {220, 92}, {221, 93}, {192, 96}};
// The function keys F11 and F12 on the platforms whose runner numbers them 128 and 129.
const double kFunctionKeys[][2] = {{122, 128}, {123, 129}};
// Gamepad constants of the seven extended controls as older exports wrote them, and today's.
const double kLegacyGamepadConstants[][2] = {{32789, 32889}, {32790, 32890}, {32791, 32891}, {32792, 32892},
                                             {32793, 32893}, {32794, 32894}, {32795, 32895}};

// The replacement of the first row whose left column equals the value, or null.
template <size_t N>
const double* Replacement(const double (&table)[N][2], const Value& value)
{
    for (const double* row : table)
        if (QuietEqual(value, Real(row[0]))) return &row[1];
    return nullptr;
}

bool IsWheel(const Value& type)
{
    return QuietEqual(type, kTypeMouseWheelUp) || QuietEqual(type, kTypeMouseWheelDown);
}

bool IsGamepad(const Value& type)
{
    return QuietEqual(type, kTypeGamepadButton) || QuietEqual(type, kTypeGamepadAxis);
}

bool IsMouse(const Value& type)
{
    return QuietEqual(type, kTypeMouseButton) || IsWheel(type);
}

bool IsBindingType(const Value& type)
{
    return QuietEqual(type, kTypeKey) || IsMouse(type) || IsGamepad(type);
}

// A number a key, button, control or threshold can be: a real or an integer, not a boolean.
bool IsNumber(const Value& value, PTObjectBase* self, PTObjectBase* other)
{
    return bool(Call(f_is_real, self, other, value)) || bool(Call(f_is_int32, self, other, value)) ||
           bool(Call(f_is_int64, self, other, value));
}

// Whether the truth rule reads the value without raising, as the label and the source step read
// axis_negative.
bool HasTruth(const Value& value)
{
    bool truth = true;
    Try([&] { (void)bool(value); }, [&](const Value&) { truth = false; });
    return truth;
}

// The first member of an export record that a binding cannot hold, or null. A member that is
// absent or undefined stands for an empty one; what must be present the import has tested.
const Value* InvalidMember(const Value& data, PTObjectBase* self, PTObjectBase* other)
{
    const Value type = GetByName(data, kRecordType);
    if (!IsBindingType(type)) return &kRecordType;
    if (!IsWheel(type) && !IsNumber(GetByName(data, kRecordValue), self, other)) return &kRecordValue;
    const Value axisNegative = GetByName(data, kRecordAxisNegative);
    if (!HasTruth(axisNegative)) return &kRecordAxisNegative;
    const Value description = GetByName(data, kRecordGamepadDescription);
    if (!description.IsUndefined() && !bool(Call(f_is_string, self, other, description)))
        return &kRecordGamepadDescription;
    for (const Value* threshold : {&kRecordThresholdMin, &kRecordThresholdMax}) {
        const Value bound = GetByName(data, *threshold);
        if (!bound.IsUndefined() && !IsNumber(bound, self, other)) return threshold;
    }
    return nullptr;
}

} // namespace

//  1 static __set_empty = function() {
//  2     type = undefined;
//  3     value = undefined;
//  4     axis_negative = undefined;
//  5     __label = "empty binding";
//  6     __gamepad_index = undefined;
//  7     __gamepad_description = undefined;
//  8     __android_lowercase = undefined;
//  9     __threshold_min = undefined;
// 10     __threshold_max = undefined;
// 11     return self;
// 12 };
TWL_SCRIPT(__input_class_binding___set_empty)
{
    frame.Line(2);
    Set(self, n_type, Undefined());
    frame.Line(3);
    Set(self, n_value, Undefined());
    frame.Line(4);
    Set(self, n_axis_negative, Undefined());
    frame.Line(5);
    Set(self, n___label, kEmptyBinding);
    frame.Line(6);
    Set(self, n___gamepad_index, Undefined());
    frame.Line(7);
    Set(self, n___gamepad_description, Undefined());
    frame.Line(8);
    Set(self, n___android_lowercase, Undefined());
    frame.Line(9);
    Set(self, n___threshold_min, Undefined());
    frame.Line(10);
    Set(self, n___threshold_max, Undefined());
    frame.Line(11);
    return Object(self);
}

//  1 static toString = function() {
//  2     var _string = __label;
//  3     if ((__gamepad_index != undefined) && (__gamepad_description != undefined)) {
//  4         _string += ", gamepad=" + string(__gamepad_index) + " \"" + __gamepad_description + "\"";
//  5     } else if (__gamepad_index != undefined) {
//  6         _string += ", gamepad=" + string(__gamepad_index);
//  7     } else if (__gamepad_description != undefined) {
//  8         _string += ", gamepad=\"" + __gamepad_description + "\"";
//  9     }
// 10     if ((__threshold_min != undefined) || (__threshold_max != undefined)) {
// 11         _string += ", threshold=" + string(__threshold_min) + "->" + string(__threshold_max);
// 12     }
// 13     return _string;
// 14 };
TWL_SCRIPT(__input_class_binding_toString)
{
    frame.Line(2);
    Value text = Get(self, n___label);
    frame.Line(3);
    const Value index = Get(self, n___gamepad_index);
    const Value description = Get(self, n___gamepad_description);
    if (!index.IsUndefined() && !description.IsUndefined()) {
        frame.Line(4);
        text += kGamepadPart + Call(f_string, self, other, index) + kSpace + kQuote + description + kQuote;
    } else if (!index.IsUndefined()) {
        frame.Line(6);
        text += kGamepadPart + Call(f_string, self, other, index);
    } else if (!description.IsUndefined()) {
        frame.Line(8);
        text += kGamepadPart + kQuote + description + kQuote;
    }
    frame.Line(10);
    const Value lower = Get(self, n___threshold_min);
    const Value upper = Get(self, n___threshold_max);
    if (!lower.IsUndefined() || !upper.IsUndefined()) {
        frame.Line(11);
        text += kThresholdPart + Call(f_string, self, other, lower) + kArrow + Call(f_string, self, other, upper);
    }
    frame.Line(13);
    return text;
}

//  1 static __source_type_get = function() {
//  2     switch (type) {
//  3         case "key": return global.__input_source_keyboard;
//  4         case "mouse button": case "mouse wheel up": case "mouse wheel down": return global.__input_source_mouse;
//  5         case "gamepad button": case "gamepad axis": return global.__input_source_gamepad;
//  6         case undefined: __input_trace("Warning! Binding type has not been defined"); return undefined;
//  7         default: __input_error("Unhandled binding type \"", type, "\"");
//  8     }
//  9 };
TWL_SCRIPT(__input_class_binding___source_type_get)
{
    frame.Line(2);
    const Value type = Get(self, n_type);
    if (QuietEqual(type, kTypeKey)) {
        frame.Line(3);
        return GetGlobal(n___input_source_keyboard);
    }
    if (IsMouse(type)) {
        frame.Line(4);
        return GetGlobal(n___input_source_mouse);
    }
    if (IsGamepad(type)) {
        frame.Line(5);
        return GetGlobal(n___input_source_gamepad);
    }
    if (type.IsUndefined()) {
        frame.Line(6);
        ReportTrace(self, other, kTypeNotDefined);
        return Undefined();
    }
    frame.Line(7);
    ReportError(self, other, kUnhandledBindingType, type, kQuote);
    return Undefined();
}

//  1 static __gamepad_set = function(_gamepad) {
//  2     if (input_gamepad_is_connected(_gamepad)) {
//  3         __gamepad_index = _gamepad;
//  4         __gamepad_description = gamepad_get_description(_gamepad);
//  5     }
//  6     return self;
//  7 };
TWL_SCRIPT(__input_class_binding___gamepad_set)
{
    const Value gamepad = frame.Arg(0);
    frame.Line(2);
    if (Call(twl_Script_input_gamepad_is_connected, self, other, gamepad)) {
        frame.Line(3);
        Set(self, n___gamepad_index, gamepad);
        frame.Line(4);
        Set(self, n___gamepad_description, Call(f_gamepad_get_description, self, other, gamepad));
    }
    frame.Line(6);
    return Object(self);
}

//  1 static __gamepad_get = function() {
//  2     return __gamepad_index;
//  3 };
TWL_SCRIPT(__input_class_binding___gamepad_get)
{
    frame.Line(2);
    return Get(self, n___gamepad_index);
}

//  1 static __threshold_set = function(_min, _max) {
//  2     __threshold_min = _min;
//  3     __threshold_max = _max;
//  4     return self;
//  5 };
TWL_SCRIPT(__input_class_binding___threshold_set)
{
    frame.Line(2);
    Set(self, n___threshold_min, frame.Arg(0));
    frame.Line(3);
    Set(self, n___threshold_max, frame.Arg(1));
    frame.Line(4);
    return Object(self);
}

//  1 static __threshold_get = function() {
//  2     return { mini: __threshold_min, maxi: __threshold_max };
//  3 };
TWL_SCRIPT(__input_class_binding___threshold_get)
{
    frame.Line(2);
    return Struct({{n_mini, Get(self, n___threshold_min)}, {n_maxi, Get(self, n___threshold_max)}});
}

//  1 static __export = function() {
//  2     var _export = {};
//  3     if (type != undefined) _export.type = type;
//  4     if (value != undefined) _export.value = value;
//  5     if (axis_negative != undefined) _export.axis_negative = axis_negative;
//  6     if (__gamepad_description != undefined) _export.gamepad_description = __gamepad_description;
//  7     if (__threshold_min != undefined) _export.threshold_min = __threshold_min;
//  8     if (__threshold_max != undefined) _export.threshold_max = __threshold_max;
//  9     return _export;
// 10 };
TWL_SCRIPT(__input_class_binding___export)
{
    struct Field {
        const Name& member;
        const Name& record;
    };
    static const Field kFields[] = {
        {n_type, n_type},
        {n_value, n_value},
        {n_axis_negative, n_axis_negative},
        {n___gamepad_description, n_gamepad_description},
        {n___threshold_min, n_threshold_min},
        {n___threshold_max, n_threshold_max},
    };
    frame.Line(2);
    const Value record = Struct({});
    int32_t line = 3;
    for (const Field& field : kFields) {
        frame.Line(line++);
        const Value member = Get(self, field.member);
        if (!member.IsUndefined()) Set(record, field.record, member);
    }
    frame.Line(9);
    return record;
}

//  1 static __import = function(_data) {
//  2     if (!is_struct(_data)) {
//  3         __input_trace("Warning! Could not import binding, clearing this binding (typeof=", typeof(_data), ")");
//  4         _data = {};
//  5     }
//  6     if (variable_struct_names_count(_data) <= 0) {
//  7         __set_empty();
//  8         return;
//  9     }
// 10     if (!variable_struct_exists(_data, "type")) __input_error("Binding \"type\" not found; binding is corrupted");
// 11     if (!variable_struct_exists(_data, "value") && (_data.type != "mouse wheel up") && (_data.type != "mouse wheel down")) __input_error("Binding \"value\" not found; binding is corrupted");
// 12     if ((_data.type == "gamepad axis") && !variable_struct_exists(_data, "axis_negative")) __input_error("Binding \"axis_negative\" not found; binding is corrupted");
// 13     var _invalid = <the first member of _data a binding cannot hold>;
// 14     if (_invalid != undefined) __input_error("Binding \"", _invalid, "\" is invalid; binding is corrupted");
// 15     var _value = variable_struct_get(_data, "value");
// 16     if ((_data.type == "gamepad axis") || (_data.type == "gamepad button")) {
// 17         var _new = <the replacement of _value among the legacy gamepad constants, or undefined>;
// 18         if (_new != undefined) {
// 19             _value = _new;
// 20             __input_trace("Warning! Legacy gamepad constant found, updating value (= ", _value, ")");
// 21         }
// 22     }
// 23     type = _data.type;
// 24     value = _value;
// 25     axis_negative = variable_struct_get(_data, "axis_negative");
// 26     __gamepad_description = variable_struct_get(_data, "gamepad_description");
// 27     __threshold_min = variable_struct_get(_data, "threshold_min");
// 28     __threshold_max = variable_struct_get(_data, "threshold_max");
// 29     if (__gamepad_description != undefined) {
// 30         var _i = 0;
// 31         repeat(array_length(global.__input_gamepads)) {
// 32             var _gamepad = global.__input_gamepads[_i];
// 33             if (is_struct(_gamepad) && (_gamepad.description == __gamepad_description)) { __gamepad_index = _i; break; }
// 34             ++_i;
// 35         }
// 36     }
// 37     __set_android_lowercase();
// 38     __set_label();
// 39 };
// Lines 13 and 14 test every member before anything changes: a record that passed the presence
// tests but held a type no binding has, a value that is no number, an axis direction without a
// truth value or a threshold or description of another kind would be stored and then raise in
// the player's source step every tick.
TWL_SCRIPT(__input_class_binding___import)
{
    Value data = frame.Arg(0);
    frame.Line(2);
    if (!Call(f_is_struct, self, other, data)) {
        frame.Line(3);
        ReportTrace(self, other, kCouldNotImport, Call(f_typeof, self, other, data), kCloseBracket);
        frame.Line(4);
        data = Struct({});
    }
    frame.Line(6);
    if (Call(f_variable_struct_names_count, self, other, data) <= Real(0)) {
        frame.Line(7);
        Call(twl_Script___input_class_binding___set_empty, self, other);
        return Undefined();
    }
    frame.Line(10);
    if (!ExistsByName(data, kRecordType)) {
        ReportError(self, other, kBindingQuote, kRecordType, kNotFoundCorrupted);
        return Undefined();
    }
    frame.Line(11);
    const Value type = GetByName(data, kRecordType);
    if (!ExistsByName(data, kRecordValue) && !IsWheel(type)) {
        ReportError(self, other, kBindingQuote, kRecordValue, kNotFoundCorrupted);
        return Undefined();
    }
    frame.Line(12);
    if (QuietEqual(type, kTypeGamepadAxis) && !ExistsByName(data, kRecordAxisNegative)) {
        ReportError(self, other, kBindingQuote, kRecordAxisNegative, kNotFoundCorrupted);
        return Undefined();
    }
    frame.Line(13);
    if (const Value* invalid = InvalidMember(data, self, other)) {
        frame.Line(14);
        ReportError(self, other, kBindingQuote, *invalid, kInvalidCorrupted);
        return Undefined();
    }
    frame.Line(15);
    Value value = GetByName(data, kRecordValue);
    frame.Line(16);
    if (IsGamepad(type)) {
        frame.Line(17);
        if (const double* replacement = Replacement(kLegacyGamepadConstants, value)) {
            frame.Line(19);
            value = Real(*replacement);
            frame.Line(20);
            ReportTrace(self, other, kLegacyConstant, value, kCloseBracket);
        }
    }
    frame.Line(23);
    Set(self, n_type, type);
    frame.Line(24);
    Set(self, n_value, value);
    frame.Line(25);
    Set(self, n_axis_negative, GetByName(data, kRecordAxisNegative));
    frame.Line(26);
    Set(self, n___gamepad_description, GetByName(data, kRecordGamepadDescription));
    frame.Line(27);
    Set(self, n___threshold_min, GetByName(data, kRecordThresholdMin));
    frame.Line(28);
    Set(self, n___threshold_max, GetByName(data, kRecordThresholdMax));
    frame.Line(29);
    const Value description = Get(self, n___gamepad_description);
    if (!description.IsUndefined()) {
        frame.Line(31);
        const Value gamepads = GetGlobal(n___input_gamepads);
        const int32_t count = Call(f_array_length, self, other, gamepads).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(32);
            const Value gamepad = gamepads.At(i);
            frame.Line(33);
            if (Call(f_is_struct, self, other, gamepad) && QuietEqual(Get(gamepad, n_description), description)) {
                Set(self, n___gamepad_index, Real(i));
                break;
            }
        }
    }
    frame.Line(37);
    Call(twl_Script___input_class_binding___set_android_lowercase, self, other);
    frame.Line(38);
    Call(twl_Script___input_class_binding___set_label, self, other);
    return Undefined();
}

//  1 static __set_android_lowercase = function() {
//  2     if ((os_type == os_android) && (type == "key")) {
//  3         value = ord(string_upper(chr(value)));
//  4         var _lowercase = ord(string_lower(chr(value)));
//  5         __android_lowercase = (_lowercase != value) ? _lowercase : undefined;
//  6         if ((value == 10) || (value == 13)) {
//  7             value = 10;
//  8             __android_lowercase = 13;
//  9         }
// 10     }
// 11 };
TWL_SCRIPT(__input_class_binding___set_android_lowercase)
{
    frame.Line(2);
    if (!OsTypeIs(kOsAndroid) || !QuietEqual(Get(self, n_type), kTypeKey)) return Undefined();
    frame.Line(3);
    const Value upper = Call(f_ord, self, other,
                             Call(f_string_upper, self, other, Call(f_chr, self, other, Get(self, n_value))));
    Set(self, n_value, upper);
    frame.Line(4);
    const Value lower = Call(f_ord, self, other, Call(f_string_lower, self, other, Call(f_chr, self, other, upper)));
    frame.Line(5);
    Set(self, n___android_lowercase, QuietEqual(lower, upper) ? Undefined() : lower);
    frame.Line(6);
    if (QuietEqual(upper, Real(10)) || QuietEqual(upper, Real(13))) {
        frame.Line(7);
        Set(self, n_value, Real(10));
        frame.Line(8);
        Set(self, n___android_lowercase, Real(13));
    }
    return Undefined();
}

//  1 static __duplicate = function() {
//  2     var _new = new __input_class_binding();
//  3     _new.type = type;
//  4     _new.value = value;
//  5     _new.axis_negative = axis_negative;
//  6     _new.__label = __label;
//  7     _new.__gamepad_index = __gamepad_index;
//  8     _new.__gamepad_description = __gamepad_description;
//  9     _new.__android_lowercase = __android_lowercase;
// 10     _new.__threshold_min = __threshold_min;
// 11     _new.__threshold_max = __threshold_max;
// 12     return _new;
// 13 };
TWL_SCRIPT(__input_class_binding___duplicate)
{
    frame.Line(2);
    const Value copy = New(twl_Script___input_class_binding, self, other);
    int32_t line = 3;
    for (const Name* member : kBindingMembers) {
        frame.Line(line++);
        Set(copy, *member, Get(self, *member));
    }
    frame.Line(12);
    return copy;
}

//  1 static __set_key = function(_key, _player_set) {
//  2     if (is_string(_key)) _key = ord(string_upper(_key));
//  3     if (!_player_set) {
//  4         if ((os_type == os_switch) || (os_type == os_linux) || (os_type == os_macosx)) {
//  5             if (_key == 122) _key = 128; else if (_key == 123) _key = 129;
//  6         }
//  7         if ((os_type != os_macosx) && (os_type != os_linux) && (os_type != os_windows) && (os_type != 24) && (os_type != os_switch)) {
//  8             switch (_key) { case 188: _key = 44; break; case 189: _key = 45; break; ... case 192: _key = 96; break; }
//  9         }
// 10     }
// 11     type = "key";
// 12     value = _key;
// 13     __set_android_lowercase();
// 14     __set_label();
// 15     return self;
// 16 };
TWL_SCRIPT(__input_class_binding___set_key)
{
    Value key = frame.Arg(0);
    const Value playerSet = frame.Arg(1);
    frame.Line(2);
    key = KeyCodeOf(key, self, other);
    frame.Line(3);
    if (!playerSet) {
        frame.Line(4);
        if (OsTypeIs(kOsSwitch, kOsLinux, kOsMacOs)) {
            frame.Line(5);
            if (const double* corrected = Replacement(kFunctionKeys, key)) key = Real(*corrected);
        }
        frame.Line(7);
        if (!OsTypeIs(kOsMacOs, kOsLinux, kOsWindows, 24, kOsSwitch)) {
            frame.Line(8);
            if (const double* corrected = Replacement(kPunctuationKeys, key)) key = Real(*corrected);
        }
    }
    frame.Line(11);
    Set(self, n_type, kTypeKey);
    frame.Line(12);
    Set(self, n_value, key);
    frame.Line(13);
    Call(twl_Script___input_class_binding___set_android_lowercase, self, other);
    frame.Line(14);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(15);
    return Object(self);
}

//  1 static __set_gamepad_axis = function(_axis, _negative) {
//  2     type = "gamepad axis";
//  3     value = _axis;
//  4     axis_negative = _negative;
//  5     __set_label();
//  6     return self;
//  7 };
TWL_SCRIPT(__input_class_binding___set_gamepad_axis)
{
    frame.Line(2);
    Set(self, n_type, kTypeGamepadAxis);
    frame.Line(3);
    Set(self, n_value, frame.Arg(0));
    frame.Line(4);
    Set(self, n_axis_negative, frame.Arg(1));
    frame.Line(5);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(6);
    return Object(self);
}

//  1 static __set_gamepad_button = function(_button) {
//  2     type = "gamepad button";
//  3     value = _button;
//  4     __set_label();
//  5     return self;
//  6 };
TWL_SCRIPT(__input_class_binding___set_gamepad_button)
{
    frame.Line(2);
    Set(self, n_type, kTypeGamepadButton);
    frame.Line(3);
    Set(self, n_value, frame.Arg(0));
    frame.Line(4);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(5);
    return Object(self);
}

//  1 static __set_mouse_button = function(_button) {
//  2     if (_button == mb_none) __input_error("Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result");
//  3     type = "mouse button";
//  4     value = _button;
//  5     __set_label();
//  6     return self;
//  7 };
TWL_SCRIPT(__input_class_binding___set_mouse_button)
{
    const Value button = frame.Arg(0);
    frame.Line(2);
    if (QuietEqual(button, Real(mb_none))) {
        ReportError(self, other, kMouseButtonNone);
        return Undefined();
    }
    frame.Line(3);
    Set(self, n_type, kTypeMouseButton);
    frame.Line(4);
    Set(self, n_value, button);
    frame.Line(5);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(6);
    return Object(self);
}

//  1 static __set_mouse_wheel_down = function() {
//  2     type = "mouse wheel down";
//  3     __set_label();
//  4     return self;
//  5 };
TWL_SCRIPT(__input_class_binding___set_mouse_wheel_down)
{
    frame.Line(2);
    Set(self, n_type, kTypeMouseWheelDown);
    frame.Line(3);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(4);
    return Object(self);
}

//  1 static __set_mouse_wheel_up = function() {
//  2     type = "mouse wheel up";
//  3     __set_label();
//  4     return self;
//  5 };
TWL_SCRIPT(__input_class_binding___set_mouse_wheel_up)
{
    frame.Line(2);
    Set(self, n_type, kTypeMouseWheelUp);
    frame.Line(3);
    Call(twl_Script___input_class_binding___set_label, self, other);
    frame.Line(4);
    return Object(self);
}

//  1 static __set_label = function(_label) {
//  2     __label = (_label == undefined) ? __input_binding_get_label(type, value, axis_negative) : _label;
//  3     return self;
//  4 };
TWL_SCRIPT(__input_class_binding___set_label)
{
    const Value label = frame.Arg(0);
    frame.Line(2);
    Set(self, n___label,
        label.IsUndefined() ? Call(twl_Script___input_binding_get_label, self, other, Get(self, n_type),
                                   Get(self, n_value), Get(self, n_axis_negative))
                            : label);
    frame.Line(3);
    return Object(self);
}

//  1 static __get_source_type = function() {
//  2     switch (type) {
//  3         case "key": return 0;
//  4         case "mouse button": case "mouse wheel up": case "mouse wheel down": return 1;
//  5         case "gamepad button": case "gamepad axis": return 2;
//  6         case undefined: return undefined;
//  7         default: __input_error("Binding type \"", type, "\" not recognised");
//  8     }
//  9 };
TWL_SCRIPT(__input_class_binding___get_source_type)
{
    frame.Line(2);
    const Value type = Get(self, n_type);
    if (QuietEqual(type, kTypeKey)) {
        frame.Line(3);
        return Int64(kSourceKeyboard);
    }
    if (IsMouse(type)) {
        frame.Line(4);
        return Int64(kSourceMouse);
    }
    if (IsGamepad(type)) {
        frame.Line(5);
        return Int64(kSourceGamepad);
    }
    if (type.IsUndefined()) {
        frame.Line(6);
        return Undefined();
    }
    frame.Line(7);
    ReportError(self, other, kBindingTypeQuote, type, kNotRecognised);
    return Undefined();
}

namespace {

// The 19 methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___set_empty, twl_Script___input_class_binding___set_empty},
    {n_toString, twl_Script___input_class_binding_toString},
    {n___source_type_get, twl_Script___input_class_binding___source_type_get},
    {n___gamepad_set, twl_Script___input_class_binding___gamepad_set},
    {n___gamepad_get, twl_Script___input_class_binding___gamepad_get},
    {n___threshold_set, twl_Script___input_class_binding___threshold_set},
    {n___threshold_get, twl_Script___input_class_binding___threshold_get},
    {n___export, twl_Script___input_class_binding___export},
    {n___import, twl_Script___input_class_binding___import},
    {n___set_android_lowercase, twl_Script___input_class_binding___set_android_lowercase},
    {n___duplicate, twl_Script___input_class_binding___duplicate},
    {n___set_key, twl_Script___input_class_binding___set_key},
    {n___set_gamepad_axis, twl_Script___input_class_binding___set_gamepad_axis},
    {n___set_gamepad_button, twl_Script___input_class_binding___set_gamepad_button},
    {n___set_mouse_button, twl_Script___input_class_binding___set_mouse_button},
    {n___set_mouse_wheel_down, twl_Script___input_class_binding___set_mouse_wheel_down},
    {n___set_mouse_wheel_up, twl_Script___input_class_binding___set_mouse_wheel_up},
    {n___set_label, twl_Script___input_class_binding___set_label},
    {n___get_source_type, twl_Script___input_class_binding___get_source_type},
};
static_assert(sizeof kMethods / sizeof kMethods[0] == 19);

} // namespace

//  1 function __input_class_binding() constructor {
//  2     static __set_empty = function() { ... };   (and the 18 other methods, lines 2 to 20)
// 21     __set_empty();
// 22 }
TWL_CONSTRUCTOR(__input_class_binding)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(21);
    Call(twl_Script___input_class_binding___set_empty, self, other);
    return Undefined();
}
