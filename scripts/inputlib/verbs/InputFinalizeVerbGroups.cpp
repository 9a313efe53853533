// The verb groups' finalisation (__input_finalize_verb_groups), which works only in its own phase
// of the library's start-up: the configured groups checked and entered for the template player and
// every player, each verb of a group mapped to it. A group may name basic verbs only, each in one
// group.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_finalize_verb_groups() {
//  2     if (global.__input_initialization_phase != "__input_finalize_verb_groups") return;
//  3     if (!is_struct(global.__input_group_to_verbs_dict)) __input_error("INPUT_VERB_GROUPS must contain a struct (was ", typeof(global.__input_group_to_verbs_dict), ")\nDocumentation on INPUT_VERB_GROUPS can be found offline in __input_config_verbs()\nOnline documentation can be found at ", <the library's documentation address>);
//  4     global.__input_verb_group_array = variable_struct_get_names(global.__input_group_to_verbs_dict);
//  5     var _g = 0;
//  6     repeat(array_length(global.__input_verb_group_array)) {
//  7         var _group = global.__input_verb_group_array[_g];
//  8         var _verbs = global.__input_group_to_verbs_dict[$ _group];
//  9         global.__input_default_player.__verb_group_ensure(_group);
// 10         var _p = 0; repeat(INPUT_MAX_PLAYERS) { global.__input_players[_p].__verb_group_ensure(_group); ++_p; }
// 11         var _v = 0;
// 12         repeat(array_length(_verbs)) {
// 13             var _verb = _verbs[_v];
// 14             if (!variable_struct_exists(global.__input_basic_verb_dict, _verb)) __input_error("Verb \"", _verb, "\" doesn't exist\nPlease check INPUT_VERB_GROUPS matches INPUT_DEFAULT_PROFILES");
// 15             if (variable_struct_exists(global.__input_verb_to_group_dict, _verb)) __input_error("Verb \"", _verb, "\" already has a group (", _group, ")");
// 16             global.__input_verb_to_group_dict[$ _verb] = _group;
// 17             ++_v;
// 18         }
// 19         ++_g;
// 20     }
// 21 }
TWL_SCRIPT(__input_finalize_verb_groups)
{
    frame.Line(2);
    if (!QuietEqual(GetGlobal(n___input_initialization_phase), kPhaseFinalizeVerbGroups)) return Undefined();
    frame.Line(3);
    const Value groups = GetGlobal(n___input_group_to_verbs_dict);
    if (!Call(f_is_struct, self, other, groups)) {
        ReportError(self, other, kVerbGroupsNotAStruct, Call(f_typeof, self, other, groups), kVerbGroupsDocumentation,
                    kDocumentationAddress);
        return Undefined();
    }
    frame.Line(4);
    const Value names = Call(f_variable_struct_get_names, self, other, groups);
    SetGlobal(n___input_verb_group_array, names);
    frame.Line(6);
    const int32_t count = Call(f_array_length, self, other, names).ToInt32();
    for (int32_t g = 0; g < count; ++g) {
        frame.Line(7);
        const Value group = names.At(g);
        frame.Line(8);
        const Value verbs = GetByName(groups, group);
        frame.Line(9);
        CallMember(GetGlobal(n___input_default_player), n___verb_group_ensure, self, group);
        frame.Line(10);
        CallEachPlayer(self, n___verb_group_ensure, group);
        frame.Line(12);
        const int32_t verbCount = Call(f_array_length, self, other, verbs).ToInt32();
        for (int32_t v = 0; v < verbCount; ++v) {
            frame.Line(13);
            const Value verb = verbs.At(v);
            frame.Line(14);
            if (!ExistsByName(GetGlobal(n___input_basic_verb_dict), verb)) {
                ReportError(self, other, kVerbQuote, verb, kVerbNotInProfiles);
                return Undefined();
            }
            frame.Line(15);
            const Value verbToGroup = GetGlobal(n___input_verb_to_group_dict);
            if (ExistsByName(verbToGroup, verb)) {
                ReportError(self, other, kVerbQuote, verb, kAlreadyHasAGroup, group, kCloseBracket);
                return Undefined();
            }
            frame.Line(16);
            SetByName(verbToGroup, verb, group);
        }
    }
    return Undefined();
}
