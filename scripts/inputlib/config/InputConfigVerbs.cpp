// The verb-group configuration (__input_config_verbs): the game's INPUT_VERB_GROUPS, which the
// game gives as a script of that name, else the library's: no group (the lane game's too). Its
// global script runs it at start-up, and the library's start-up runs it once more in the phase in
// which its finalisation works; the run outside that phase stores an equal table again and
// finalises nothing.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace inputlib {

// The library's INPUT_VERB_GROUPS (group name to the array of its basic verbs): none.
Value InputConfig_DefaultVerbGroups(PTObjectBase*, PTObjectBase*)
{
    return Struct({});
}

} // namespace inputlib

//  1 function __input_config_verbs() {
//  2     __input_initialize();
//  3     global.__input_group_to_verbs_dict = INPUT_VERB_GROUPS;
//  4     __input_finalize_verb_groups();
//  5 }
TWL_SCRIPT(__input_config_verbs)
{
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    SetGlobal(n___input_group_to_verbs_dict, INPUT_VERB_GROUPS(self, other));
    frame.Line(4);
    Call(twl_Script___input_finalize_verb_groups, self, other);
    return Undefined();
}

// 1 __input_config_verbs();
TWL_GLOBAL_SCRIPT(__input_config_verbs)
{
    frame.Line(1);
    Call(twl_Script___input_config_verbs, self, other);
    return Undefined();
}
