#pragma once
// What the input library's files share: the member names and built-in links its scripts use, the
// runner's constants as named numbers, the binding type strings, the message table (every fixed
// text of the library once), the reporters and the platform accessor.
//
// Invariants of the library's state (globals of the game, built by __input_initialize):
// - Nothing but __input_initialize creates the library's globals: every public function calls it
//   first, and a function that does not reads globals that exist only after it has run.
// - The key tables (__input_key_name_dict, __input_ignore_key_dict) are structs whose member
//   names are key codes in text form ("65"); a key given as a string stands for the code of its
//   upper-cased first character wherever a function converts it.
// - A binding's members keep the order and the names of its constructor; its methods are shared
//   through the constructor's statics struct, so every binding finds them by name.
// - Messages are joined from pieces passed as values: a value between two pieces is data, never
//   part of a format.

#include "script/Kit.h"
#include "inputlib/InputConfig.h"

namespace inputlib {

using namespace twl::literals;

// Globals of the library.
TWL_NAME(__input_initialization_phase);
TWL_NAME(__input_frame);
TWL_NAME(__input_cleared);
TWL_NAME(__input_keyboard_allowed);
TWL_NAME(__input_mouse_allowed_on_platform);
TWL_NAME(__input_window_focus_block_mouse);
TWL_NAME(__input_pointer_index);
TWL_NAME(__input_tap_click);
TWL_NAME(__input_basic_verb_dict);
TWL_NAME(__input_chord_verb_dict);
TWL_NAME(__input_combo_verb_dict);
TWL_NAME(__input_key_name_dict);
TWL_NAME(__input_ignore_key_dict);
TWL_NAME(__input_gamepads);
TWL_NAME(__input_source_keyboard);
TWL_NAME(__input_source_mouse);
TWL_NAME(__input_source_gamepad);

// The globals through which script files hand out their functions at start-up.
TWL_NAME(__input_axis_is_directional);
TWL_NAME(__input_trace);
TWL_NAME(__input_trace_loud);
TWL_NAME(__input_error);
TWL_NAME(__input_ensure_unique_verb_name);
TWL_NAME(__input_get_previous_time);
TWL_NAME(__input_get_time);
TWL_NAME(__input_exception_handler);
TWL_NAME(__input_keyboard_key);
TWL_NAME(__input_key_name_set);
TWL_NAME(input_ignore_key_remove);
TWL_NAME(input_keyboard_check);

// The runner's built-in variables.
TWL_NAME(os_type);
TWL_NAME(mouse_button);
TWL_NAME(keyboard_key);
TWL_NAME(keyboard_lastchar);

// A binding's data members, in the order its constructor makes them.
TWL_NAME(type);
TWL_NAME(value);
TWL_NAME(axis_negative);
TWL_NAME(__label);
TWL_NAME(__gamepad_index);
TWL_NAME(__gamepad_description);
TWL_NAME(__android_lowercase);
TWL_NAME(__threshold_min);
TWL_NAME(__threshold_max);

// The same members, as a binding's copy and its tests walk them.
inline const twl::Name* const kBindingMembers[] = {&n_type,
                                                   &n_value,
                                                   &n_axis_negative,
                                                   &n___label,
                                                   &n___gamepad_index,
                                                   &n___gamepad_description,
                                                   &n___android_lowercase,
                                                   &n___threshold_min,
                                                   &n___threshold_max};

// A binding's methods, in the order they are attached.
TWL_NAME(__set_empty);
TWL_NAME(toString);
TWL_NAME(__source_type_get);
TWL_NAME(__gamepad_set);
TWL_NAME(__gamepad_get);
TWL_NAME(__threshold_set);
TWL_NAME(__threshold_get);
TWL_NAME(__export);
TWL_NAME(__import);
TWL_NAME(__set_android_lowercase);
TWL_NAME(__duplicate);
TWL_NAME(__set_key);
TWL_NAME(__set_gamepad_axis);
TWL_NAME(__set_gamepad_button);
TWL_NAME(__set_mouse_button);
TWL_NAME(__set_mouse_wheel_down);
TWL_NAME(__set_mouse_wheel_up);
TWL_NAME(__set_label);
TWL_NAME(__get_source_type);

// Members of the records: a binding's export record, a threshold {mini, maxi}, a gamepad's
// description, an exception's long message, a source's kind and slot.
TWL_NAME(gamepad_description);
TWL_NAME(threshold_min);
TWL_NAME(threshold_max);
TWL_NAME(mini);
TWL_NAME(maxi);
TWL_NAME(description);
TWL_NAME(longMessage);
TWL_NAME(__source);
TWL_NAME(__gamepad);

TWL_FUNCTION(show_error);
TWL_FUNCTION(show_message);
TWL_FUNCTION(show_question);
TWL_FUNCTION(clipboard_set_text);
TWL_FUNCTION(string);
TWL_FUNCTION(string_upper);
TWL_FUNCTION(string_lower);
TWL_FUNCTION(real);
TWL_FUNCTION(ord);
TWL_FUNCTION(chr);
TWL_FUNCTION(typeof);
TWL_FUNCTION(is_string);
TWL_FUNCTION(is_struct);
TWL_FUNCTION(is_bool);
TWL_FUNCTION(is_real);
TWL_FUNCTION(is_int32);
TWL_FUNCTION(is_int64);
TWL_FUNCTION(is_nan);
TWL_FUNCTION(is_infinity);
TWL_FUNCTION(array_create);
TWL_FUNCTION(array_length);
TWL_FUNCTION(variable_global_exists);
TWL_FUNCTION(variable_struct_remove);
TWL_FUNCTION(variable_struct_names_count);
TWL_FUNCTION(keyboard_check_pressed);
TWL_FUNCTION(keyboard_check_released);
TWL_FUNCTION(device_mouse_check_button);
TWL_FUNCTION(gamepad_is_connected);
TWL_FUNCTION(gamepad_get_description);

// The runner's constants, as the library's source names them.
constexpr double vk_anykey = 1;
constexpr double mb_none = 0;
constexpr double mb_left = 1;
constexpr double gp_select = 32777;
constexpr double gp_padu = 32781;
constexpr double gp_padd = 32782;
constexpr double gp_padl = 32783;
constexpr double gp_padr = 32784;
constexpr double gp_axislh = 32785;
constexpr double gp_axislv = 32786;
constexpr double gp_axisrh = 32787;
constexpr double gp_axisrv = 32788;
constexpr double gp_touchpad = 32891;

// The platforms the library tells apart by name; the others it tests by number only.
constexpr double kOsWindows = 0;
constexpr double kOsMacOs = 1;
constexpr double kOsAndroid = 4;
constexpr double kOsLinux = 6;
constexpr double kOsSwitch = 21;

// Source kinds, as a binding's __get_source_type gives them.
constexpr int64_t kSourceKeyboard = 0;
constexpr int64_t kSourceMouse = 1;
constexpr int64_t kSourceGamepad = 2;

// The six binding types.
inline const twl::Value& kTypeKey = "key"_s;
inline const twl::Value& kTypeMouseButton = "mouse button"_s;
inline const twl::Value& kTypeMouseWheelUp = "mouse wheel up"_s;
inline const twl::Value& kTypeMouseWheelDown = "mouse wheel down"_s;
inline const twl::Value& kTypeGamepadButton = "gamepad button"_s;
inline const twl::Value& kTypeGamepadAxis = "gamepad axis"_s;

// The message table. Errors are "Input 5.3.1:\n", the pieces joined, "\n "; traces "Input: " and
// the pieces joined; loud traces "Input: LOUD " and the pieces joined, the box the pieces alone.
inline const twl::Value& kTracePrefix = "Input: "_s;
inline const twl::Value& kLoudTracePrefix = "Input: LOUD "_s;
inline const twl::Value& kErrorHead = "Input 5.3.1:\n"_s;
inline const twl::Value& kErrorTail = "\n "_s;
inline const twl::Value& kBasicVerbNamed = "A basic verb named \""_s;
inline const twl::Value& kChordNamed = "A chord named \""_s;
inline const twl::Value& kComboNamed = "A combo named \""_s;
inline const twl::Value& kAlreadyExists = "\" already exists"_s;
inline const twl::Value& kCopyQuestion = "Would you like to copy this error to your clipboard?"_s;
inline const twl::Value& kCannotIgnoreAnyKey = "Cannot ignore vk_anykey (="_s;
inline const twl::Value& kCloseBracket = ")"_s;
inline const twl::Value& kCouldNotIgnore = "Could not ignore keycode "_s;
inline const twl::Value& kAlreadyIgnored = ", it is already ignored"_s;
inline const twl::Value& kCouldNotUnignore = "Could not un-ignore keycode "_s;
inline const twl::Value& kAlreadyPermitted = ", it is already permitted"_s;
inline const twl::Value& kTypeNotDefined = "Warning! Binding type has not been defined"_s;
inline const twl::Value& kUnhandledBindingType = "Unhandled binding type \""_s;
inline const twl::Value& kQuote = "\""_s;
inline const twl::Value& kBindingTypeQuote = "Binding type \""_s;
inline const twl::Value& kNotRecognised = "\" not recognised"_s;
inline const twl::Value& kMouseButtonNone =
    "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result"_s;
inline const twl::Value& kCouldNotImport = "Warning! Could not import binding, clearing this binding (typeof="_s;
inline const twl::Value& kBindingQuote = "Binding \""_s;
inline const twl::Value& kNotFoundCorrupted = "\" not found; binding is corrupted"_s;
// An export record whose member is present but unusable is refused as a whole.
inline const twl::Value& kInvalidCorrupted = "\" is invalid; binding is corrupted"_s;
inline const twl::Value& kLegacyConstant = "Warning! Legacy gamepad constant found, updating value (= "_s;
inline const twl::Value& kRemoved =
    "This function has been removed\nPlease use __input_config_profiles_and_default_bindings() to set up default bindings"_s;

// Texts of a binding: its empty label, the pieces of its text form, and the export record's member
// names, which the import's reports name.
inline const twl::Value& kEmptyBinding = "empty binding"_s;
inline const twl::Value& kGamepadPart = ", gamepad="_s;
inline const twl::Value& kSpace = " "_s;
inline const twl::Value& kThresholdPart = ", threshold="_s;
inline const twl::Value& kArrow = "->"_s;
inline const twl::Value& kRecordType = "type"_s;
inline const twl::Value& kRecordValue = "value"_s;
inline const twl::Value& kRecordAxisNegative = "axis_negative"_s;
inline const twl::Value& kRecordGamepadDescription = "gamepad_description"_s;
inline const twl::Value& kRecordThresholdMin = "threshold_min"_s;
inline const twl::Value& kRecordThresholdMax = "threshold_max"_s;

// Phases of the library's start-up.
inline const twl::Value& kPhasePending = "Pending"_s;
inline const twl::Value& kPhaseComplete = "Complete"_s;
inline const twl::Value& kPhaseName = "__input_initialization_phase"_s;

// The library's reports, as its scripts make them: __input_error(pieces...), which does not
// return while errors are raised, and __input_trace(pieces...).
template <class... A>
void ReportError(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___input_error, self, other, pieces...);
}
template <class... A>
void ReportTrace(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___input_trace, self, other, pieces...);
}

