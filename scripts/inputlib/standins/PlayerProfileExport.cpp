// Stand-in of a profile's export and import: nothing is written or read yet (no public function
// reaches them before the profile record is built).

#include "inputlib/InputInternal.h"

using namespace twl;

//  1 static __profile_export = function(_profile_name, _string, _prettify) { return undefined; };
TWL_SCRIPT(__input_class_player___profile_export)
{
    return Undefined();
}

//  1 static __profile_import = function(_json, _profile_name) {};
TWL_SCRIPT(__input_class_player___profile_import)
{
    return Undefined();
}
