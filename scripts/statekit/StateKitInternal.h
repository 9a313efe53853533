#pragma once
// What the state-machine library's files share: the member names and built-in links its scripts
// use, the event origin codes, and the message table, where every fixed text of the library
// stands once.
//
// Invariants of a machine (the struct StateKit builds):
// - Every method member is bound to the machine, so a method's self is always its machine; every
//   event record's func is bound to the owner, so state functions run with the owner as self.
// - The current state is __childQueue[0] while that stack has entries, else __history[0].
// - __history holds 2 names while history is disabled, at most max(2, __historyMaxSize) while
//   it is enabled, newest first.
// - Every event name a state uses is a member of __defaultEvents, and every state's events
//   struct holds a record for every member of __defaultEvents.
// - The parent links of __parent never form a cycle: add_child refuses the link that would
//   close one, so every upward walk ends at a state without a parent.
// - leave and enter hold the machine's own methods (or the event methods set for them) except
//   while a change runs a caller's functions in their place.

#include "script/Kit.h"
#include "statekit/StateKitConfig.h"

namespace statekit {

using namespace twl::literals;

// Data members, in the order the constructor makes them.
TWL_NAME(__owner);
TWL_NAME(__states);
TWL_NAME(__transitions);
TWL_NAME(__wildTransitions);
TWL_NAME(__on_events);
TWL_NAME(__initState);
TWL_NAME(__execEnter);
TWL_NAME(__currEvent);
TWL_NAME(__tempEvent);
TWL_NAME(__parent);
TWL_NAME(__childQueue);
TWL_NAME(__stateStartTime);
TWL_NAME(__history);
TWL_NAME(__historyMaxSize);
TWL_NAME(__historyEnabled);
TWL_NAME(__defaultEvents);
TWL_NAME(__invalidStateNames);

// Method members, in the order the constructor sets them.
TWL_NAME(__add);
TWL_NAME(__add_transition);
TWL_NAME(__add_event_method);
TWL_NAME(__assert_event_available);
TWL_NAME(__assert_event_name_valid);
TWL_NAME(__assert_state_name_valid);
TWL_NAME(__assert_transition_name_valid);
TWL_NAME(__broadcast_event);
TWL_NAME(__change);
TWL_NAME(__create_events_struct);
TWL_NAME(__execute);
TWL_NAME(__func_exec);
TWL_NAME(__get_current_state);
TWL_NAME(__history_add);
TWL_NAME(__history_fit_contents);
TWL_NAME(__is_really_a_method);
TWL_NAME(__is_state_defined);
TWL_NAME(__set_default_event);
TWL_NAME(__statekit_error);
TWL_NAME(__statekit_trace);
TWL_NAME(__transition_exists);
TWL_NAME(__trigger);
TWL_NAME(__try_triggers);
TWL_NAME(__update_events_from_parent);
TWL_NAME(__update_states);
TWL_NAME(add);
TWL_NAME(change);
TWL_NAME(state_is);
TWL_NAME(state_exists);
TWL_NAME(get_states);
TWL_NAME(get_current_state);
TWL_NAME(get_previous_state);
TWL_NAME(get_time);
TWL_NAME(set_time);
TWL_NAME(on);
TWL_NAME(add_child);
TWL_NAME(inherit);
TWL_NAME(event_set_default_function);
TWL_NAME(event_get_current_function);
TWL_NAME(event_exists);
TWL_NAME(enter);
TWL_NAME(leave);
TWL_NAME(add_transition);
TWL_NAME(add_wildcard_transition);
TWL_NAME(add_reflexive_transition);
TWL_NAME(transition_exists);
TWL_NAME(trigger);
TWL_NAME(history_enable);
TWL_NAME(history_disable);
TWL_NAME(history_is_enabled);
TWL_NAME(history_set_max_size);
TWL_NAME(history_get_max_size);
TWL_NAME(history_get);

// Members of the records: event records {exists, func}, the data of an event method
// {exec, event}, transition records {to, condition, leave, enter}.
TWL_NAME(exists);
TWL_NAME(func);
TWL_NAME(exec);
TWL_NAME(event);
TWL_NAME(to);
TWL_NAME(condition);

// The global that holds the constructor.
TWL_NAME(StateKit);

TWL_FUNCTION(show_error);
TWL_FUNCTION(string);
TWL_FUNCTION(string_length);
TWL_FUNCTION(is_string);
TWL_FUNCTION(is_struct);
TWL_FUNCTION(is_real);
TWL_FUNCTION(is_array);
TWL_FUNCTION(is_method);
TWL_FUNCTION(method);
TWL_FUNCTION(max);
TWL_FUNCTION(min);
TWL_FUNCTION(array_create);
TWL_FUNCTION(array_length);
TWL_FUNCTION(array_copy);
TWL_FUNCTION(array_insert);
TWL_FUNCTION(array_resize);
TWL_FUNCTION(array_push);
TWL_FUNCTION(array_pop);
TWL_FUNCTION(variable_struct_get_names);
TWL_FUNCTION(variable_struct_names_count);
TWL_FUNCTION(get_timer);
TWL_FUNCTION(game_get_speed);

// Event origin codes: where an event record's function comes from (64-bit integers). There is
// no code 3.
constexpr int64_t EVENT_NOT_DEFINED = 0;
constexpr int64_t EVENT_DEFINED = 1;
constexpr int64_t EVENT_INHERITED = 2;
constexpr int64_t EVENT_DEFAULT = 4;

// The message table. Errors are "[StateKit]\n", the pieces joined, "\n\n\n"; traces are
// "[StateKit] " and the pieces joined. Pieces are passed as separate values: a name between two
// pieces is data, never part of a format.
inline const twl::Value& kErrorPrefix = "[StateKit]\n"_s; // 1
inline const twl::Value& kErrorSuffix = "\n\n\n"_s;       // 2
inline const twl::Value& kTracePrefix = "[StateKit] "_s;  // 3
inline const twl::Value& kWildcardNameIsNoCharacter =
    "STATEKIT_WILDCARD_TRANSITION_NAME should be a string of length 1."_s; // 4
inline const twl::Value& kReflexiveNameIsNoCharacter =
    "STATEKIT_REFLEXIVE_TRANSITION_NAME should be a string of length 1."_s;             // 5
inline const twl::Value& kCanNotUse = "Can not use \""_s;                               // 6
inline const twl::Value& kAsAnEvent = "\" as an event."_s;                              // 7
inline const twl::Value& kStateStructNotAStruct = "State struct should be a struct."_s; // 8
inline const twl::Value& kState = "State \""_s;                                         // 9
inline const twl::Value& kDefinedAlreadyReplacing =
    "\" has been defined already. Replacing the previous definition."_s;            // 10
inline const twl::Value& kIsNotDefined = "\" is not defined."_s;                    // 11
inline const twl::Value& kEventNameNotAString = "Event name should be a string."_s; // 12
inline const twl::Value& kEvent = "Event \""_s;                                     // 13
inline const twl::Value& kDoesNotExist = "\" does not exist."_s;                    // 14
inline const twl::Value& kDefaultAfterStates =
    "event_set_default_function() should be called before defining any state."_s;                     // 15
inline const twl::Value& kEventNotANonEmptyString = "Event should be a non-empty string."_s;          // 16
inline const twl::Value& kDefaultNotAFunction = "Default function should be a function."_s;           // 17
inline const twl::Value& kMoreThan16Arguments = "Can't use more than 16 arguments."_s;                // 18
inline const twl::Value& kStateNameNotANonEmptyString = "State name should be a non-empty string."_s; // 19
inline const twl::Value& kStateNameCanNotBe = "State name can not be \""_s;                           // 20
inline const twl::Value& kQuoteStop = "\"."_s;                                                        // 21
inline const twl::Value& kChangeLeaveNotAFunction =
    "Invalid value for \"leave_func\" in change(). Should be a function."_s; // 22
inline const twl::Value& kChangeEnterNotAFunction =
    "Invalid value for \"enter_func\" in change(). Should be a function."_s; // 23
inline const twl::Value& kTimeNotANumber = "Time should be a number"_s;      // 24
inline const twl::Value& kSizeNotANumber = "Size should be a number."_s;     // 25
inline const twl::Value& kHistorySizeNegative =
    "History size should non-negative. Setting the size to 0 instead of "_s;                                    // 26
inline const twl::Value& kStop = "."_s;                                                                         // 27
inline const twl::Value& kIsAlreadyAChildOf = "\" is already a child of \""_s;                                  // 28
inline const twl::Value& kHistoryDisabled = "History is disabled, can not get_history()."_s;                    // 29
inline const twl::Value& kTransitionNameNotANonEmptyString = "Transition name should be a non-empty string."_s; // 30
inline const twl::Value& kDestinationIsTheWildcard =
    "Destination state name can not be the same as STATEKIT_WILDCARD_TRANSITION_NAME."_s; // 31
inline const twl::Value& kSourceIsTheReflexiveName =
    "Source state name can not be the same as STATEKIT_REFLEXIVE_TRANSITION_NAME. Transition not added."_s; // 32
inline const twl::Value& kSourceNotANonEmptyString =
    "State name should be a non-empty string. Transition not added."_s; // 33
inline const twl::Value& kConditionNotAFunction =
    "Invalid value for \"condition\" in add_transition(). Should be a function."_s; // 34
inline const twl::Value& kTransitionLeaveNotAFunction =
    "Invalid value for \"leave_func\" in add_transition(). Should be a function."_s; // 35
inline const twl::Value& kTransitionEnterNotAFunction =
    "Invalid value for \"enter_func\" in add_transition(). Should be a function."_s;      // 36
inline const twl::Value& kParentOfItself = "Cannot set a state as a parent to itself."_s; // 37
inline const twl::Value& kDefinedAlreadyReplaced =
    "\" has been defined already. The previous definition has been replaced."_s;                     // 38
inline const twl::Value& kHasNoParent = "\" has no parent state."_s;                                 // 39
inline const twl::Value& kCircularInheritance = "Circular inheritance found. Inheritance chain: "_s; // 40
inline const twl::Value& kInheritsFrom = " -> "_s;                                                   // 41
inline const twl::Value& kInheritsFromNote = "(-> reads as \"inherits from\")\n"_s;                  // 42
// The error of on() for a callback that cannot be called.
inline const twl::Value& kCallbackNotAFunction = "Callback should be a function."_s;
// The line the library's global script writes once at start-up.
inline const twl::Value& kVersionLine = "[StateKit] Using StateKit v3.1.4 (26-10-2022)."_s;

// Names the library compares and looks up.
inline const twl::Value& kStateChanged = "state changed"_s;
inline const twl::Value& kEnter = "enter"_s;
inline const twl::Value& kLeave = "leave"_s;
inline const twl::Value& kEmpty = ""_s;

// Reports of the machine self, as its methods make them: __statekit_error(pieces...) and
// __statekit_trace(pieces...).
template <class... A>
void ReportError(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script_StateKit___statekit_error, self, other, pieces...);
}
template <class... A>
void ReportTrace(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script_StateKit___statekit_trace, self, other, pieces...);
}

