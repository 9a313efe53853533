// __input_player_tick_sources: the player's sources read through its active profile into this
// frame's values of its basic verbs. Each verb keeps the strongest raw reading and, apart, the
// strongest normalised value over every source and alternate; a digital input counts 1 for both,
// an axis its reading and that reading mapped between its thresholds. Only a strictly greater
// input replaces what an earlier one gave. A forced value (the player's __verb_set) is the start
// of one tick's polling.
//
// Thresholds that are equal map a reading at or beyond them to 1 and one below to 0, where the
// mapping would divide by zero.
//
// A key or mouse button counts as down in a frame when it is held or went down since the frame
// before (KeyboardCheckInFrame_Fast, input_mouse_check_pressed): a tap that begins and ends
// between two frames is held in none, and would otherwise never reach its verb. Its verb is then
// pressed in that frame and released in the next.

#include "inputlib/InputInternal.h"
#include "inputlib/InputSiteAccess.h"
#include "inputlib/verbs/InputVerbStateFields.h"
#include "inputlib/verbs/InputVerbTable.h"

using namespace twl;
using namespace inputlib;

namespace {

// What one verb's polling has found so far.
struct Working {
    Value raw = Real(0);
    Value value = Real(0);
    bool analogue = false;
    bool rawAnalogue = false;
    Value minThreshold = Real(0);
    Value maxThreshold = Real(1);

