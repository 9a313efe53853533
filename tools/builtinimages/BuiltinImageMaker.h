#pragma once
// The built-in images drawn by code (see sprite/BuiltinImages.h for what each entry is).

#include <cstdint>
#include <vector>

// The whole table as EmbeddedResource_Init takes it: "RAW " pages for the shapes and the debug
// font, PNG pages for the glow and the start-up image.
std::vector<uint8_t> BuiltinImageMaker_Table();
