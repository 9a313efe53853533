// The player's per-frame update (tick) and its three verb steps. The connection comes first: a
// ghost is always connected; otherwise the first connected source decides, the later ones are not
// asked. A player that has lost its last source still runs one full tick (the post-disconnection
// tick); from the next on it stops after the connection until a source is connected again, and
// its verb states keep what that tick left. Basic verbs tick before chords, chords before combos,
// so each sees the verbs it is made of as they are this frame.

#include "inputlib/InputInternal.h"
#include "inputlib/InputSiteAccess.h"
#include "inputlib/verbs/InputVerbStateFields.h"
#include "inputlib/verbs/InputVerbTable.h"

using namespace twl;
using namespace inputlib;

namespace {

// Each name of a global name list, with its index and whether it is read where the list holds
// it (the list's owner stamped, as the checked read stamps it); visit uses the name only before
// any script code runs.
template <class Visit>
void ForEachVerbName(PTObjectBase* self, PTObjectBase* other, const Name& list, Visit&& visit)
{
    const Value names = GetGlobal(list);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) {
        const RValue* held = names.Raw();
        RefDynamicArrayOfRValue* array = held->Kind() == VALUE_ARRAY ? held->AsArray() : nullptr;
        if (array && i < array->m_length) {
            Array_StampOwner(array);
            visit(i, &array->m_items[i], true);
        } else {
            const Value name = names.At(i);
            visit(i, name.Raw(), false);
        }
    }
}

// names[i] of a global name list, each verb's state in the dictionary, handed to step.
template <class Step>
void ForEachVerb(PTObjectBase* self, PTObjectBase* other, const Name& list, const Value& dict, Step&& step)
{
    static ByNameSite site;
    ForEachVerbName(self, other, list,
                    [&](int32_t, const RValue* name, bool) { step(name, site.Get(dict, name)); });
}

// The chord or combo verbs of a list: each one's state (of the dictionary) asked through the
// method, given the verb states; when complete says so of its answer, its verb state gets value 1
// and raw 1; then the verb state ticks (lines 6 and 7 of both sources).
template <class Complete>
void TickCompositeVerbs(Frame& frame, PTObjectBase* self, PTObjectBase* other, const Name& list, const Name& dict,
                        const Name& method, Complete&& complete)
{
    const Value verbs = Get(self, n___verb_state_dict);
    const Value composites = Get(self, dict);
    static ByNameSite compositeSite;
    ForEachVerb(self, other, list, verbs, [&](const RValue* name, const Value& state) {
        // The chord's or combo's method ran script code: the globals are read again.
        VerbStateSteps steps;
        frame.Line(6);
        if (complete(CallMember(compositeSite.Get(composites, name), method, self, verbs))) {
            SetAt(state, n_value, INPUT_SITE_HINT(), Real(1));
            SetAt(state, n_raw, INPUT_SITE_HINT(), Real(1));
        }
        frame.Line(7);
        if (!steps.Tick(state)) CallMember(state, n_tick, self);
    });
}

// The same over a list the player's dictionary keeps a verb table for: step(proven, state) with
// the verb's state proved where the table proves it (else proven.state is null), and the state
// where it is held (a Value is made of it only where a method is called).
template <class Step>
void ForEachProvenVerb(PTObjectBase* self, PTObjectBase* other, const Name& list, VerbList which, const Value& dict,
                       Step&& step)
{
    const VerbTable::Use use;
    VerbTable* table = VerbTable::Of(Target(dict).Object(), which);
    if (!table)
        return ForEachVerb(self, other, list, dict,
                           [&](const RValue*, const Value& state) { step(ProvenVerbState{}, state.Raw()); });
    static ByNameSite site;
    ForEachVerbName(self, other, list, [&](int32_t i, const RValue* name, bool inPlace) {
        const ProvenVerbState proven = inPlace ? table->At(i, name) : ProvenVerbState{};
        if (proven.state)
            step(proven, proven.held);
        else
            step(ProvenVerbState{}, site.Get(dict, name).Raw());
    });
}

} // namespace

