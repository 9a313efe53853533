// input_gamepad_constant_get_name: the name of a runner gamepad constant; "unknown" for any other
// value.

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

struct ConstantName {
    double value;
    const Value& name;
};
const ConstantName kNames[] = {
    {32769, "gp_face1"_s},     {32770, "gp_face2"_s},     {32771, "gp_face3"_s},      {32772, "gp_face4"_s},
    {32782, "gp_padd"_s},      {32781, "gp_padu"_s},      {32783, "gp_padl"_s},       {32784, "gp_padr"_s},
    {32773, "gp_shoulderl"_s}, {32774, "gp_shoulderr"_s}, {32775, "gp_shoulderlb"_s}, {32776, "gp_shoulderrb"_s},
    {32785, "gp_axislh"_s},    {32786, "gp_axislv"_s},    {32787, "gp_axisrh"_s},     {32788, "gp_axisrv"_s},
    {32778, "gp_start"_s},     {32777, "gp_select"_s},    {32779, "gp_stickl"_s},     {32780, "gp_stickr"_s},
    {32889, "gp_guide"_s},     {32890, "gp_misc1"_s},     {32891, "gp_touchpad"_s},   {32892, "gp_paddle1"_s},
    {32893, "gp_paddle2"_s},   {32894, "gp_paddle3"_s},   {32895, "gp_paddle4"_s},
};
static_assert(std::size(kNames) == 27);

} // namespace

//  1 function input_gamepad_constant_get_name(_constant) {
//  2     switch (_constant) {
//  3         case gp_face1: return "gp_face1";
//  4         <one case for each of the 27 constants, in the table's order>
// 30     }
// 31     return "unknown";
// 32 }
TWL_SCRIPT(input_gamepad_constant_get_name)
{
    const Value constant = frame.Arg(0);
    frame.Line(2);
    for (const ConstantName& row : kNames)
        if (QuietEqual(constant, Real(row.value))) return row.name;
    frame.Line(31);
    return kSimpleUnknown;
}