// is_string(value), tested in place: the built-in's call cost more than the test on every step.
inline bool IsString(const twl::Value& value)
{
    return value.Raw()->Kind() == VALUE_STRING;
}

// is_array(value), tested in place likewise.
inline bool IsArray(const twl::Value& value)
{
    return value.Raw()->Kind() == VALUE_ARRAY;
}

// is_struct(value) for a plain struct, the only kind the library's records are.
inline bool IsStruct(const twl::Value& value)
{
    const RValue* raw = value.Raw();
    return raw->Kind() == VALUE_OBJECT && raw->AsObject() && raw->AsObject()->m_kind == OBJECT_KIND_STRUCT;
}

// The plain struct a value holds, or null (the global object counts as none).
inline PTObjectBase* PlainStructOf(const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT) return nullptr;
    PTObjectBase* object = value->AsObject();
    return object && object->m_kind == OBJECT_KIND_STRUCT && object != GlobalObject ? object : nullptr;
}

// A plain struct's own member of the name, found where the name's guesses say it lies (else by
// the probe), when it is no accessor: what the kit's Get reads there, read in place. Null where
// the kit's general read must decide (no plain struct, an absent or inherited member, an
// accessor); callers then take Get, which decides and raises as it always does.
[[gnu::always_inline]] inline const RValue* MemberInPlace(PTObjectBase* object, const twl::Name& name)
{
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object == GlobalObject || object->m_slots) return nullptr;
    const RValue* member = twl::detail::OwnMember(object, name);
    return member && !twl::detail::IsAccessorMember(member) ? member : nullptr;
}