//  1 static tick = function() {
//  2     if (__ghost) {
//  3         __connected = true;
//  4         __post_disconnection_tick = false;
//  5     } else {
//  6         __connected = false;
//  7         var _i = 0;
//  8         repeat(array_length(__source_array)) {
//  9             if (__source_array[_i].__is_connected()) { __connected = true; __post_disconnection_tick = false; break; }
// 10             ++_i;
// 11         }
// 12     }
// 13     if (__post_disconnection_tick) return;
// 14     if (__rebind_state > 0) __tick_binding_scan();
// 15     var _v = 0; repeat(array_length(global.__input_all_verb_array)) { __verb_state_dict[$ global.__input_all_verb_array[_v]].__clear(); ++_v; }
// 16     __input_player_tick_sources();
// 17     tick_basic_verbs();
// 18     tick_chord_verbs();
// 19     tick_combo_verbs();
// 20     __cursor.__tick();
// 21     __tick_vibration();
// 22     if (!__connected) __post_disconnection_tick = true;
// 23 };
TWL_SCRIPT(__input_class_player_tick)
{
    frame.Line(2);
    if (Get(self, n___ghost)) {
        frame.Line(3);
        Set(self, n___connected, Bool(true));
        frame.Line(4);
        Set(self, n___post_disconnection_tick, Bool(false));
    } else {
        frame.Line(6);
        Set(self, n___connected, Bool(false));
        frame.Line(8);
        const Value sources = Get(self, n___source_array);
        const int32_t count = Call(f_array_length, self, other, sources).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            frame.Line(9);
            if (CallMember(sources.At(i), n___is_connected, self)) {
                Set(self, n___connected, Bool(true));
                Set(self, n___post_disconnection_tick, Bool(false));
                break;
            }
        }
    }
    frame.Line(13);
    if (Get(self, n___post_disconnection_tick)) return Undefined();
    frame.Line(14);
    if (Get(self, n___rebind_state) > Real(0)) CallOwn(self, n___tick_binding_scan);
    frame.Line(15);
    VerbStateSteps steps;
    ForEachProvenVerb(self, other, n___input_all_verb_array, VerbList::All, Get(self, n___verb_state_dict),
                      [&](const ProvenVerbState& proven, const RValue* held) {
                          if (proven.state ? steps.Clear(proven) : steps.Clear(Value::CopyOf(held))) return;
                          CallMember(Value::CopyOf(held), n___clear, self);
                      });
    frame.Line(16);
    Call(twl_Script___input_player_tick_sources, self, other);
    frame.Line(17);
    CallOwn(self, n_tick_basic_verbs);
    frame.Line(18);
    CallOwn(self, n_tick_chord_verbs);
    frame.Line(19);
    CallOwn(self, n_tick_combo_verbs);
    frame.Line(20);
    CallMember(Get(self, n___cursor), n___tick, self);
    frame.Line(21);
    CallOwn(self, n___tick_vibration);
    frame.Line(22);
    if (!Get(self, n___connected)) Set(self, n___post_disconnection_tick, Bool(true));
    return Undefined();
}

//  1 static tick_basic_verbs = function() {
//  2     var _v = 0; repeat(array_length(global.__input_basic_verb_array)) { __verb_state_dict[$ global.__input_basic_verb_array[_v]].tick(__verb_group_state_dict); ++_v; }
//  3 };
TWL_SCRIPT(__input_class_player_tick_basic_verbs)
{
    frame.Line(2);
    const Value groups = Get(self, n___verb_group_state_dict);
    VerbStateSteps steps;
    ForEachProvenVerb(self, other, n___input_basic_verb_array, VerbList::Basic, Get(self, n___verb_state_dict),
                      [&](const ProvenVerbState& proven, const RValue* held) {
                          if (proven.state ? steps.Tick(proven) : steps.Tick(Value::CopyOf(held))) return;
                          CallMember(Value::CopyOf(held), n_tick, self, groups);
                      });
    return Undefined();
}

//  1 static tick_chord_verbs = function() {
//  2     var _v = 0;
//  3     repeat(array_length(global.__input_chord_verb_array)) {
//  4         var _name = global.__input_chord_verb_array[_v];
//  5         var _verb_state = __verb_state_dict[$ _name];
//  6         if (__chord_state_dict[$ _name].__evaluate(__verb_state_dict)) { _verb_state.value = 1; _verb_state.raw = 1; }
//  7         _verb_state.tick();
//  8         ++_v;
//  9     }
// 10 };
TWL_SCRIPT(__input_class_player_tick_chord_verbs)
{
    frame.Line(3);
    TickCompositeVerbs(frame, self, other, n___input_chord_verb_array, n___chord_state_dict, n___evaluate,
                       [](const Value& answer) { return bool(answer); });
    return Undefined();
}

//  1 static tick_combo_verbs = function() {
//  2     var _v = 0;
//  3     repeat(array_length(global.__input_combo_verb_array)) {
//  4         var _name = global.__input_combo_verb_array[_v];
//  5         var _verb_state = __verb_state_dict[$ _name];
//  6         if (__combo_state_dict[$ _name].__tick(__verb_state_dict) == 1) { _verb_state.value = 1; _verb_state.raw = 1; }
//  7         _verb_state.tick();
//  8         ++_v;
//  9     }
// 10 };
TWL_SCRIPT(__input_class_player_tick_combo_verbs)
{
    frame.Line(3);
    TickCompositeVerbs(frame, self, other, n___input_combo_verb_array, n___combo_state_dict, n___tick,
                       [](const Value& answer) { return QuietEqual(answer, Real(1)); });
    return Undefined();
}
