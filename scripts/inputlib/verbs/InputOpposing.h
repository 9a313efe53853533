#pragma once
// What the two opposing checks share: which of the two sides was pressed last when both are held.

#include "script/Kit.h"

namespace inputlib {

// The press time of one side of an opposing check: a verb's press_time, or for an array of verbs
// the latest press_time among its elements that input_check finds held (nested arrays walked);
// -1 when none is held.
twl::Value SidePressTime(PTObjectBase* self, PTObjectBase* other, const twl::Value& verb,
                         const twl::Value& playerIndex);

} // namespace inputlib