    void Digital()
    {
        raw = Real(1);
        value = Real(1);
        analogue = false;
        rawAnalogue = false;
    }
};

// A binding's type is mostly the library's own text: the same holder is the same text.
bool Is(const Value& type, const Value& kind)
{
    const RValue* held = type.Raw();
    if (held->Kind() == VALUE_STRING && held->AsRefString() == kind.Raw()->AsRefString()) return true;
    return QuietEqual(type, kind);
}

// Whether a source's kind is the one given: an int64, as the library stores kinds, compared in
// place.
bool IsSourceKind(const Value& kind, int64_t given)
{
    const RValue* held = kind.Raw();
    if (held->Kind() == VALUE_INT64) return held->AsInt64() == given;
    return QuietEqual(kind, Int64(given));
}

// A member of the verb state read where its constructor put it, else through the site's guess.
Value ReadState(const VerbStateView& view, const Value& state, VerbStateSlot slot, const Name& name, uint32_t& hint)
{
    if (const RValue* member = view.Member(slot)) return Value::CopyOf(member);
    return GetAt(state, name, hint);
}

// The same for a write.
[[gnu::always_inline]] inline void WriteState(const VerbStateView& view, const Value& state, VerbStateSlot slot, const Name& name, uint32_t& hint,
                const Value& value)
{
    if (RValue* member = view.Member(slot)) return VerbStateStore(view.State(), *member, *value.Raw());
    SetAt(state, name, hint, value);
}

// What an alternate read in place is.
enum class InPlace { Key, NoType, Other };

// A binding's members type, value and __android_lowercase (null where absent) polled where they
// lie: held is set where its key is down in the frame. A type undefined is NoType (it polls
// nothing); Key for the library's own "key" text with a real key code (and a real lowercase where
// it counts); Other, having read nothing more, for everything the general path must read.
InPlace PollKeyMembers(const RValue* type, const RValue* key, const RValue* lowercase, bool android, bool& held)
{
    if (!type) return InPlace::Other;
    if (type->Kind() == VALUE_UNDEFINED) return InPlace::NoType;
    if (type->Kind() != VALUE_STRING || type->AsRefString() != kTypeKey.Raw()->AsRefString()) return InPlace::Other;
    if (!key || key->Kind() != VALUE_REAL || !lowercase) return InPlace::Other;
    const bool lowercaseKey = android && lowercase->Kind() != VALUE_UNDEFINED;
    if (lowercaseKey && lowercase->Kind() != VALUE_REAL) return InPlace::Other;
    if (KeyboardCheckInFrame_Fast(Convert_TruncToInt32(key->AsReal())) != 0) held = true;
    if (lowercaseKey && KeyboardCheckInFrame_Fast(Convert_TruncToInt32(lowercase->AsReal())) != 0) held = true;
    return InPlace::Key;
}

// Alternate a of the array (alternates) read in place: the element, its members, the array's
// owner stamped as the element's checked read stamps it (where it is read).
InPlace PollKeyAt(const RValue* alternates, int32_t a, bool android, bool& held)
{
    static uint32_t typeHint = 0;
    static uint32_t keyHint = 0;
    static uint32_t lowercaseHint = 0;
    RefDynamicArrayOfRValue* array = alternates->Kind() == VALUE_ARRAY ? alternates->AsArray() : nullptr;
    if (!array || a < 0 || a >= array->m_length) return InPlace::Other;
    const RValue& element = array->m_items[a];
    PTObjectBase* binding = element.Kind() == VALUE_OBJECT ? element.AsObject() : nullptr;
    const RValue* type = SiteMember(binding, n_type.Id(), typeHint);
    const bool keyType = type && type->Kind() == VALUE_STRING;
    const RValue* key = keyType ? SiteMember(binding, n_value.Id(), keyHint) : nullptr;
    const RValue* lowercase = keyType ? SiteMember(binding, n___android_lowercase.Id(), lowercaseHint) : nullptr;
    const InPlace read = PollKeyMembers(type, key, lowercase, android, held);
    if (read != InPlace::Other) Array_StampOwner(array);
    return read;
}

// The same through the members the table found of the binding, while its map proves them.
InPlace PollKeyAt(VerbTableEntry& entry, const RValue* alternates, int32_t a, bool android, bool& held)
{
    if (a >= VerbTableEntry::kBindings) return PollKeyAt(alternates, a, android, held);
    RefDynamicArrayOfRValue* array = alternates->AsArray();
    if (!array || a < 0 || a >= array->m_length) return InPlace::Other;
    const RValue& element = array->m_items[a];
    PTObjectBase* binding = element.Kind() == VALUE_OBJECT ? element.AsObject() : nullptr;
    VerbTableEntry::Binding& known = entry.bindings[a];
    VariableMap* map = binding ? binding->m_variables : nullptr;
    if (!binding || binding != known.binding || map != known.map || !map || VariableMap_Shape(map) != known.shape)
        [[unlikely]] {
        known = {};
        if (!binding || binding->m_kind != OBJECT_KIND_STRUCT || binding == GlobalObject || binding->m_slots || !map ||
            VariableMap_Shape(map) == 0)
            return PollKeyAt(alternates, a, android, held);
        const auto own = [map](const Name& name) -> const RValue* {
            RValue** field = VariableMap_Find(map, name.Id());
            return field && !twl::detail::IsAccessorMember(*field) ? *field : nullptr;
        };
        known = {binding, map, VariableMap_Shape(map), own(n_type), own(n_value), own(n___android_lowercase)};
    }
    // A member that holds an accessor now is read by the general path, which runs it.
    for (const RValue* member : {known.type, known.value, known.lowercase})
        if (member && twl::detail::IsAccessorMember(member)) return InPlace::Other;
    const InPlace read = PollKeyMembers(known.type, known.value, known.lowercase, android, held);
    if (read != InPlace::Other) Array_StampOwner(array);
    return read;
}

// The same for the general path, which reads every other binding itself: true where a key
// binding was polled (a binding of no type is read there again, which stamps nothing new).
bool PollKeyInPlace(const Value& alternateArray, int32_t a, bool android, Working& working)
{
    bool held = false;
    if (PollKeyAt(alternateArray.Raw(), a, android, held) != InPlace::Key) return false;
    if (held) working.Digital();
    return true;
}

// The plain struct an element or member holds, else null.
PTObjectBase* PlainStruct(const RValue& value)
{
    if (value.Kind() != VALUE_OBJECT) return nullptr;
    PTObjectBase* object = value.AsObject();
    return object && object->m_kind == OBJECT_KIND_STRUCT && object != GlobalObject ? object : nullptr;
}

// Whether each of the player's sources is the keyboard (its kind an int64 of the keyboard's), read
// in place with the array's owner stamped as each element's checked read stamps it.
bool SourcesAllKeyboard(const Value& sources, int32_t sourceCount)
{
    static uint32_t sourceHint = 0;
    const RValue* held = sources.Raw();
    RefDynamicArrayOfRValue* array = held->Kind() == VALUE_ARRAY ? held->AsArray() : nullptr;
    for (int32_t s = 0; s < sourceCount; ++s) {
        if (!array || s >= array->m_length) return false;
        Array_StampOwner(array);
        const RValue* kind = SiteMember(PlainStruct(array->m_items[s]), n___source.Id(), sourceHint);
        if (!kind || kind->Kind() != VALUE_INT64 || kind->AsInt64() != kSourceKeyboard) return false;
    }
    return true;
}

// One verb's polling made where everything lies, in the shape most games give every verb: nothing
// forced, every source the keyboard (SourcesAllKeyboard), every alternate a key binding (see
// PollKeyMembers) or one of no type. What the general path would store then: raw and value 1
// where a key is down in the frame, else 0, no analogue, thresholds 0 and 1; each array's owner
// stamped as its checked read stamps it. False, having stored nothing, where the general path must
// poll (it reads everything again).
bool PollKeysInPlace(const ProvenVerbState& proven, PTObjectBase* profile, int32_t sourceCount, int32_t alternates,
                     bool android)
{
    VariableMapSlot* slots = proven.slots;
    const auto at = [slots](VerbStateSlot slot) -> RValue& { return slots[slot].value; };
    // An object in any member read or written here could be an accessor: the general path runs it.
    for (VerbStateSlot member : {kSlotForceValue, kSlotForceAnalogue, kSlotValue, kSlotRaw, kSlotRawAnalogue,
                                 kSlotAnalogue, kSlotMinThreshold, kSlotMaxThreshold})
        if (at(member).Kind() == VALUE_OBJECT) return false;
    if (at(kSlotForceValue).Kind() != VALUE_UNDEFINED && at(kSlotForceAnalogue).Kind() != VALUE_UNDEFINED) return false;
    bool on = false;
    if (sourceCount > 0) {
        // Every source polls the same alternates the same way.
        const RValue* held = VerbTable::Alternates(*proven.entry, profile);
        if (!held || held->Kind() != VALUE_ARRAY) return false;
        for (int32_t a = 0; a < alternates; ++a)
            if (PollKeyAt(*proven.entry, held, a, android, on) == InPlace::Other) return false;
    }
    const double reading = on ? 1 : 0;
    PTObjectBase* state = proven.state;
    VerbStateStore(state, at(kSlotValue), __builtin_bit_cast(uint64_t, reading), 0, VALUE_REAL);
    VerbStateStore(state, at(kSlotRaw), __builtin_bit_cast(uint64_t, reading), 0, VALUE_REAL);
    VerbStateStore(state, at(kSlotRawAnalogue), __builtin_bit_cast(uint64_t, 0.0), 0, VALUE_BOOL);
    VerbStateStore(state, at(kSlotAnalogue), __builtin_bit_cast(uint64_t, 0.0), 0, VALUE_BOOL);
    VerbStateStore(state, at(kSlotMinThreshold), __builtin_bit_cast(uint64_t, 0.0), 0, VALUE_REAL);
    VerbStateStore(state, at(kSlotMaxThreshold), __builtin_bit_cast(uint64_t, 1.0), 0, VALUE_REAL);
    return true;
}

// The mouse's three types, on either source that reads the mouse; false for another type.
bool PollMouse(PTObjectBase* self, PTObjectBase* other, const Value& type, const Value& binding, Working& working)
{
    if (Is(type, kTypeMouseButton)) {
        const Value button = GetAt(binding, n_value, INPUT_SITE_HINT());
        if (Call(twl_Script_input_mouse_check, self, other, button) ||
            Call(twl_Script_input_mouse_check_pressed, self, other, button))
            working.Digital();
    } else if (Is(type, kTypeMouseWheelUp)) {
        if (Call(f_mouse_wheel_up, self, other)) working.Digital();
    } else if (Is(type, kTypeMouseWheelDown)) {
        if (Call(f_mouse_wheel_down, self, other)) working.Digital();
    } else {
        return false;
    }
    return true;
}

// The binding's reading mapped into [0, 1] between the thresholds.
Value Normalised(PTObjectBase* self, PTObjectBase* other, const Value& reading, const Value& minimum,
                 const Value& maximum)
{
    if (maximum == minimum) return Real(reading >= minimum ? 1 : 0);
    return Call(f_clamp, self, other, (reading - minimum) / (maximum - minimum), Real(0), Real(1));
}

// The axis rule for an axis binding on a connected gamepad.
void PollAxis(PTObjectBase* self, PTObjectBase* other, const Value& gamepad, const Value& binding, Working& working)
{
    const Value axis = GetAt(binding, n_value, INPUT_SITE_HINT());
    Value reading = Call(twl_Script_input_gamepad_value, self, other, gamepad, axis);
    Value minimum = GetAt(binding, n___threshold_min, INPUT_SITE_HINT());
    Value maximum = GetAt(binding, n___threshold_max, INPUT_SITE_HINT());
    if (minimum.IsUndefined() || maximum.IsUndefined()) {
        const Value thresholds = CallOwn(self, n___axis_threshold_get, axis);
        minimum = Get(thresholds, n_mini);
        maximum = Get(thresholds, n_maxi);
    }
    if (GetAt(binding, n_axis_negative, INPUT_SITE_HINT())) reading = Real(0) - reading;
    const Value normalised = Normalised(self, other, reading, minimum, maximum);
    if (reading > working.raw) {
        working.raw = reading;
        working.rawAnalogue = true;
        working.minThreshold = minimum;
        working.maxThreshold = maximum;
    }
    if (normalised > working.value) {
        working.value = normalised;
        working.analogue = true;
    }
}

} // namespace

