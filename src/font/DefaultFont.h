#pragma once
// The built-in default font: DejaVu Sans Mono, baked when the runner is built by the packer's
// font baker into a generated source of the font library.

#include "font/Font.h"

// Named "builtin"; its face name is the face it was baked from.
const FontDescription& DefaultFont_Description();
