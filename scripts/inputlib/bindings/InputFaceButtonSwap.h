#pragma once
// The A/B exchange of one face-button binding, shared by the default profiles' finalisation and
// input_swap_gamepad_ab: a binding held by several slots is one struct and is exchanged once, and
// its label follows its new button, since the collision test compares labels.

#include "inputlib/InputInternal.h"

namespace inputlib {

// A gamepad-button binding of gp_face1 or gp_face2 that swapped does not hold yet: traced
// ("Swapping ... for profile \"<profile>\", verb \"<verb>\", alternate <alternate>"), its value
// exchanged, its label recomputed, and pushed onto swapped. Any other binding is left alone.
void InputFaceButtonSwap(PTObjectBase* self, PTObjectBase* other, const twl::Value& binding, const twl::Value& swapped,
                         const twl::Value& profile, const twl::Value& verb, const twl::Value& alternate);

} // namespace inputlib
