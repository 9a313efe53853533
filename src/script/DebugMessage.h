#pragma once
// The direct entry of show_debug_message, which compiled scripts call without the built-in table.

#include "core/RValue.h"
#include "script/Value.h"

// Writes the value's text and a line feed to the debug console: a string's own text, any other
// value's text form. A text of more than 1,024 bytes goes out in pieces of 1,023 bytes, each
// written as data (never as a format), so every piece stays within a console line.
void ShowDebugMessage_Fast(const RValue* value);

namespace twl {

inline void ShowDebugMessage_Fast(const Value& value)
{
    ::ShowDebugMessage_Fast(value.Raw());
}

} // namespace twl
