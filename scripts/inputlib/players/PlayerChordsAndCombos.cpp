// A player's part of a chord or a combo defined for every player: the verb state under its name
// and the chord or combo state that evaluates it, holding the shared definition itself. A name
// that already has a verb state on the player (basic verb, chord or combo) is refused.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Steps 2 and 3 of both methods: the verb state of the kind, then the evaluating state made from
// the name and its definition.
void AddVerb(PTObjectBase* self, PTObjectBase* other, Frame& frame, const Value& name, int64_t type,
             CompiledFunction stateConstructor, const Name& definitions, const Name& states)
{
    frame.Line(3);
    const Value verbState = New(twl_Script___input_class_verb_state, self, other);
    frame.Line(4);
    Set(verbState, n___player, Object(self));
    Set(verbState, n_name, name);
    Set(verbState, n_type, Int64(type));
    Set(verbState, n_analogue, Bool(false));
    frame.Line(5);
    SetByName(Get(self, n___verb_state_dict), name, verbState);
    frame.Line(6);
    const Value state = New(stateConstructor, self, other, name, GetByName(GetGlobal(definitions), name));
    SetByName(Get(self, states), name, state);
}

} // namespace

//  1 static __add_chord = function(_name) {
//  2     if (is_struct(variable_struct_get(__verb_state_dict, _name))) __input_error("Chord \"", _name, "\" has already been added to player ", __index);
//  3     var _verb_state = new __input_class_verb_state();
//  4     _verb_state.__player = self; _verb_state.name = _name; _verb_state.type = 1; _verb_state.analogue = false;
//  5     __verb_state_dict[$ _name] = _verb_state;
//  6     __chord_state_dict[$ _name] = new __input_class_chord_state(_name, global.__input_chord_verb_dict[$ _name]);
//  7 };
TWL_SCRIPT(__input_class_player___add_chord)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    if (Call(f_is_struct, self, other, GetByName(Get(self, n___verb_state_dict), name))) {
        ReportError(self, other, kChordQuote, name, kChordAlreadyAdded, Get(self, n___index));
        return Undefined();
    }
    AddVerb(self, other, frame, name, 1, twl_Script___input_class_chord_state, n___input_chord_verb_dict,
            n___chord_state_dict);
    return Undefined();
}

//  1 static __add_combo = function(_name) {
//  2     if (is_struct(variable_struct_get(__verb_state_dict, _name))) __input_error("Combo \"", _name, "\" has already been added to this player");
//  3     var _verb_state = new __input_class_verb_state();
//  4     _verb_state.__player = self; _verb_state.name = _name; _verb_state.type = 2; _verb_state.analogue = false;
//  5     __verb_state_dict[$ _name] = _verb_state;
//  6     __combo_state_dict[$ _name] = new __input_class_combo_state(_name, global.__input_combo_verb_dict[$ _name]);
//  7 };
TWL_SCRIPT(__input_class_player___add_combo)
{
    const Value name = frame.Arg(0);
    frame.Line(2);
    if (Call(f_is_struct, self, other, GetByName(Get(self, n___verb_state_dict), name))) {
        ReportError(self, other, kComboQuote, name, kComboAlreadyAdded);
        return Undefined();
    }
    AddVerb(self, other, frame, name, 2, twl_Script___input_class_combo_state, n___input_combo_verb_dict,
            n___combo_state_dict);
    return Undefined();
}
