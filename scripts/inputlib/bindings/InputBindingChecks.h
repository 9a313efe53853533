#pragma once
// The argument checks of the public functions that read and write single binding slots, each
// reporting its own message (the report ends the caller); each answers whether the value passed.

#include "inputlib/InputInternal.h"

namespace inputlib {

// A basic verb: not a chord verb, not a combo verb, and one of the basic verbs.
inline bool CheckBasicVerb(PTObjectBase* self, PTObjectBase* other, const twl::Value& verb)
{
    if (twl::ExistsByName(twl::GetGlobal(n___input_chord_verb_dict), verb)) {
        ReportError(self, other, kQuote, verb, kIsAChordVerb);
        return false;
    }
    if (twl::ExistsByName(twl::GetGlobal(n___input_combo_verb_dict), verb)) {
        ReportError(self, other, kQuote, verb, kIsAComboVerb);
        return false;
    }
    if (!twl::ExistsByName(twl::GetGlobal(n___input_basic_verb_dict), verb)) {
        ReportError(self, other, kVerbQuote, verb, kNotRecognised);
        return false;
    }
    return true;
}

// An alternate slot index from 0 to INPUT_MAX_ALTERNATE_BINDINGS - 1.
inline bool CheckAlternate(PTObjectBase* self, PTObjectBase* other, const twl::Value& alternate)
{
    if (alternate < twl::Real(0)) {
        ReportError(self, other, kInvalidAlternate, alternate, kCloseBracket);
        return false;
    }
    if (alternate >= INPUT_MAX_ALTERNATE_BINDINGS()) {
        ReportError(self, other, kAlternateTooLarge, alternate, kMustBeLessThan, INPUT_MAX_ALTERNATE_BINDINGS(),
                    kIncreaseMaxAlternateSlots);
        return false;
    }
    return true;
}

// A profile the player has, or undefined (the player's current one); input_profile_exists checks
// the player index itself.
inline bool CheckProfile(PTObjectBase* self, PTObjectBase* other, const twl::Value& profileName,
                         const twl::Value& playerIndex)
{
    if (!twl::Call(twl_Script_input_profile_exists, self, other, profileName, playerIndex)) {
        ReportError(self, other, kProfileNameQuote, profileName, kDoesntExist);
        return false;
    }
    return true;
}

} // namespace inputlib
