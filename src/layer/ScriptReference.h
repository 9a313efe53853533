#pragma once
// CheckScriptReference: the test that camera and layer script values pass before they are stored.

#include "core/RValue.h"

// True for a real, int32, int64, bool or method value; anything else raises
// "%s :: invalid script reference" with the built-in's name (false where the raise returns).
bool CheckScriptReference(const RValue& value, const char* name);
