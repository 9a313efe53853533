// Stand-in of the gamepad's adaptive trigger (__trigger_effect_apply of __input_class_gamepad):
// a value that names neither trigger is refused; otherwise nothing is sent on this runner's
// platform without Steam Input, and the answer is false.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

//  1 static __trigger_effect_apply = function(_trigger, _effect, _strength) {
//  2     if ((_trigger != gp_shoulderlb) && (_trigger != gp_shoulderrb)) __input_error("Value ", _trigger, " not a gamepad trigger");
//  3     return false;
//  4 };
TWL_SCRIPT(__input_class_gamepad___trigger_effect_apply)
{
    const Value trigger = frame.Arg(0);
    frame.Line(2);
    if (!QuietEqual(trigger, Real(gp_shoulderlb)) && !QuietEqual(trigger, Real(gp_shoulderrb)))
        ReportError(self, other, kValuePart, trigger, kNotAGamepadTrigger);
    frame.Line(3);
    return Bool(false);
}
