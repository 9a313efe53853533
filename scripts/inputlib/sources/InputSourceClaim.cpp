// A source a player claims must be a source, and a default profile must bind something it can
// produce: the keyboard-and-mouse source keys or mouse input, a mouse source mouse input, a
// gamepad source gamepad controls.

#include "inputlib/sources/InputSourceClaim.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

bool InputSourceClaimable(PTObjectBase* self, PTObjectBase* other, const Value& source)
{
    if (!QuietEqual(Call(f_instanceof, self, other, source), kSourceConstructor)) {
        ReportError(self, other, kInvalidSourceProvided, source, kCloseBracket);
        return false;
    }
    const bool keys = bool(GetGlobal(n___input_any_keyboard_binding_defined));
    const bool mouse = bool(GetGlobal(n___input_any_mouse_binding_defined));
    const Value* refusal = nullptr;
    if (QuietEqual(source, GetGlobal(n___input_source_keyboard))) {
        if (!keys && !mouse) refusal = &kNoKeyboardOrMouseBindings;
    } else if (QuietEqual(source, GetGlobal(n___input_source_mouse))) {
        if (!mouse) refusal = &kNoMouseBindings;
    } else if (QuietEqual(Get(source, n___source), Int64(kSourceGamepad))) {
        if (!GetGlobal(n___input_any_gamepad_binding_defined)) refusal = &kNoGamepadBindings;
    }
    if (!refusal) return true;
    ReportError(self, other, kCannotClaim, source, *refusal);
    return false;
}

} // namespace inputlib