// The library's one-time set-up, which every public function calls first.
inline void Initialize(PTObjectBase* self, PTObjectBase* other)
{
    twl::Call(twl_Script___input_initialize, self, other);
}

// Stand-in of the input sources' start-up: the three source globals (standins/InputSourceGlobals.cpp).
void StandIn_MakeSources(PTObjectBase* self, PTObjectBase* other);

// os_type, read through the one accessor a test may override.
inline twl::Value OsType()
{
    return InputConfig_OsType();
}
// Whether os_type is one of the numbers.
template <class... N>
bool OsTypeIs(N... numbers)
{
    const twl::Value os = OsType();
    return ((os == twl::Real(numbers)) || ...);
}

// The body of input_keyboard_check_pressed and _released, lines 2 to 4: the library set up, then
// the runner's check of the key unless the keyboard is not allowed or momentary input is cleared.
inline twl::Value KeyboardEdge(twl::Frame& frame, const twl::Function& check, const twl::Value& key, PTObjectBase* self,
                               PTObjectBase* other)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (!twl::GetGlobal(n___input_keyboard_allowed) || twl::GetGlobal(n___input_cleared)) return twl::Bool(false);
    frame.Line(4);
    return twl::Call(check, self, other, key);
}

// A key given as a string stands for the code of its upper-cased first character.
inline twl::Value KeyCodeOf(const twl::Value& key, PTObjectBase* self, PTObjectBase* other)
{
    if (!bool(twl::Call(f_is_string, self, other, key))) return key;
    return twl::Call(f_ord, self, other, twl::Call(f_string_upper, self, other, key));
}

} // namespace inputlib
