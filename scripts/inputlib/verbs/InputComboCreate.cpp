// input_combo_create: a combo verb for every player, whose definition the caller then fills with
// phases through its builders; each phase gets the default time limit (20 frames when none is
// given) unless its timeout changes it. The name must be new. The definition's phase list is the
// one every player's combo state reads, so phases added later reach them all.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr double kDefaultComboTimeout = 20;

} // namespace

//  1 function input_combo_create(_name, _default_timeout = 20) {
//  2     __input_initialize();
//  3     __input_ensure_unique_verb_name(_name);
//  4     var _definition = new __input_class_combo_definition(_name, _default_timeout);
//  5     global.__input_all_verb_dict[$ _name] = true;
//  6     array_push(global.__input_all_verb_array, _name);
//  7     global.__input_combo_verb_dict[$ _name] = _definition;
//  8     array_push(global.__input_combo_verb_array, _name);
//  9     var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].__add_combo(_name); ++_p; }
// 10     return _definition;
// 11 }
TWL_SCRIPT(input_combo_create)
{
    const Value name = frame.Arg(0);
    const Value timeout = frame.Arg(1).IsUndefined() ? Real(kDefaultComboTimeout) : frame.Arg(1);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    Call(twl_Script___input_ensure_unique_verb_name, self, other, name);
    frame.Line(4);
    const Value definition = New(twl_Script___input_class_combo_definition, self, other, name, timeout);
    frame.Line(5);
    SetByName(GetGlobal(n___input_all_verb_dict), name, Bool(true));
    frame.Line(6);
    Call(f_array_push, self, other, GetGlobal(n___input_all_verb_array), name);
    frame.Line(7);
    SetByName(GetGlobal(n___input_combo_verb_dict), name, definition);
    frame.Line(8);
    Call(f_array_push, self, other, GetGlobal(n___input_combo_verb_array), name);
    frame.Line(9);
    CallEachPlayer(self, n___add_combo, name);
    frame.Line(10);
    return definition;
}
