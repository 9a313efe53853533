#pragma once
// The check of a source that a player is to claim, shared by input_source_set, input_source_add
// and input_source_share: a source struct, and one some default profile binds something of.

#include "script/Kit.h"

namespace inputlib {

// Reports the first refusal (its report ends the caller) and answers false; true when the source
// may be claimed.
bool InputSourceClaimable(PTObjectBase* self, PTObjectBase* other, const twl::Value& source);

} // namespace inputlib