//  1 function __input_player_tick_sources() {
//  2     if (__profile_name == undefined) return;
//  3     var _profile = __profiles_dict[$ __profile_name];
//  4     var _gamepad_index_rule = ((global.__input_source_mode == INPUT_SOURCE_MODE.MULTIDEVICE) && (__index == 0));
//  5     var _v = 0;
//  6     repeat(array_length(global.__input_basic_verb_array)) {
//  7         var _verb_name = global.__input_basic_verb_array[_v];
//  8         var _verb_state = __verb_state_dict[$ _verb_name];
//  9         var _raw = 0; var _value = 0; var _analogue = false; var _raw_analogue = false; var _min_threshold = 0; var _max_threshold = 1;
// 10         if ((_verb_state.force_value != undefined) && (_verb_state.force_analogue != undefined)) {
// 11             _raw = _verb_state.force_value; _value = _raw; _analogue = _verb_state.force_analogue; _raw_analogue = _analogue;
// 12             _verb_state.force_value = undefined; _verb_state.force_analogue = undefined;
// 13         }
// 14         var _s = 0;
// 15         repeat(array_length(__source_array)) {
// 16             var _source = __source_array[_s];
// 17             var _alternate_array = _profile[$ _verb_name];
// 18             switch (_source.__source) {
// 19                 case INPUT_SOURCE.KEYBOARD: <for each alternate: "key" when keyboard_check(floor(value)) || keyboard_check_pressed(floor(value)), and on Android the same of __android_lowercase; "mouse button" when input_mouse_check(value) || input_mouse_check_pressed(value); "mouse wheel up", "mouse wheel down" when mouse_wheel_up(), mouse_wheel_down(); each a digital hit; undefined nothing; another type unsupported> break;
// 20                 case INPUT_SOURCE.MOUSE: <for each alternate: the three mouse types as above; undefined nothing; another type ("key" too) unsupported> break;
// 21                 case INPUT_SOURCE.GAMEPAD: if (input_gamepad_is_connected(_source.__gamepad)) <for each alternate, skipped under the rule when tied to another gamepad: "gamepad button" a digital hit when input_gamepad_check(_source.__gamepad, value); "gamepad axis" the axis rule; undefined nothing; another type unsupported> break;
// 22             }
// 23             ++_s;
// 24         }
// 25         _verb_state.value = _value; _verb_state.raw = _raw; _verb_state.raw_analogue = _raw_analogue; _verb_state.analogue = _analogue; _verb_state.min_threshold = _min_threshold; _verb_state.max_threshold = _max_threshold;
// 26         ++_v;
// 27     }
// 28 }
// 29 <unsupported: if ((global.__input_source_mode != INPUT_SOURCE_MODE.MIXED) && (global.__input_source_mode != INPUT_SOURCE_MODE.MULTIDEVICE)) __input_error("Binding unsupported for ", _source, "\n", _binding);>
// 30 <the axis rule: _reading = input_gamepad_value(_source.__gamepad, value), negated for axis_negative; the binding's thresholds, or __axis_threshold_get(value)'s mini and maxi when either is undefined; _normalised = clamp((_reading - _min)/(_max - _min), 0, 1), 1 or 0 as _reading reaches equal thresholds or not; a greater _reading takes _raw, _raw_analogue and the thresholds, a greater _normalised _value and _analogue>
TWL_SCRIPT(__input_player_tick_sources)
{
    frame.Line(2);
    const Value profileName = Get(self, n___profile_name);
    if (profileName.IsUndefined()) return Undefined();
    frame.Line(3);
    const Value profile = GetByName(Get(self, n___profiles_dict), profileName);
    frame.Line(4);
    const Value mode = GetGlobal(n___input_source_mode);
    const bool gamepadIndexRule = QuietEqual(mode, Int64(kSourceModeMultidevice)) &&
                                  QuietEqual(Get(self, n___index), Real(0));
    const bool reportUnsupported = !QuietEqual(mode, Int64(kSourceModeMixed)) &&
                                   !QuietEqual(mode, Int64(kSourceModeMultidevice));
    const bool android = OsTypeIs(kOsAndroid);
    const int32_t alternates = INPUT_MAX_ALTERNATE_BINDINGS().ToInt32();
    const Value verbNames = GetGlobal(n___input_basic_verb_array);
    const Value verbStates = Get(self, n___verb_state_dict);
    const Value sources = Get(self, n___source_array);
    const int32_t sourceCount = Call(f_array_length, self, other, sources).ToInt32();

    frame.Line(6);
    const int32_t verbCount = Call(f_array_length, self, other, verbNames).ToInt32();
    static ByNameSite verbStateSite;
    static ByNameSite alternatesSite;
    const VerbTable::Use use;
    VerbTable* table = VerbTable::Of(Target(verbStates).Object(), VerbList::Basic);
    PTObjectBase* profileObject = Target(profile).Object();
    // Whether the sources are all the keyboard, read again after any verb the general path polls.
    enum class Known : uint8_t { Unknown, Yes, No };
    Known keyboardOnly = Known::Unknown;
    for (int32_t v = 0; v < verbCount; ++v) {
        if (const RValue* names = verbNames.Raw();
            table && names->Kind() == VALUE_ARRAY && names->AsArray() && v < names->AsArray()->m_length) {
            // As the name's checked read stamps it.
            Array_StampOwner(names->AsArray());
            const ProvenVerbState proven = table->At(v, &names->AsArray()->m_items[v]);
            if (keyboardOnly == Known::Unknown)
                keyboardOnly = SourcesAllKeyboard(sources, sourceCount) ? Known::Yes : Known::No;
            if (proven.state && keyboardOnly == Known::Yes &&
                PollKeysInPlace(proven, profileObject, sourceCount, alternates, android))
                continue;
        }
        // The general path may run scripts, which may change the sources.
        keyboardOnly = Known::Unknown;
        frame.Line(7);
        const Value verbName = verbNames.At(v);
        frame.Line(8);
        const Value state = verbStateSite.Get(verbStates, verbName);
        frame.Line(9);
        Working working;
        frame.Line(10);
        const VerbStateView view(Target(state).Object());
        const Value forceValue = ReadState(view, state, kSlotForceValue, n_force_value, INPUT_SITE_HINT());
        const Value forceAnalogue = ReadState(view, state, kSlotForceAnalogue, n_force_analogue, INPUT_SITE_HINT());
        if (!forceValue.IsUndefined() && !forceAnalogue.IsUndefined()) {
            frame.Line(11);
            working.raw = forceValue;
            working.value = forceValue;
            working.analogue = bool(forceAnalogue);
            working.rawAnalogue = working.analogue;
            frame.Line(12);
            WriteState(view, state, kSlotForceValue, n_force_value, INPUT_SITE_HINT(), Undefined());
            WriteState(view, state, kSlotForceAnalogue, n_force_analogue, INPUT_SITE_HINT(), Undefined());
        }
        for (int32_t s = 0; s < sourceCount; ++s) {
            frame.Line(16);
            const Value source = sources.At(s);
            frame.Line(17);
            const Value alternateArray = alternatesSite.Get(profile, verbName);
            frame.Line(18);
            const Value kind = GetAt(source, n___source, INPUT_SITE_HINT());
            const auto unsupported = [&](const Value& binding) {
                frame.Line(29);
                if (reportUnsupported) ReportError(self, other, kBindingUnsupportedFor, source, kNewline, binding);
            };
            if (IsSourceKind(kind, kSourceKeyboard)) {
                frame.Line(19);
                for (int32_t a = 0; a < alternates; ++a) {
                    if (PollKeyInPlace(alternateArray, a, android, working)) continue;
                    const Value binding = alternateArray.At(a);
                    const Value type = GetAt(binding, n_type, INPUT_SITE_HINT());
                    if (Is(type, kTypeKey)) {
                        if (KeyboardCheckInFrame_Fast(GetAt(binding, n_value, INPUT_SITE_HINT()).ToInt32()) != 0)
                            working.Digital();
                        const Value lowercase = GetAt(binding, n___android_lowercase, INPUT_SITE_HINT());
                        if (android && !lowercase.IsUndefined() && KeyboardCheckInFrame_Fast(lowercase.ToInt32()) != 0)
                            working.Digital();
                    } else if (!PollMouse(self, other, type, binding, working) && !type.IsUndefined()) {
                        unsupported(binding);
                    }
                }
            } else if (IsSourceKind(kind, kSourceMouse)) {
                frame.Line(20);
                for (int32_t a = 0; a < alternates; ++a) {
                    const Value binding = alternateArray.At(a);
                    const Value type = GetAt(binding, n_type, INPUT_SITE_HINT());
                    if (!PollMouse(self, other, type, binding, working) && !type.IsUndefined()) unsupported(binding);
                }
            } else if (IsSourceKind(kind, kSourceGamepad)) {
                frame.Line(21);
                const Value gamepad = GetAt(source, n___gamepad, INPUT_SITE_HINT());
                if (!Call(twl_Script_input_gamepad_is_connected, self, other, gamepad)) continue;
                for (int32_t a = 0; a < alternates; ++a) {
                    frame.Line(21);
                    const Value binding = alternateArray.At(a);
                    if (gamepadIndexRule) {
                        const Value tied = GetAt(binding, n___gamepad_index, INPUT_SITE_HINT());
                        if (!tied.IsUndefined() && !QuietEqual(tied, gamepad)) continue;
                    }
                    const Value type = GetAt(binding, n_type, INPUT_SITE_HINT());
                    if (Is(type, kTypeGamepadButton)) {
                        if (Call(twl_Script_input_gamepad_check, self, other, gamepad,
                                 GetAt(binding, n_value, INPUT_SITE_HINT())))
                            working.Digital();
                    } else if (Is(type, kTypeGamepadAxis)) {
                        frame.Line(30);
                        PollAxis(self, other, gamepad, binding, working);
                    } else if (!type.IsUndefined()) {
                        unsupported(binding);
                    }
                }
            }
        }
        frame.Line(25);
        WriteState(view, state, kSlotValue, n_value, INPUT_SITE_HINT(), working.value);
        WriteState(view, state, kSlotRaw, n_raw, INPUT_SITE_HINT(), working.raw);
        WriteState(view, state, kSlotRawAnalogue, n_raw_analogue, INPUT_SITE_HINT(), Bool(working.rawAnalogue));
        WriteState(view, state, kSlotAnalogue, n_analogue, INPUT_SITE_HINT(), Bool(working.analogue));
        WriteState(view, state, kSlotMinThreshold, n_min_threshold, INPUT_SITE_HINT(), working.minThreshold);
        WriteState(view, state, kSlotMaxThreshold, n_max_threshold, INPUT_SITE_HINT(), working.maxThreshold);
    }
    return Undefined();
}
