/*
 * Swaps a binding's button value in place, with the caller's array as the record of bindings
 * already done, so one array must serve a whole pass.
 */
#include "inputlib/bindings/InputFaceButtonSwap.h"

using namespace twl;

namespace inputlib {

namespace {

constexpr double gp_face1 = 32769;
constexpr double gp_face2 = 32770;

bool Holds(PTObjectBase* self, PTObjectBase* other, const Value& array, const Value& value)
{
    const int32_t count = Call(f_array_length, self, other, array).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (QuietEqual(array.At(i), value)) return true;
    return false;
}

} // namespace

void InputFaceButtonSwap(PTObjectBase* self, PTObjectBase* other, const Value& binding, const Value& swapped,
                         const Value& profile, const Value& verb, const Value& alternate)
{
    if (!QuietEqual(Get(binding, n_type), kTypeGamepadButton)) return;
    // A second visit would undo the first: 32769 becomes 32770, then 32769 again.
    if (Holds(self, other, swapped, binding)) return;
    const Value value = Get(binding, n_value);
    const bool face1 = QuietEqual(value, Real(gp_face1));
    // Any other button, say 32771, leaves here untraced and unrecorded.
    if (!face1 && !QuietEqual(value, Real(gp_face2))) return;
    ReportTrace(self, other, face1 ? kSwappingAToB : kSwappingBToA, profile, kCommaVerbPart, verb, kCommaAlternatePart,
                alternate);
    Set(binding, n_value, Real(face1 ? gp_face2 : gp_face1));
    // Must follow the store above, so that the label is made from the new value.
    CallMember(binding, n___set_label, self);
    Call(f_array_push, self, other, swapped, binding);
}

} // namespace inputlib
