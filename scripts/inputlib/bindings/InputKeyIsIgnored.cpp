// __input_key_is_ignored: the one test of the set of ignored keys. A key given as a string is
// taken as the member name it is, not converted.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 function __input_key_is_ignored(_key) {
//  2     return variable_struct_exists(global.__input_ignore_key_dict, _key);
//  3 }
TWL_SCRIPT(__input_key_is_ignored)
{
    const Value key = frame.Arg(0);
    frame.Line(2);
    return Bool(ExistsByName(GetGlobal(n___input_ignore_key_dict), key));
}