// The member a string names, where the guess of the string's id says it lies: what GetByName
// reads there, read in place; null where GetByName must look.
[[gnu::always_inline]] inline const RValue* NamedMemberInPlace(PTObjectBase* object, const RValue* name)
{
    const RValue* member = twl::detail::HeldNameMemberAtHint(object, name);
    return member && member->Kind() != VALUE_UNSET ? member : nullptr;
}

// A copy of a member read in place, else what the kit's Get answers.
[[gnu::always_inline]] inline twl::Value ReadMember(PTObjectBase* object, const twl::Name& name)
{
    if (const RValue* member = MemberInPlace(object, name)) return twl::Value::CopyOf(member);
    return twl::Get(object, name);
}

// array_length(value) of an array, read in place; anything else takes the built-in, which
// answers for it as it always does.
inline twl::Value ArrayLength(const twl::Value& value, PTObjectBase* self, PTObjectBase* other)
{
    const RValue* raw = value.Raw();
    if (raw->Kind() == VALUE_ARRAY && raw->AsArray()) return twl::Real(raw->AsArray()->m_length);
    return twl::Call(f_array_length, self, other, value);
}

// What __is_state_defined answers (a string naming a member of __states), without the call and
// its frame, for the library's own checks: none of them can raise, so no report would name it.
bool StateDefined(PTObjectBase* machine, const twl::Value& name);

// What __get_current_state answers, read in place where __history and __childQueue are plain
// members holding arrays: then the call cannot fail, and no frame of it could be reported. False
// (current untouched) where the call must run.
bool CurrentStateInPlace(PTObjectBase* machine, twl::Value& current);

// A non-empty string, the test that names of states, events and transitions pass.
inline bool IsNonEmptyString(const twl::Value& value, PTObjectBase* self, PTObjectBase* other)
{
    return bool(twl::Call(f_is_string, self, other, value)) && value != kEmpty;
}

} // namespace statekit
