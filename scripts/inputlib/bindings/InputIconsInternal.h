#pragma once
// What the icon functions share: the category's members, the four category names the lookup
// itself relies on, the texts of its answers and traces. An icon category is a table from a
// binding's label (as text) to whatever icon the configuration gave it; categories live for the
// run in __input_icons under their names.

#include "inputlib/InputInternal.h"

namespace inputlib {

TWL_NAME(__dictionary);
TWL_NAME(add);

inline const twl::Value& kCategoryNotABinding = "not a binding"_s;
inline const twl::Value& kCategoryUnknown = "unknown"_s;
inline const twl::Value& kCategoryGamepadFallback = "gamepad fallback"_s;
inline const twl::Value& kCategoryKeyboardAndMouse = "keyboard and mouse"_s;
// The key the number label -3 is stored under.
inline const twl::Value& kLabelMinusThree = "-3"_s;

inline const twl::Value& kFallbackNotFound = "Warning! \"gamepad fallback\" icon data not found"_s;
inline const twl::Value& kWarning = "Warning! "_s;
inline const twl::Value& kIconDataNotFound = " icon data not found"_s;
inline const twl::Value& kNoValidIconFor = "Warning! Could not find valid icon for "_s;
inline const twl::Value& kUsingGamepadType = " using gamepad type "_s;
inline const twl::Value& kUsing = " using "_s;
inline const twl::Value& kPlayerTail = "\" (player "_s;
inline const twl::Value& kNoRecognisedGamepad = " may not have a recognised gamepad assigned)"_s;
inline const twl::Value& kQuotedGamepadFallback = "\"gamepad fallback\""_s;
inline const twl::Value& kUnsupported = "\" unsupported"_s;

} // namespace inputlib
