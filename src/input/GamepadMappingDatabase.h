#pragma once
// The compiled-in mapping lines that start the database: one comment line and 47 mappings for
// joysticks, each line ended by a line feed.

#include <cstddef>

extern const char kGamepadBuiltinMappings[];
extern const size_t kGamepadBuiltinMappingsLength;
